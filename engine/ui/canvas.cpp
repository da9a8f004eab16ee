// Canvas screen fitting and CanvasGroup state (see canvas.h).
#include "engine/ui/canvas.h"

#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/mathf.h"
#include "engine/ui/events.h"

namespace engine::ui {

// Fits overlay root canvases to the screen and answers what canvases and groups mean for an
// object. Setters that change the fit store their value and call refresh, which works the scale
// out again only when the screen differs from the fitted size; they set fittedWidth_ to -1 first
// to force that. A canvas enters the world's registry in awake and leaves it in onDestroy through
// the same slot. groupStateOf and rootCanvasOf climb the parents on each call and cache nothing.
void Canvas::setRenderMode(RenderMode m) {
  renderMode_ = m;
  refresh();
}

void Canvas::setScaleMode(ScaleMode m) {
  scaleMode_ = m;
  fittedWidth_ = -1;
  refresh();
}

void Canvas::setReferenceResolution(Vec2 r) {
  // Written as a negated test so that NaN, which fails both comparisons, is turned away too;
  // refresh divides by these extents.
  if (!(r.x > 0 && r.y > 0)) {
    log("Canvas.referenceResolution: both extents must be positive, got " + std::to_string(r.x) +
        " x " + std::to_string(r.y));
    return;
  }
  referenceResolution_ = r;
  fittedWidth_ = -1;
  refresh();
}

void Canvas::setMatchWidthOrHeight(float m) {
  if (std::isnan(m)) return;
  match_ = mathf::clamp01(m);
  fittedWidth_ = -1;
  refresh();
}

void Canvas::setScaleFactor(float s) {
  if (!(s > 0) || std::isinf(s)) {
    log("Canvas.scaleFactor: must be positive, got " + std::to_string(s));
    return;
  }
  scaleFactor_ = s;
  // With ScaleWithScreenSize this makes refresh replace the value just set on a root overlay
  // canvas; it lasts in ConstantPixelSize.
  fittedWidth_ = -1;
  refresh();
}

bool Canvas::isRootCanvas() const {
  // The climb starts at the parent and does not test enabled, so a disabled canvas above still
  // counts here, unlike in rootCanvasOf.
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (partOf<Canvas>(p->object())) return false;
  return true;
}

void Canvas::awake() {
  rectOf(object());
  object().world().system<EventSystem>();
  canvasRegistry(object().world()).canvases.add(this, registrySlot_);
  refresh();
}

void Canvas::onDestroy() {
  canvasRegistry(object().world()).canvases.remove(registrySlot_);
}

CanvasRegistry& canvasRegistry(World& world) {
  return world.system<CanvasRegistry>();
}

void Canvas::refresh() {
  if (renderMode_ != RenderMode::ScreenSpaceOverlay || !isRootCanvas()) return;
  const Screen& screen = object().world().screen();
  float w = float(std::max(screen.width, 1)), h = float(std::max(screen.height, 1));
  if (scaleMode_ == ScaleMode::ScaleWithScreenSize && (w != fittedWidth_ || h != fittedHeight_)) {
    fittedWidth_ = w;
    fittedHeight_ = h;
    // On a 1080 x 2340 screen with the default reference the logs are 0 and about 0.285; match 0.5
    // gives 2 ^ 0.143, about 1.104, and so a canvas of roughly 978 x 2120 units.
    float logW = std::log2(w / referenceResolution_.x);
    float logH = std::log2(h / referenceResolution_.y);
    scaleFactor_ = std::exp2(mathf::lerpUnclamped(logW, logH, match_));
  }
  RectTransform* rt = rectOf(object());
  Vec2 size{w / scaleFactor_, h / scaleFactor_};
  if (!(rt->pivot() == Vec2{0.5f, 0.5f})) rt->setPivot({0.5f, 0.5f});
  if (!(rt->sizeDelta() == size)) rt->setSizeDelta(size);

  Transform& t = transform();
  Vec3 centre{w * 0.5f, h * 0.5f, 0};
  if (!(t.position() == centre)) t.setPosition(centre);
  if (!(t.rotation() == Quat::identity())) t.setRotation(Quat::identity());
  // Dividing by the parent's scale brings the world scale out at scaleFactor_: under a parent
  // scaled by 2, a factor of 1.1 needs a local scale of 0.55. An axis with zero parent scale takes
  // the plain factor.
  Vec3 parentScale = t.parent() ? t.parent()->lossyScale() : Vec3{1, 1, 1};
  Vec3 local{parentScale.x != 0 ? scaleFactor_ / parentScale.x : scaleFactor_,
             parentScale.y != 0 ? scaleFactor_ / parentScale.y : scaleFactor_, 1};
  if (!(t.localScale() == local)) t.setLocalScale(local);
}

void CanvasGroup::setAlpha(float a) {
  if (std::isnan(a)) return;
  alpha_ = mathf::clamp01(a);
}

GroupState groupStateOf(const Object& object) {
  GroupState s;
  for (const Object* o = &object; o;
       o = o->transform().parent() ? &o->transform().parent()->object() : nullptr) {
    bool stop = false;
    for (const auto& c : o->components()) {
      if (!(c->kinds() & kinds::kCanvasGroup) || !c->enabled()) continue;
      auto* g = static_cast<CanvasGroup*>(c.get());
      s.alpha *= g->alpha();
      s.interactable = s.interactable && g->interactable();
      s.blocksRaycasts = s.blocksRaycasts && g->blocksRaycasts();
      stop = stop || g->ignoreParentGroups();
    }
    // Tested after all components of the object, so several groups on one object all count before
    // the climb ends.
    if (stop) break;
  }
  return s;
}

Canvas* rootCanvasOf(const Object& object) {
  Canvas* found = nullptr;
  for (const Object* o = &object; o;
       o = o->transform().parent() ? &o->transform().parent()->object() : nullptr)
    if (Canvas* c = partOf<Canvas>(*o); c && c->enabled()) found = c;
  return found;
}

}  // namespace engine::ui
