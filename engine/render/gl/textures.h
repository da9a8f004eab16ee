// GPU copies of the picture atlases (premultiplied RGBA), of the glyph pages (one coverage
// channel) and of a white pixel. Atlas pages are held at the size the picture on screen needs:
// in a window showing the 1080 x 1920 reference at half size or less, the full-size level is
// never sampled and is not kept (a quarter of the memory per level left out), and the page's
// half-size file is read instead. Pages load when a frame draws them (that frame waits) or in
// the background once a scene has looked a picture up on them. A page is uploaded as that one level
// and sampled bilinearly, which is right for pictures drawn at about their size; a page whose
// pictures are also drawn well under it gets its mipmap chain later, made off the main thread, and
// only those draws sample it trilinearly (trilinear sampling costs software GL a third of the
// frame).
#pragma once

#include <cstdint>
#include <deque>
#include <future>
#include <memory>
#include <span>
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

  /// The texture of an atlas page, waiting for it to be decoded and uploaded if it is not
  /// yet; the white pixel for page -1 or a page that does not load.
  GLuint page(int index);
  /// Makes sure these pages are up before a draw uses them: the missing ones decode side by
  /// side, and the call returns when all are uploaded (or have failed).
  void need(std::span<const int> indices);
  GLuint white() const { return white_; }
  /// A tiny picture with a mipmap chain, for drawing through chainSampler() while a scene is
  /// prepared (TextureId::kMipmapped).
  GLuint mipmapped() const { return mipmapped_; }
  /// Before each frame: uploads (at most) one page that finished decoding in the background
  /// (none before a scene's first frame), and starts decoding the pages the active scene has
  /// looked pictures up on that are not held, a few at a time. The frame does not wait for
  /// them: what it draws, need() brings.
  void uploadAskedPages();
  /// Pages the frame so far had to wait for (reset by uploadAskedPages).
  int pagesAwaited() const { return awaited_; }
  /// Pages decoding in the background.
  int pagesDecoding() const { return int(decoding_.size()); }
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

  /// Pictures on page `index` are being drawn well under its held size: its mipmap chain is
  /// made on a worker thread from the page's image and uploaded by uploadReadyChains. Until
  /// then those pictures are drawn from the page as held.
  void wantChain(int index);
  /// Uploads the chains finished since the last call (once a frame, before drawing).
  void uploadReadyChains();
  /// True once page `index` has its chain on the GPU.
  bool hasChain(int index) const;
  /// Samples a page's chain trilinearly, for the draws that shrink it (the pages' own filter,
  /// used by every other draw, is bilinear on the held level).
  GLuint chainSampler() const { return chainSampler_; }
  /// How many pages have their chain or are having it made.
  int chainCount() const;

  struct Size {
    int width = 0, height = 0;
  };
  /// The texels of page `index` as held at the current picture scale.
  Size heldSize(int index) const;

  /// The texture of glyph page `index`, after bringing every glyph page up to date.
  GLuint glyphPage(int index);
  /// Sends newly rasterised glyphs to the GPU. Call after laying text out, before drawing it.
  void updateGlyphPages();

 private:
  using InFlight = std::pair<std::unique_ptr<DecodedPage>, std::future<void>>;
  struct ChainJob;
  using ChainInFlight = std::pair<std::unique_ptr<ChainJob>, std::future<void>>;
  enum class Chain : uint8_t { None, Building, Ready };
  GLuint upload(DecodedPage& page);
  void deletePage(size_t index);
  void startChain(int index);
  void sizeTables();
  std::vector<int> duePages() const;
  void startDecode(int index);
  void startDuePages();
  bool decoding(int index) const;
  bool pending(int index) const;
  std::deque<InFlight> decoding_;  // oldest first
  int awaited_ = 0;
  std::vector<GLuint> pages_;  // 0 = not yet uploaded
  std::vector<bool> failed_;
  std::vector<GLuint> glyphPages_;
  std::vector<Size> held_;  // as uploaded (0 x 0: not yet)
  std::vector<Chain> chains_;
  std::vector<uint32_t> generation_;  // counts the page's texture deletions
  std::deque<ChainInFlight> chainJobs_;
  std::deque<int> chainQueue_;  // pages waiting for a worker
  GLuint chainSampler_ = 0;
  GLuint mipmapped_ = 0;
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
