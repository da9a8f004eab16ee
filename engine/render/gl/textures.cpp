// Atlas, glyph and white textures.
#include "engine/render/gl/textures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <deque>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/assets/image.h"
#include "engine/assets/pixels.h"
#include "engine/core/log.h"
#include "engine/render/catalogue.h"
#include "engine/text/text.h"

namespace engine::render::gl {

void Textures::init() {
  glGenTextures(1, &white_);
  glBindTexture(GL_TEXTURE_2D, white_);
  const unsigned char pixel[4] = {255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  sizeTables();
}

void Textures::sizeTables() {
  const size_t count = pictureCatalogue().pages().size();
  if (pages_.size() == count) return;
  pages_.assign(count, 0);
  failed_.assign(count, false);
  freedAt_.assign(count, 0);
  drawnInScene_.assign(count, false);
}

Textures::Textures() = default;
Textures::~Textures() = default;

void Textures::shutdown() {
  decoding_.clear();  // waits for decodes still running
  for (GLuint t : pages_)
    if (t) glDeleteTextures(1, &t);
  for (GLuint t : glyphPages_) glDeleteTextures(1, &t);
  if (white_) glDeleteTextures(1, &white_);
  pages_.clear();
  glyphPages_.clear();
  white_ = 0;
}

// Decoded and premultiplied off the main thread; nullopt with `error` set on failure.
struct DecodedPage {
  int index = -1;
  int skip = 0;  // full-size levels left out (set before the decode starts)
  std::optional<assets::Image> image;
  std::vector<assets::Image> smaller;  // the mipmap chain below the page, halving to 1x1
  std::string error;
};

namespace {
// Reads the page's file (its half-size level when the full level is left out and the atlas
// has one), decoded, premultiplied where the file is not, at the size `skip` asks for.
std::optional<assets::Image> readLevel(const assets::AtlasPage& from, int skip,
                                       std::string* error) {
  const bool useHalf = skip >= 1 && !from.half.file.empty();
  const assets::HalfPage full{from.file, from.width, from.height, from.premultiplied};
  const assets::HalfPage& level = useHalf ? from.half : full;
  std::optional<assets::Image> image = assets::decodePng(level.file, error);
  if (image && (image->width != level.width || image->height != level.height)) {
    *error = "it is " + std::to_string(image->width) + "x" + std::to_string(image->height) +
             ", the atlas says " + std::to_string(level.width) + "x" + std::to_string(level.height);
    image.reset();
  }
  if (!image && useHalf) {
    // The half-size file is missing or broken: make the level from the full page.
    if (std::optional<assets::Image> page = readLevel(from, 0, error)) return assets::halve(*page);
  }
  if (!image) return std::nullopt;
  if (!level.premultiplied) assets::premultiply(*image);
  return image;
}

// Decoding, premultiplying and the mipmap chain all happen here, off the main thread: on a
// software rasteriser glGenerateMipmap costs more than decoding the page. Levels a picture
// shown at half size or less never samples are not made: the half-size file is read instead
// of the page, and the first levels below it are dropped as soon as the next is made.
void decodeInto(DecodedPage& page, int skip) {
  const assets::AtlasPage& from = pictureCatalogue().pages()[size_t(page.index)];
  page.image = readLevel(from, skip, &page.error);
  if (!page.image) return;
  for (int i = from.half.file.empty() ? 0 : std::min(skip, 1);
       i < skip && (page.image->width > 1 || page.image->height > 1); ++i)
    page.image = assets::halve(*page.image);
  const assets::Image* above = &*page.image;
  while (above->width > 1 || above->height > 1) {
    page.smaller.push_back(assets::halve(*above));
    above = &page.smaller.back();
  }
}

// Pages are decoded side by side, a few at a time: a scene's first frame waits for about the
// slowest page it draws rather than the sum of them, and no more than a few decoded pages are
// held in memory at once.
constexpr size_t kPagesInFlight = 3;
size_t pagesInFlight() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kPagesInFlight);
}
}  // namespace

