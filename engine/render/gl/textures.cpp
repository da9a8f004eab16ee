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
  // A 2 x 2 picture with its 1 x 1 level, sampled through the chain sampler only when a scene
  // is prepared: software GL compiles the trilinear variants on it as for a page's chain.
  glGenTextures(1, &mipmapped_);
  glBindTexture(GL_TEXTURE_2D, mipmapped_);
  const unsigned char texels[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexImage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenSamplers(1, &chainSampler_);
  glSamplerParameteri(chainSampler_, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glSamplerParameteri(chainSampler_, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glSamplerParameteri(chainSampler_, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glSamplerParameteri(chainSampler_, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  sizeTables();
}

void Textures::sizeTables() {
  const size_t count = pictureCatalogue().pages().size();
  if (pages_.size() == count) return;
  pages_.assign(count, 0);
  failed_.assign(count, false);
  freedAt_.assign(count, 0);
  drawnInScene_.assign(count, false);
  held_.assign(count, {});
  chains_.assign(count, Chain::None);
  generation_.assign(count, 0);
}

Textures::Textures() = default;
Textures::~Textures() = default;

void Textures::shutdown() {
  decoding_.clear();  // waits for decodes still running
  chainJobs_.clear();
  chainQueue_.clear();
  for (GLuint t : pages_)
    if (t) glDeleteTextures(1, &t);
  for (GLuint t : glyphPages_) glDeleteTextures(1, &t);
  if (white_) glDeleteTextures(1, &white_);
  if (mipmapped_) glDeleteTextures(1, &mipmapped_);
  mipmapped_ = 0;
  if (chainSampler_) glDeleteSamplers(1, &chainSampler_);
  chainSampler_ = 0;
  pages_.clear();
  glyphPages_.clear();
  white_ = 0;
}

// Decoded and premultiplied off the main thread; nullopt with `error` set on failure.
struct DecodedPage {
  int index = -1;
  int skip = 0;  // full-size levels left out (set before the decode starts)
  std::optional<assets::Image> image;
  std::string error;
};

// The mipmap levels below a page as held, made off the main thread.
struct Textures::ChainJob {
  int index = -1;
  int skip = 0;
  uint32_t generation = 0;            // of the page's texture when asked
  std::optional<assets::Image> held;  // the page as held, when the driver gave it back
  std::vector<assets::Image> levels;  // halving down to 1 x 1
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

// Decoding and premultiplying happen here, off the main thread. Levels a picture shown at half
// size or less never samples are not made: the half-size file is read instead of the page, and
// the first levels below it are dropped as soon as the next is made.
void decodeInto(DecodedPage& page, int skip) {
  const assets::AtlasPage& from = pictureCatalogue().pages()[size_t(page.index)];
  page.image = readLevel(from, skip, &page.error);
  if (!page.image) return;
  for (int i = from.half.file.empty() ? 0 : std::min(skip, 1);
       i < skip && (page.image->width > 1 || page.image->height > 1); ++i)
    page.image = assets::halve(*page.image);
}

// From the page as held (read back from the driver, or else decoded again); on a software
// rasteriser glGenerateMipmap on the main thread would cost more than the whole of this.
void buildChain(DecodedPage& page, std::vector<assets::Image>& levels) {
  if (!page.image) decodeInto(page, page.skip);
  if (!page.image) return;
  const assets::Image* above = &*page.image;
  while (above->width > 1 || above->height > 1) {
    levels.push_back(assets::halve(*above));
    above = &levels.back();
    if (page.image) page.image.reset();  // level 0 is not needed once level 1 is made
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
  held_[size_t(index)] = {page.image->width, page.image->height};
  // The driver has its copy.
  page.image.reset();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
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
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]) deletePage(i);
}

void Textures::deletePage(size_t i) {
  glDeleteTextures(1, &pages_[i]);
  pages_[i] = 0;
  held_[i] = {};
  ++generation_[i];  // a chain still being made is for the texture just deleted
  if (chains_[i] == Chain::Ready) chains_[i] = Chain::None;
}

Textures::Size Textures::heldSize(int index) const {
  if (index >= 0 && size_t(index) < held_.size() && held_[size_t(index)].width > 0)
    return held_[size_t(index)];
  const auto& pages = pictureCatalogue().pages();
  if (index < 0 || size_t(index) >= pages.size()) return {1, 1};
  // Not uploaded yet: what decodeInto will make of the page's file.
  Size s{pages[size_t(index)].width, pages[size_t(index)].height};
  for (int i = 0; i < skip_ && (s.width > 1 || s.height > 1); ++i)
    s = {std::max(1, s.width / 2), std::max(1, s.height / 2)};
  return s;
}

// Chains are made one at a time, so a scene that is already drawing holds no more than one
// extra copy of a page at once.
constexpr size_t kChainsInFlight = 1;

void Textures::wantChain(int index) {
  if (index < 0 || size_t(index) >= chains_.size() || !pages_[size_t(index)] ||
      chains_[size_t(index)] != Chain::None)
    return;
  chains_[size_t(index)] = Chain::Building;
  if (chainJobs_.size() < kChainsInFlight)
    startChain(index);
  else
    chainQueue_.push_back(index);
}

bool Textures::hasChain(int index) const {
  return index >= 0 && size_t(index) < chains_.size() && chains_[size_t(index)] == Chain::Ready;
}

int Textures::chainCount() const {
  return int(
      std::count_if(chains_.begin(), chains_.end(), [](Chain c) { return c != Chain::None; }));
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

void Textures::startChain(int index) {
  auto job = std::make_unique<ChainJob>();
  job->index = index;
  job->skip = skip_;
  job->generation = generation_[size_t(index)];
#if !defined(__EMSCRIPTEN__) && !defined(__ANDROID__)
  // A copy of the texture is a memcpy for a software rasteriser, and much smaller than decoding
  // the page's file again (its inflate buffer and the full-size image); GLES has no way to
  // read a texture back, so there the file is decoded again.
  const Size s = held_[size_t(index)];
  job->held = assets::Image{s.width, s.height, {}};
  job->held->rgba.resize(size_t(s.width) * size_t(s.height) * 4);
  glBindTexture(GL_TEXTURE_2D, pages_[size_t(index)]);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, job->held->rgba.data());
  checkError("atlas page read back");
#endif
  ChainJob* j = job.get();
  chainJobs_.emplace_back(std::move(job), std::async(kDecodeLaunch, [j] {
                            DecodedPage page{j->index, j->skip, std::move(j->held), {}};
                            buildChain(page, j->levels);
                            j->error = page.error;
                          }));
}

void Textures::uploadReadyChains() {
  for (auto it = chainJobs_.begin(); it != chainJobs_.end();) {
    // A deferred job (no threads) runs here, when first waited for.
    if (it->second.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) {
      ++it;
      continue;
    }
    it->second.wait();
    ChainJob& job = *it->first;
    const size_t i = size_t(job.index);
    const bool current =
        pages_[i] && job.generation == generation_[i] && job.skip == skip_ && job.error.empty();
    if (current) {
      glBindTexture(GL_TEXTURE_2D, pages_[i]);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      for (size_t level = 0; level < job.levels.size(); ++level) {
        const assets::Image& m = job.levels[level];
        glTexImage2D(GL_TEXTURE_2D, GLint(level + 1), GL_RGBA8, m.width, m.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, m.rgba.data());
      }
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, GLint(job.levels.size()));
      checkError("mipmap chain upload");
    } else if (!job.error.empty()) {
      // The page itself is still drawn, from its held level.
      log("Could not make the mipmap levels of " + pictureCatalogue().pagePath(job.index).string() +
          ": " + job.error);
    }
    // A failed page is not asked again (its pictures stay sharp-edged when shrunk); a stale
    // one may be asked again by its new texture.
    chains_[i] = current ? Chain::Ready : job.error.empty() ? Chain::None : Chain::Building;
    it = chainJobs_.erase(it);
    trimHeap();
  }
  while (!chainQueue_.empty() && chainJobs_.size() < kChainsInFlight) {
    const int index = chainQueue_.front();
    chainQueue_.pop_front();
    if (pages_[size_t(index)])
      startChain(index);
    else
      chains_[size_t(index)] = Chain::None;
  }
}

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
    deletePage(i);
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
