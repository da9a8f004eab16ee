// Drawing between fixed steps. Physics steps run at 50 Hz and frames at whatever the display
// runs, so an object moved in steps alone would stand still in some frames and jump in others.
// Each interpolated object keeps its poses after the last two steps; the renderer and
// Transform::drawnPosition place it (and what hangs under it) between them by how far the frame
// lies past the last step. The real transform is never changed, so game logic, physics and
// stored results are as without it.
#include <algorithm>

#include "engine/core/world.h"

namespace engine {

void Transform::setInterpolated(bool on) {
  object_->world().setInterpolated(*this, on);
}

const Mat4& Transform::drawnToWorld() const {
  const World& w = object_->world();
  if (drawStamp_ == w.drawStamp_) return w.drawnMatrices_[drawIndex_].matrix;
  return localToWorld();
}

bool Transform::drawnElsewhere() const {
  return drawStamp_ == object_->world().drawStamp_;
}

Vec3 Transform::drawnPosition() const {
  if (drawStamp_ == object_->world().drawStamp_) return drawnToWorld().transformPoint({});
  const std::optional<World::DrawnShift> shift = object_->world().drawnShift(*this);
  return shift ? shift->apply(position()) : position();
}

Quat Transform::drawnRotation() const {
  const World& w = object_->world();
  if (drawStamp_ == w.drawStamp_) return w.drawnMatrices_[drawIndex_].turn * rotation();
  const std::optional<World::DrawnShift> shift = w.drawnShift(*this);
  return shift ? shift->turn * rotation() : rotation();
}

void World::setInterpolated(Transform& t, bool on) {
  if (on == (t.interpolation_ != 0)) return;
  if (on) {
    Interpolation e;
    e.object = &t.object();
    e.previous = e.current = t.position();
    e.previousRotation = e.currentRotation = t.rotation();
    e.version = t.version();
    interpolations_.push_back(e);
    t.interpolation_ = uint32_t(interpolations_.size());
    return;
  }
  interpolations_[t.interpolation_ - 1].object.reset();  // dropped after the next step
  t.interpolation_ = 0;
}

void World::beginInterpolatedStep() {
  for (Interpolation& e : interpolations_)
    if (Object* o = e.object.get(); o && o->transform_.version() != e.version) {
      e.current = o->transform_.position();
      e.currentRotation = o->transform_.rotation();
    }
}

void World::endInterpolatedStep() {
  size_t kept = 0;
  for (size_t i = 0; i < interpolations_.size(); ++i) {
    Interpolation& e = interpolations_[i];
    Object* o = e.object.get();
    if (!o) continue;  // destroyed, or no longer asks
    e.previous = e.current;
    e.previousRotation = e.currentRotation;
    e.current = o->transform_.position();
    e.currentRotation = o->transform_.rotation();
    e.version = o->transform_.version();
    o->transform_.interpolation_ = uint32_t(kept + 1);
    if (kept != i) interpolations_[kept] = e;
    ++kept;
  }
  interpolations_.resize(kept);
}

std::optional<World::DrawnShift> World::drawnShift(const Transform& t) const {
  const Transform* at = &t;
  while (at && at->interpolation_ == 0) at = at->parent_ ? &at->parent_->transform_ : nullptr;
  if (!at) return std::nullopt;
  const Interpolation& e = interpolations_[at->interpolation_ - 1];
  if (!e.object) return std::nullopt;  // no longer asks
  const bool turned = !(e.previousRotation == e.currentRotation);
  if (!turned && e.previous == e.current) return std::nullopt;  // still over the last step
  const double fixed = time_.fixedDeltaTime_;
  const float alpha =
      fixed > 0 ? float(std::clamp((time_.time_ - time_.fixedTime_) / fixed, 0.0, 1.0)) : 1.0f;
  if (alpha >= 1.0f) return std::nullopt;
  // Drawn behind its last step by the rest of the frame's share of that step; a move made since
  // the step (outside the steps) is kept on top.
  DrawnShift s;
  s.from = at->position();
  s.to = s.from + (Vec3::lerpUnclamped(e.previous, e.current, alpha) - e.current);
  s.turn = turned ? Quat::slerp(e.previousRotation, e.currentRotation, alpha) *
                        e.currentRotation.inverse()
                  : Quat::identity();
  return s;
}

void World::prepareDrawnPoses() {
  ++drawStamp_;
  drawnMatrices_.clear();
  std::vector<const Object*> stack;
  for (const Interpolation& e : interpolations_) {
    const Object* o = e.object.get();
    if (!o || !o->activeInHierarchy()) continue;
    const std::optional<DrawnShift> shift = drawnShift(o->transform_);
    if (!shift) continue;
    // x -> to + turn * (x - from)
    const Mat4 move = Mat4::trs(shift->to - shift->turn * shift->from, shift->turn, Vec3::one());
    // The subtree moves with it, down to the objects interpolated on their own.
    stack.assign(1, o);
    while (!stack.empty()) {
      const Object* cur = stack.back();
      stack.pop_back();
      const Transform& t = cur->transform_;
      t.drawStamp_ = drawStamp_;
      t.drawIndex_ = uint32_t(drawnMatrices_.size());
      drawnMatrices_.push_back({move * t.localToWorld(), shift->turn});
      for (const Object* c : t.children_)
        if (c->transform_.interpolation_ == 0) stack.push_back(c);
    }
  }
}

}  // namespace engine