GLuint Textures::upload(DecodedPage& page) {
  const int index = page.index;
  if (!page.image) {
    log("Could not load image " + pictureCatalogue().pagePath(index).string() + ": " + page.error);
    failed_[size_t(index)] = true;  // draw white rather than retry each frame
    return white_;
  }
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, page.image->width, page.image->height, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, page.image->rgba.data());
  for (size_t level = 0; level < page.smaller.size(); ++level) {
    const assets::Image& m = page.smaller[level];
    glTexImage2D(GL_TEXTURE_2D, GLint(level + 1), GL_RGBA8, m.width, m.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, m.rgba.data());
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(page.smaller.size()));
  // The driver has its copy.
  page.image.reset();
  page.smaller.clear();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  pages_[size_t(index)] = t;
  checkError("atlas page upload");
  return t;
}

int Textures::levelsToSkip(float pictureScale) {
  // Level k is what a picture shown at 2^-k of its size samples; a little slack so a picture
  // exactly at half size counts as half.
  if (!(pictureScale > 0)) return 0;
  const int k = int(std::floor(std::log2(1.0f / pictureScale) + 0.01f));
  return std::clamp(k, 0, kMaxSkippedLevels);
}

void Textures::setPictureScale(float pictureScale) {
  const int skip = levelsToSkip(pictureScale);
  if (skip == skip_) return;
  skip_ = skip;
  // The window changed enough that the pages are held at the wrong size: drop them, and the
  // pages asked for so far come back at the new size (decodes still running at the old size
  // are thrown away when they finish).
  for (GLuint& t : pages_)
    if (t) {
      glDeleteTextures(1, &t);
      t = 0;
    }
}

bool Textures::pending(int index) const {
  return index >= 0 && index < int(pages_.size()) && !pages_[size_t(index)] &&
         !failed_[size_t(index)];
}

GLuint Textures::page(int index) {
  if (index < 0 || index >= int(pages_.size()) || failed_[size_t(index)]) return white_;
  if (index < int(drawnInScene_.size())) drawnInScene_[size_t(index)] = true;
  if (GLuint t = pages_[size_t(index)]) return t;
  const int one[] = {index};
  need(one);
  return pages_[size_t(index)] ? pages_[size_t(index)] : white_;
}

void Textures::need(std::span<const int> indices) {
  // Every page missing starts decoding before the first is waited for, so they decode side by
  // side; a page already decoding in the background is waited for, not started again.
  std::vector<int> missing;
  for (const int index : indices) {
    if (!pending(index) || std::find(missing.begin(), missing.end(), index) != missing.end())
      continue;
    missing.push_back(index);
    if (!decoding(index)) startDecode(index);
  }
  for (const int index : missing) {
    for (auto it = decoding_.begin(); it != decoding_.end(); ++it) {
      if (it->first->index != index || it->first->skip != skip_) continue;
      it->second.wait();
      upload(*it->first);
      decoding_.erase(it);
      ++awaited_;
      break;
    }
  }
  if (!missing.empty()) trimHeap();
}

bool Textures::decoding(int index) const {
  return std::any_of(decoding_.begin(), decoding_.end(), [&](const InFlight& f) {
    return f.first->index == index && f.first->skip == skip_;
  });
}

std::vector<int> Textures::duePages() const {
  // Pages the active scene asked for since they were last freed (or ever), in the order asked:
  // a page only the scenes before asked for and never drew waits until it is drawn.
  const std::vector<uint64_t>& asked = pagesLastAsked();
  std::vector<int> due;
  for (size_t i = 0; i < pages_.size() && i < asked.size(); ++i)
    if (asked[i] > std::max(freedAt_[i], sceneStartLookup_) && pending(int(i)) && !decoding(int(i)))
      due.push_back(int(i));
  std::sort(due.begin(), due.end(),
            [&](int a, int b) { return asked[size_t(a)] < asked[size_t(b)]; });
  return due;
}

// A browser page without threads decodes each page when it is waited for.
#ifdef __EMSCRIPTEN__
constexpr std::launch kDecodeLaunch = std::launch::deferred;
#else
constexpr std::launch kDecodeLaunch = std::launch::async;
#endif

