// RectTransform: the layout rectangle of a UI object, placed by anchors in its parent's rect.
//
// One truth: the object's Transform holds the local position, rotation and scale. The
// RectTransform adds anchors, a pivot and a size, and reads or writes the Transform:
//
//   transform.localPosition.xy = anchorReference + anchoredPosition       (z is left alone)
//   anchorReference = parentRect.min + parentRect.size * lerp(anchorMin, anchorMax, pivot)
//   rect size       = parentRect.size * (anchorMax - anchorMin) + sizeDelta
//
// where parentRect is the parent's rect() in the parent's local units (0 x 0 without a parent
// rect). When a parent's rect changes (its size, pivot or anchors, or the canvas following the
// screen), its children keep their anchoredPosition: their localPosition moves with the anchor
// reference (every rect change goes through a RectTransform setter, which moves the subtree).
// Re-parenting keeps the local position, so the anchored position is then measured in the new
// parent.
//
// Units are the parent canvas's reference units (1080 x 1920 on a portrait screen-space canvas).
// Corners are listed bottom-left, top-left, top-right, bottom-right.
#pragma once

#include <array>
#include <optional>

#include "engine/core/object.h"
#include "engine/math/vec.h"

namespace engine::ui {

class Canvas;

/// Kind bits of the UI's component classes (Component::kinds()). Each class below sets its
/// bit, which its subclasses inherit, so the per-frame walks over UI objects find their parts
/// by bit instead of a dynamic_cast per component.
namespace kinds {
constexpr uint16_t kRectTransform = 1 << 0, kCanvas = 1 << 1, kCanvasGroup = 1 << 2,
                   kGraphic = 1 << 3, kMask = 1 << 4, kRectMask2D = 1 << 5;
}

/// The object's first component of UI class T (RectTransform, Canvas, CanvasGroup, Graphic,
/// Mask, RectMask2D), as getComponent<T>() would find it.
template <class T>
T* partOf(const Object& object) {
  for (const auto& c : object.components())
    if (c->kinds() & T::kKind) return static_cast<T*>(c.get());
  return nullptr;
}

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;  // x, y: the bottom-left corner
  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  Vec2 size() const { return {width, height}; }
  bool contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  /// The overlap of two rects (zero-sized when they do not overlap).
  static Rect intersect(const Rect& a, const Rect& b);
  static Rect fromMinMax(Vec2 min, Vec2 max) {
    return {min.x, min.y, max.x - min.x, max.y - min.y};
  }
  bool operator==(const Rect&) const = default;
};

class RectTransform : public Component {
 public:
  static constexpr uint16_t kKind = kinds::kRectTransform;
  RectTransform() { addKinds(kKind); }
  enum class Axis { Horizontal, Vertical };

  Vec2 anchorMin() const { return anchorMin_; }
  Vec2 anchorMax() const { return anchorMax_; }
  Vec2 pivot() const { return pivot_; }
  Vec2 sizeDelta() const { return sizeDelta_; }
  /// The pivot's position relative to the anchor reference point (see the file comment).
  Vec2 anchoredPosition() const;
  /// Lower-left corner relative to the lower-left anchor, upper-right relative to upper-right.
  Vec2 offsetMin() const;
  Vec2 offsetMax() const;

  // Setters keep anchoredPosition and sizeDelta (the rect moves and resizes with the anchors).
  void setAnchorMin(Vec2 v);
  void setAnchorMax(Vec2 v);
  void setAnchors(Vec2 min, Vec2 max);
  void setPivot(Vec2 v);
  void setSizeDelta(Vec2 v);
  void setAnchoredPosition(Vec2 v);
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  /// Sets sizeDelta so that rect() has this extent along the axis.
  void setSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors and pivot at one point of the parent, then size and position: the usual fixed box.
  void place(Vec2 anchorAndPivot, Vec2 anchoredPosition, Vec2 size);
  /// Anchors at the parent's corners with these insets (0 = fill the parent).
  void stretch(Vec2 offsetMin = {}, Vec2 offsetMax = {});

  /// The rect in local units, relative to the pivot (x = -pivot.x * width).
  Rect rect() const;
  /// rect() under a parent rect of this size (saves walking up when the size is known).
  Rect rectIn(Vec2 parentSize) const;
  /// Corners in world space (screen pixels for objects on a screen-space canvas).
  std::array<Vec3, 4> worldCorners() const;
  /// Corners in screen pixels (bottom-left origin); empty for a world-space canvas whose camera
  /// projection has not been set (EventSystem::worldToScreen), or when not under a canvas.
  std::optional<std::array<Vec2, 4>> screenCorners() const;
  bool containsScreenPoint(Vec2 screen) const;
  /// A screen point in this rect's local units (relative to the pivot), or empty when the
  /// point cannot be mapped (no canvas, degenerate transform).
  std::optional<Vec2> screenToLocal(Vec2 screen) const;

  /// The nearest canvas at or above this object, or null.
  Canvas* canvas() const;
  /// The RectTransform of the parent object, or null.
  RectTransform* parentRect() const;

 private:
  friend class Canvas;
  Vec2 referenceIn(const Rect& parentRect) const;
  static void keepChildrenAnchored(Transform& t, const Rect& oldRect);
  Vec2 anchorReference() const;
  Vec2 parentSize() const;
  void changeLayout(Vec2 newAnchorMin, Vec2 newAnchorMax, Vec2 newPivot, Vec2 newSizeDelta,
                    Vec2 newAnchoredPosition);

  Vec2 anchorMin_{0.5f, 0.5f};
  Vec2 anchorMax_{0.5f, 0.5f};
  Vec2 pivot_{0.5f, 0.5f};
  Vec2 sizeDelta_{100, 100};
};

/// The object's RectTransform, added (with default values) when it has none.
RectTransform* rectOf(Object& object);

}  // namespace engine::ui
