// What the renderer draws of the UI: every visible graphic of every canvas, in draw order,
// with its final geometry, colour and clip. Built on the CPU with no GL; rebuild it each frame
// (the pointers in it are valid until the scene next changes).
#pragma once

#include <array>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

namespace engine::ui {

struct DrawItem {
  const Graphic* graphic = nullptr;  // dynamic_cast to Image or Text for their parameters
  /// Maps the graphic's local units to screen pixels (overlay canvases) or world space
  /// (world-space canvases). Image: drawRect() and fillShape() points (u, v) are at
  /// (r.x + u * r.width, r.y + v * r.height) of r = drawRect(). Text: a layout point (x, y)
  /// (y down from the rect's top-left) is at (rect.x + x, rect.y + rect.height - y).
  Mat4 localToScreen;
  Rect rect;  // the graphic's rect(), local units
  std::array<Vec3, 4>
      corners;  // rect corners mapped: bottom-left, top-left, top-right, bottom-right
  Color color;  // Graphic::drawColor(): colour x tint x group alpha
  /// Intersection of the rects of the RectMask2D and Mask objects above (screen pixels,
  /// overlay canvases only); draw nothing outside it.
  bool clipped = false;
  Rect clip;
  /// Index (in DrawList::items) of the innermost Mask graphic above, for stencil clipping to
  /// its shape; -1 when none.
  int stencilMask = -1;
  /// A Mask's own graphic with showMaskGraphic off: write it to the stencil only.
  bool maskOnly = false;
  bool raycastable = false;  // raycastTarget and every group above blocks raycasts
  bool interactable = true;  // the groups above allow interaction
};

struct CanvasDraw {
  const Canvas* canvas = nullptr;
  Canvas::RenderMode renderMode = Canvas::RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  int firstItem = 0, itemCount = 0;
};

struct DrawList {
  /// Root canvases in draw order: world-space ones first, then overlays, each by sortingOrder.
  std::vector<CanvasDraw> canvases;
  std::vector<DrawItem> items;
};

/// Fills `out` (reusing its storage) with the world's visible UI.
void buildDrawList(World& world, DrawList& out);

}  // namespace engine::ui
