// Animation clips: bindings of curves to transform channels or setters, sampled by time.
#include "engine/anim/clip.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/math/mathf.h"

namespace engine {

// Stores curves as bindings and writes their values onto an object tree at a given time. The add
// functions append bindings, and sampling walks them in that order, so when two drive the same
// value the later one wins. Sampling does no wrapping itself: played time has to go through
// wrapTime first, which depends on the clip length. Paths are resolved again on every sample, so
// no object pointers are kept between calls.
float AnimationClip::length() const {
  // Zero counts as a set length; only a negative value falls through to the keys, which are
  // scanned again on every call.
  if (length_ >= 0) return length_;
  float end = 0;
  for (const Binding& b : bindings_)
    for (const Curve& c : b.curves) end = std::max(end, c.endTime());
  return end;
}

void AnimationClip::addCurve(std::string path, ClipProperty property, Curve curve) {
  Binding b;
  b.path = std::move(path);
  b.kind = Binding::Kind::Transform;
  b.property = property;
  b.curves[0] = std::move(curve);
  bindings_.push_back(std::move(b));
}

void AnimationClip::addFloat(std::string path, std::function<void(Object&, float)> set,
                             Curve curve) {
  // Calling an empty std::function throws, so it is refused here and applyBinding can call the
  // setter unchecked.
  if (!set) {
    log("AnimationClip " + name_ + ": float curve without a setter ignored");
    return;
  }
  Binding b;
  b.path = std::move(path);
  b.kind = Binding::Kind::Float;
  b.setFloat = std::move(set);
  b.curves[0] = std::move(curve);
  bindings_.push_back(std::move(b));
}

void AnimationClip::addColor(std::string path, std::function<void(Object&, Color)> set, Curve r,
                             Curve g, Curve b, Curve a) {
  if (!set) {
    log("AnimationClip " + name_ + ": colour curve without a setter ignored");
    return;
  }
  Binding bind;
  bind.path = std::move(path);
  bind.kind = Binding::Kind::Color;
  bind.setColor = std::move(set);
  // Slots 0 to 3 hold r, g, b, a; applyBinding builds the colour in the same order.
  bind.curves[0] = std::move(r);
  bind.curves[1] = std::move(g);
  bind.curves[2] = std::move(b);
  bind.curves[3] = std::move(a);
  bindings_.push_back(std::move(bind));
}

float AnimationClip::wrapTime(float played) const {
  float len = length();
  // An empty clip has nothing to wrap over, so the modes below can rely on a positive length.
  if (len <= 0) return 0;
  switch (wrapMode_) {
    case WrapMode::Once:
    case WrapMode::ClampForever:
      // Both modes give the same clip time; telling them apart at the end is up to the caller.
      // With length 2 and 3.5 played, this gives 2, Loop 1.5 and PingPong 0.5.
      return mathf::clamp(played, 0.0f, len);
    case WrapMode::Loop:
      return mathf::repeat(played, len);
    case WrapMode::PingPong:
      return mathf::pingPong(played, len);
  }
  return 0;
}

void AnimationClip::sample(Object& root, float t) const {
  for (const Binding& b : bindings_) applyBinding(b, root, t);
}

void AnimationClip::applyBinding(const Binding& b, Object& root, float t) const {
  Object* target = &root;
  if (!b.path.empty()) {
    Transform* found = root.transform().find(b.path);
    if (!found) {
      // The flag belongs to the binding, not to the root, so a clip shared by several objects logs
      // a bad path once in total.
      if (!b.warned) log("AnimationClip " + name_ + ": no object at path " + b.path);
      b.warned = true;
      return;
    }
    target = &found->object();
  }
  if (b.kind == Binding::Kind::Float) {
    b.setFloat(*target, b.curves[0].evaluate(t));
    return;
  }
  if (b.kind == Binding::Kind::Color) {
    b.setColor(*target, {b.curves[0].evaluate(t), b.curves[1].evaluate(t), b.curves[2].evaluate(t),
                         b.curves[3].evaluate(t)});
    return;
  }
  Transform& tr = target->transform();
  float v = b.curves[0].evaluate(t);
  int axis = 0;
  switch (b.property) {
    case ClipProperty::LocalPositionX:
    case ClipProperty::LocalPositionY:
    case ClipProperty::LocalPositionZ: {
      // Relies on X, Y and Z being declared consecutively in ClipProperty: LocalPositionZ minus
      // LocalPositionX gives axis 2.
      axis = int(b.property) - int(ClipProperty::LocalPositionX);
      // Reads the whole vector and replaces one component, so axes without a curve keep their
      // current value.
      Vec3 p = tr.localPosition();
      p[axis] = v;
      tr.setLocalPosition(p);
      break;
    }
    case ClipProperty::LocalScaleX:
    case ClipProperty::LocalScaleY:
    case ClipProperty::LocalScaleZ: {
      axis = int(b.property) - int(ClipProperty::LocalScaleX);
      Vec3 s = tr.localScale();
      s[axis] = v;
      tr.setLocalScale(s);
      break;
    }
    case ClipProperty::LocalEulerX:
    case ClipProperty::LocalEulerY:
    case ClipProperty::LocalEulerZ: {
      axis = int(b.property) - int(ClipProperty::LocalEulerX);
      Vec3 e = tr.localEulerAngles();
      e[axis] = v;
      tr.setLocalEulerAngles(e);
      break;
    }
    case ClipProperty::Active:
      target->setActive(v > 0.5f);
      break;
  }
}

}  // namespace engine
