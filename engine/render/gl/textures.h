// GPU copies of the picture atlases (premultiplied RGBA, mipmapped), of the glyph pages
// (one coverage channel) and of a white pixel. Atlas pages are held at the size the picture on
// screen needs: in a window showing the 1080 x 1920 reference at half size or less, the
// full-size level is never sampled and is not kept (a quarter of the memory per level left out).
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <vector>

#include "engine/render/gl/gl.h"

namespace engine::render::gl {

struct DecodedPage;

class Textures {
 public:
  Textures();
  ~Textures();
  /// Starts decoding the first pages asked for (as many as decode at once), at the size
  /// setPictureScale chose; needs no GL, so it can run while the window and context open.
  void prefetch();
  void init();
  void shutdown();

  /// The texture of an atlas page (uploaded on first use); the white pixel for page -1 or a
  /// page that does not load.
  GLuint page(int index);
  GLuint white() const { return white_; }
  /// Uploads the pages that pictures have been looked up on and that are not held, decoding
  /// them side by side on worker threads.
  void uploadAskedPages();
  /// A new scene is active (call before its first frame is drawn).
  void sceneChanged();
  /// After each frame: once a new scene has drawn kSettleFrames frames, the pages it neither
  /// drew nor looked pictures up on are freed (they come back when asked for again).
  void frameDone();
  static constexpr int kSettleFrames = 60;
  /// How many atlas pages are held on the GPU.
  int residentCount() const;

  /// How large the picture is drawn against the 1080 x 1920 reference (its height / 1920).
  /// When that changes which mipmap levels can be sampled, the pages are loaded again at the
  /// new size.
  void setPictureScale(float pictureScale);
  /// The full-size levels left out at this scale (0 at full size or larger).
  static int levelsToSkip(float pictureScale);
  static constexpr int kMaxSkippedLevels = 3;

  /// The texture of glyph page `index`, after bringing every glyph page up to date.
  GLuint glyphPage(int index);
  /// Sends newly rasterised glyphs to the GPU. Call after laying text out, before drawing it.
  void updateGlyphPages();

 private:
  using InFlight = std::pair<std::unique_ptr<DecodedPage>, std::future<void>>;
  GLuint upload(DecodedPage& page);
  void sizeTables();
  std::vector<int> duePages() const;
  void startDecode(std::deque<InFlight>& into, int index);
  std::deque<InFlight> early_;  // decodes started by prefetch()
  bool pending(int index) const;
  std::vector<GLuint> pages_;  // 0 = not yet uploaded
  std::vector<bool> failed_;
  std::vector<GLuint> glyphPages_;
  void trimHeap();
  std::vector<uint64_t> freedAt_;   // the lookup count when a page was freed
  std::vector<bool> drawnInScene_;  // drawn since the active scene began
  uint64_t sceneStartLookup_ = 0;   // lookups before the active scene was built
  uint64_t lookupAtFrameEnd_ = 0;
  int framesInScene_ = 0;
  int skip_ = 0;
  GLuint white_ = 0;
};

}  // namespace engine::render::gl
