// engine::picture(): the atlas catalogue turned into pictures with texture coordinates.
#include "engine/render/picture.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string>

#include "engine/render/catalogue.h"

namespace engine {
namespace {

struct Catalogue {
  assets::AtlasSet atlases;
  std::deque<Picture> pictures;  // a deque: the pointers handed out stay valid
  std::map<std::string, const Picture*, std::less<>> byName;
  std::vector<uint64_t> lastAsked;  // per page
  uint64_t lookups = 0;
};

}  // namespace

Picture render::pictureFromAtlas(const assets::Picture& p, const assets::AtlasPage& page) {
  Picture out;
  out.name = p.name;
  out.page = p.page;
  // Pages hold rows top first, so v grows downwards: v0 is the picture's top edge.
  out.u0 = float(p.x) / float(page.width);
  out.v0 = float(p.y) / float(page.height);
  out.u1 = float(p.x + p.w) / float(page.width);
  out.v1 = float(p.y + p.h) / float(page.height);
  out.width = p.sourceW > 0 ? p.sourceW : p.w;
  out.height = p.sourceH > 0 ? p.sourceH : p.h;
  // Trimmed only when the picture is drawn at its packed size (then a page texel is a picture
  // pixel). Content rows count from the top, the fractions from the bottom.
  if (p.sourceW == p.w && p.sourceH == p.h) {
    if (p.contentW <= 0 || p.contentH <= 0) {
      out.trimLo = out.trimHi = {0, 0};
    } else {
      const int x0 = std::max(0, p.contentX - kTrimMargin);
      const int x1 = std::min(p.w, p.contentX + p.contentW + kTrimMargin);
      const int top = std::max(0, p.contentY - kTrimMargin);
      const int bottom = std::min(p.h, p.contentY + p.contentH + kTrimMargin);
      out.trimLo = {float(x0) / float(p.w), float(p.h - bottom) / float(p.h)};
      out.trimHi = {float(x1) / float(p.w), float(p.h - top) / float(p.h)};
    }
  }
  return out;
}

namespace {

Catalogue& catalogue() {
  static Catalogue c;
  static bool loaded = false;
  if (!loaded) {
    loaded = true;
    c.atlases.load();
    c.lastAsked.assign(c.atlases.pages().size(), 0);
    for (const assets::Picture* p : c.atlases.pictures()) {
      c.pictures.push_back(render::pictureFromAtlas(*p, c.atlases.pages()[size_t(p->page)]));
      c.byName.emplace(p->name, &c.pictures.back());
    }
  }
  return c;
}

}  // namespace

namespace render {
const assets::AtlasSet& pictureCatalogue() {
  return catalogue().atlases;
}

const std::vector<uint64_t>& pagesLastAsked() {
  return catalogue().lastAsked;
}

uint64_t lastLookup() {
  return catalogue().lookups;
}
}  // namespace render

const Picture* picture(std::string_view name) {
  Catalogue& c = catalogue();
  if (auto it = c.byName.find(name); it != c.byName.end()) {
    const int page = it->second->page;
    if (page >= 0) c.lastAsked[size_t(page)] = ++c.lookups;
    return it->second;
  }
  c.atlases.find(name);  // logs a missing name, once
  return nullptr;
}

const Picture* whitePicture() {
  static const Picture white = [] {
    Picture p;
    p.name = "white";
    return p;
  }();
  return &white;
}

}  // namespace engine
