// The OpenGL renderer: draws a world's cameras (solid meshes, then sprites, world text,
// particles and see-through meshes in draw order), world-space canvases and finally the
// screen-space UI, multisampled, into the window's back buffer; the platform swaps it.
//
// No GL types in this header; the platform owns the context and makes it current before init.
//
//   render::GlRenderer renderer;
//   renderer.init();                                 // after the GL context exists
//   world.onDraw = [&] { renderer.render(world, w, h); };
//   ...                                               // each frame, after World::step:
//   SDL_GL_SwapWindow(window);
#pragma once

#include <memory>
#include <string>

#include "engine/assets/image.h"
#include "engine/core/world.h"

namespace engine::render {

/// A rectangle of the drawable in pixels, from its bottom-left corner.
struct PictureRect {
  int x = 0, y = 0, width = 0, height = 0;
};

struct FrameStats {
  int drawCalls = 0;
  int sprites = 0;
  int glyphs = 0;
  int meshes = 0;             // sub-mesh draws
  int meshesCulled = 0;       // mesh renderers left out as wholly off screen
  long multisampledArea = 0;  // pixels drawn multisampled (0: the frame drew none)
  int repeatedDrawCalls = 0;  // draws repeated into the multisampled part (not in drawCalls)
  int particles = 0;
  int uiItems = 0;
  int atlasPages = 0;     // atlas pages held on the GPU after the frame
  int pagesAwaited = 0;   // atlas pages the frame waited for before it could draw them
  int pagesDecoding = 0;  // atlas pages still decoding in the background after the frame
  // Counted only in a build with PLAYBOX_RENDER_COUNTERS (the dev preset; the performance
  // report reads them from its frame log), 0 in any other:
  int programChanges = 0;  // programs made current
  int textureChanges = 0;  // texture and sampler binds
  int blendChanges = 0;    // blending switched on or off or its function set
  int bufferChanges = 0;   // vertex array and buffer binds and uploads
  int firstUseDraws = 0;   // draws in a state combination this GL context had never drawn
  long fragments = -1;     // fragment shader runs (a pipeline statistics query); -1: not counted
};

class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;

  /// Needs a current OpenGL 3.3 core context. `samples` is the multisampling wanted (fewer
  /// when the GL offers fewer). False, with a log line, when the GL cannot run the renderer.
  bool init(int samples = 4);
  /// Before init, needing no GL: starts decoding the atlas pages the scene asked for, at the
  /// size a picture `pictureHeight` pixels high needs, so they are ready sooner.
  void prefetchPictures(int pictureHeight);
  void shutdown();
  /// The GL context was lost (a browser takes it from a page under memory pressure): forgets
  /// every texture, buffer and shader without deleting them, since their names mean nothing
  /// now. init() on the restored context makes them all again.
  void contextLost();
  bool ready() const;
  /// The GL driver's name for itself (GL_RENDERER); empty before init.
  std::string driver() const;

  /// Draws the world into the back buffer of the current context, `width` x `height` pixels
  /// (the drawable size), the picture filling all of it.
  void render(World& world, int width, int height);
  /// The same into a drawable of `targetWidth` x `targetHeight`, the picture filling only
  /// `picture` (its size is the world's screen); the rest is cleared in the backdrop colour.
  void render(World& world, int targetWidth, int targetHeight, PictureRect picture);
  /// Shifts the picture of the frames drawn from now on by this many pixels (the vibration
  /// nudge; 0, 0 to stop).
  void setNudge(int offsetX, int offsetY);
  /// The frame just drawn, rows top first, opaque. False when nothing has been drawn since
  /// the buffers were last swapped (the back buffer then holds nothing worth reading).
  bool readFrame(assets::Image& out);
  /// The platform swapped the buffers: the frame drawn is on screen and no longer readable.
  void frameShown();
  /// Waits until the frame drawn so far is finished (on a software rasteriser, rasterised), so
  /// the swap that follows only shows it.
  void finish();

  const FrameStats& stats() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine::render
