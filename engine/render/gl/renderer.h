// The OpenGL renderer: draws a world's cameras (solid meshes, then sprites, world text,
// particles and see-through meshes in draw order), world-space canvases and finally the
// screen-space UI into a multisampled picture, which the platform shows in its window.
//
// No GL types in this header; the platform owns the context and makes it current before init.
//
//   render::GlRenderer renderer;
//   renderer.init();                                 // after the GL context exists
//   world.onDraw = [&] { renderer.render(world, w, h); };
//   ...                                               // each frame, after World::step:
//   renderer.present(windowW, windowH, 0, 0);         // then swap buffers
#pragma once

#include <memory>

#include "engine/assets/image.h"
#include "engine/core/world.h"

namespace engine::render {

struct FrameStats {
  int drawCalls = 0;
  int sprites = 0;
  int glyphs = 0;
  int meshes = 0;  // sub-mesh draws
  int particles = 0;
  int uiItems = 0;
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;

  /// Needs a current OpenGL 3.3 core context. `samples` is the multisampling wanted (fewer
  /// when the GL offers fewer). False, with a log line, when the GL cannot run the renderer.
  bool init(int samples = 4);
  void shutdown();
  bool ready() const;

  /// Draws the world into the frame picture of `width` x `height` pixels.
  void render(World& world, int width, int height);
  /// Copies the frame picture into the window's framebuffer, shifted by an offset in pixels
  /// (the vibration nudge), scaled if the window's size differs.
  void present(int windowWidth, int windowHeight, int offsetX, int offsetY);
  /// The last frame, rows top first, opaque. False before the first frame.
  bool readFrame(assets::Image& out);

  const FrameStats& stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
