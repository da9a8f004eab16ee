// Drawing the UI's draw list: images (simple, nine-slice and filled), texts, rectangular clips
// (scissor) and shaped masks (stencil), one canvas after another.
#pragma once

#include <vector>

#include "engine/render/camera.h"
#include "engine/render/gl/batch.h"
#include "engine/ui/draw_list.h"

namespace engine::render::gl {

class UiDrawer {
 public:
  /// Screen-space canvases, in screen pixels, without depth.
  void emitOverlayCanvases(const ui::DrawList& list, Batcher& batcher);
  /// World-space canvases as seen by `camera`, depth-tested against the scene.
  void emitWorldCanvases(const ui::DrawList& list, Batcher& batcher, const Camera& camera);
  /// Items emitted since the last call.
  int takeItemsDrawn();
  void addItemsDrawn(int count) { items_ += count; }

 private:
  void emitCanvas(const ui::DrawList& list, const ui::CanvasDraw& canvas, Batcher& batcher,
                  bool overlay, const Camera* camera);
  void emitShape(const ui::DrawItem& item, Batcher& batcher, Color color, const Camera* camera);
  std::vector<int> masks_;  // mask items whose shape is in the stencil, outermost first
  std::vector<int> chain_;
  int items_ = 0;
};

}  // namespace engine::render::gl