void Textures::startDecode(int index) {
  auto page = std::make_unique<DecodedPage>();
  page->index = index;
  page->skip = skip_;  // set here: the decode may not have begun when it is looked for
  DecodedPage* p = page.get();
  decoding_.emplace_back(std::move(page),
                         std::async(kDecodeLaunch, [p, skip = skip_] { decodeInto(*p, skip); }));
}

void Textures::startDuePages() {
  const size_t most = pagesInFlight();
  for (const int index : duePages()) {
    if (decoding_.size() >= most) break;
    startDecode(index);
  }
}

void Textures::prefetch() {
  sizeTables();
  startDuePages();
}

void Textures::uploadAskedPages() {
  awaited_ = 0;
  // At most one page decoded in the background goes up per frame, so uploads do not pile up
  // in one frame, and none in a scene's first frame, which spends its time only on the pages
  // it draws (need() waits for those).
  bool uploaded = framesInScene_ == 0;
  for (auto it = decoding_.begin(); it != decoding_.end();) {
    if (it->second.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      ++it;
      continue;
    }
    DecodedPage& page = *it->first;
    if (page.skip != skip_ || !pending(page.index)) {
      it = decoding_.erase(it);  // decoded at the old size, or the page is already up
      continue;
    }
    if (uploaded) {
      ++it;
      continue;
    }
    it->second.wait();  // a deferred decode runs here
    upload(page);
    uploaded = true;
    it = decoding_.erase(it);
  }
  startDuePages();
  if (uploaded && framesInScene_ > 0) trimHeap();
}
void Textures::trimHeap() {
#ifdef __GLIBC__
  // Decode buffers and freed textures are large enough that the allocator keeps them for
  // reuse; give them back.
  malloc_trim(0);
#endif
}

void Textures::sceneChanged() {
  sceneStartLookup_ = lookupAtFrameEnd_;
  drawnInScene_.assign(pages_.size(), false);
  framesInScene_ = 0;
}

void Textures::frameDone() {
  lookupAtFrameEnd_ = lastLookup();
  if (++framesInScene_ != kSettleFrames) return;
  // The scene has settled: a page it neither drew nor asked for belonged to the scenes before.
  const std::vector<uint64_t>& asked = pagesLastAsked();
  bool freed = false;
  for (size_t i = 0; i < pages_.size(); ++i) {
    if (!pages_[i] || drawnInScene_[i] || (i < asked.size() && asked[i] > sceneStartLookup_))
      continue;
    glDeleteTextures(1, &pages_[i]);
    pages_[i] = 0;
    freedAt_[i] = lastLookup();
    freed = true;
  }
  if (freed) trimHeap();
}

int Textures::residentCount() const {
  return int(std::count_if(pages_.begin(), pages_.end(), [](GLuint t) { return t != 0; }));
}

void Textures::updateGlyphPages() {
  text::Fonts& fonts = text::fonts();
  const int count = fonts.pageCount();
  for (int i = 0; i < count; ++i) {
    const text::AtlasPage& p = fonts.page(i);
    if (i >= int(glyphPages_.size())) {
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, p.size, p.size, 0, GL_RED, GL_UNSIGNED_BYTE,
                   p.alpha.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glyphPages_.push_back(t);
      fonts.markUploaded(i);
      continue;
    }
    if (p.dirty.empty()) continue;
    // Only the rows that changed, read out of the full-width page.
    glBindTexture(GL_TEXTURE_2D, glyphPages_[size_t(i)]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, p.size);
    const size_t offset = size_t(p.dirty.y0) * size_t(p.size) + size_t(p.dirty.x0);
    glTexSubImage2D(GL_TEXTURE_2D, 0, p.dirty.x0, p.dirty.y0, p.dirty.x1 - p.dirty.x0,
                    p.dirty.y1 - p.dirty.y0, GL_RED, GL_UNSIGNED_BYTE, p.alpha.data() + offset);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    fonts.markUploaded(i);
  }
  checkError("glyph page upload");
}

GLuint Textures::glyphPage(int index) {
  if (index < 0 || index >= int(glyphPages_.size())) return white_;
  return glyphPages_[size_t(index)];
}

}  // namespace engine::render::gl
