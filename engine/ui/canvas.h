// Canvas (the root of a UI tree) and CanvasGroup (alpha and input switches for a subtree).
//
// Screen-space overlay canvases lay out in reference units and are scaled onto the screen:
// the canvas's RectTransform is sized screen / scaleFactor, centred on the screen, and its
// Transform is scaled by scaleFactor, so the world space of everything under it is screen
// pixels (bottom-left origin). With ScaleWithScreenSize (the default)
//
//   scaleFactor = 2 ^ lerp(log2(screenW / refW), log2(screenH / refH), matchWidthOrHeight)
//
// over the 1080 x 1920 portrait reference. The default match 0.5 weighs width and height
// equally: on taller phones (9:19.5) a full-width 1080 layout shrinks by about 5 % instead of
// leaving the top and bottom bars far from their reference places, and on squatter screens
// (tablets, desktop windows) nothing grows past the screen's height. Set 0 to keep the full
// width, 1 to keep the full height.
//
// World-space canvases keep the Transform and size their scene gives them (e.g. sizeDelta
// 100 x 100 at local scale 0.01 for a one-unit square).
//
// Root canvases draw and take pointer events by sortingOrder (higher on top; equal orders in
// creation order); overlay canvases are above world-space ones. A canvas under another canvas
// is part of its parent's tree and draws in hierarchy order.
#pragma once

#include "engine/core/object.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/render/registry.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  static constexpr uint16_t kKind = kinds::kCanvas;
  Canvas() { addKinds(kKind); }
  enum class RenderMode { ScreenSpaceOverlay, WorldSpace };
  enum class ScaleMode { ScaleWithScreenSize, ConstantPixelSize };

  RenderMode renderMode() const { return renderMode_; }
  void setRenderMode(RenderMode m);
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

  ScaleMode scaleMode() const { return scaleMode_; }
  void setScaleMode(ScaleMode m);
  Vec2 referenceResolution() const { return referenceResolution_; }
  /// Both extents must be positive; bad values log one line and are ignored.
  void setReferenceResolution(Vec2 r);
  float matchWidthOrHeight() const { return match_; }
  /// 0 = match width, 1 = match height; clamped to 0..1.
  void setMatchWidthOrHeight(float m);
  /// Screen pixels per reference unit (for ConstantPixelSize, set it; must be positive).
  float scaleFactor() const { return scaleFactor_; }
  void setScaleFactor(float s);

  /// True when no canvas sits above this one.
  bool isRootCanvas() const;
  RectTransform* rectTransform() const { return rectOf(object()); }
  /// Fits an overlay root canvas to the current screen (the UI system does this each frame).
  void refresh();

  void awake() override;
  void onDestroy() override;

 private:
  template <class>
  friend class engine::Registry;
  size_t registrySlot_ = 0;
  RenderMode renderMode_ = RenderMode::ScreenSpaceOverlay;
  ScaleMode scaleMode_ = ScaleMode::ScaleWithScreenSize;
  int sortingOrder_ = 0;
  Vec2 referenceResolution_{1080, 1920};
  float match_ = 0.5f;
  float scaleFactor_ = 1;
  // The screen the scale factor was last worked out for (refresh runs twice a frame).
  float fittedWidth_ = -1, fittedHeight_ = -1;
};

/// Fades and switches a whole subtree. Nested groups multiply their alpha and AND their
/// switches, up to a group with ignoreParentGroups.
class CanvasGroup : public Component {
 public:
  static constexpr uint16_t kKind = kinds::kCanvasGroup;
  CanvasGroup() { addKinds(kKind); }
  float alpha() const { return alpha_; }
  /// Clamped to 0..1 (tweens that overshoot stay in range).
  void setAlpha(float a);
  bool interactable() const { return interactable_; }
  void setInteractable(bool on) { interactable_ = on; }
  bool blocksRaycasts() const { return blocksRaycasts_; }
  void setBlocksRaycasts(bool on) { blocksRaycasts_ = on; }
  bool ignoreParentGroups() const { return ignoreParentGroups_; }
  void setIgnoreParentGroups(bool on) { ignoreParentGroups_ = on; }

 private:
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocksRaycasts_ = true;
  bool ignoreParentGroups_ = false;
};

/// Every canvas of a world, in the order they woke (creation order, for the most part); an
/// entry stays until its canvas is destroyed, so callers skip inactive and marked ones.
class CanvasRegistry : public System {
 public:
  Registry<Canvas> canvases;
  /// The canvases on active objects not marked for destroy, enabled or not.
  template <class Visit>
  void forEachActive(Visit visit) const {
    for (const Ref<Canvas>& r : canvases.items())
      if (Canvas* c = r.get(); c && !c->markedForDestroy() && c->object().activeInHierarchy())
        visit(*c);
  }
};
CanvasRegistry& canvasRegistry(World& world);

/// What the enabled CanvasGroups from this object up to its canvas say.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState groupStateOf(const Object& object);

/// The outermost enabled canvas at or above this object (its render mode rules), or null.
Canvas* rootCanvasOf(const Object& object);

}  // namespace engine::ui
