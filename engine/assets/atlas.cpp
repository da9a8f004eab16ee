/*
 * Builds the picture catalogue from the JSON files of an atlas folder and answers lookups by name.
 * Loading clears the old catalogue, then reads the files in sorted order; each is parsed and
 * checked in local lists and added only when all of it is valid. Names map to indexes into the
 * picture list, which stay correct while that list grows. The pointers handed out refer into the
 * list itself, so they are good only until the next load.
 */
#include "engine/assets/atlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "engine/assets/root.h"
#include "engine/core/log.h"

namespace engine::assets {
namespace fs = std::filesystem;

bool AtlasSet::load() {
  return load(root() / "atlases");
}

bool AtlasSet::load(const fs::path& dir) {
  // Cleared before the folder is read, so a failed read leaves an empty catalogue rather than the
  // previous one.
  pictures_.clear();
  pages_.clear();
  byName_.clear();
  reportedMissing_.clear();
  std::error_code ec;
  std::vector<fs::path> files;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".json") files.push_back(it->path());
  // Also catches an error partway through the listing, in which case none of the files found so
  // far are loaded.
  if (ec) {
    log("Could not read the atlas folder " + dir.string() + ": " + ec.message());
    return false;
  }
  // Sorted, so which of two duplicates wins does not depend on the file system.
  std::sort(files.begin(), files.end());
  bool ok = true;
  // The call stands left of && so that it still runs after an earlier file has failed.
  for (const fs::path& file : files) ok = loadFile(file) && ok;
  return ok;
}

bool AtlasSet::loadFile(const fs::path& file) {
  // Filled locally so that an exception halfway through leaves the catalogue as it was.
  std::vector<AtlasPage> pages;
  std::vector<Picture> pictures;
  const std::string atlas = file.stem().string();
  try {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open it");
    const nlohmann::json doc = nlohmann::json::parse(in);
    const int firstPage = static_cast<int>(pages_.size());
    for (const auto& p : doc.at("pages")) {
      AtlasPage page{atlas, file.parent_path() / p.at("file").get<std::string>(),
                     p.at("width").get<int>(), p.at("height").get<int>()};
      if (page.width <= 0 || page.height <= 0) throw std::runtime_error("a page has no size");
      page.premultiplied = p.value("premultiplied", false);
      if (const auto half = p.find("half"); half != p.end()) {
        page.half = {file.parent_path() / half->at("file").get<std::string>(),
                     half->at("width").get<int>(), half->at("height").get<int>(),
                     half->value("premultiplied", false)};
        // Texture coordinates are shared by both levels, so the half must be the page halved.
        if (page.half.width != std::max(1, page.width / 2) ||
            page.half.height != std::max(1, page.height / 2)) {
          log("Atlas " + file.string() + ": the half-size level " + page.half.file.string() +
              " is not half the page's size; using the full page");
          // An empty file path is what marks a page as having no half level. Sizes round down: a
          // 1025 pixel side needs a half of 512, and a 1 pixel side needs 1.
          page.half = {};
        }
      }
      pages.push_back(std::move(page));
    }
    for (const auto& p : doc.at("pictures")) {
      Picture pic;
      pic.name = p.at("name").get<std::string>();
      pic.atlas = atlas;
      const int page = p.at("page").get<int>();
      pic.x = p.at("x").get<int>();
      pic.y = p.at("y").get<int>();
      pic.w = p.at("w").get<int>();
      pic.h = p.at("h").get<int>();
      // Without a source size the picture counts as untrimmed, and its packed size is used.
      pic.sourceW = p.value("sourceW", pic.w);
      pic.sourceH = p.value("sourceH", pic.h);
      pic.contentW = pic.w;
      pic.contentH = pic.h;
      if (const auto content = p.find("content"); content != p.end()) {
        pic.contentX = content->at("x").get<int>();
        pic.contentY = content->at("y").get<int>();
        pic.contentW = content->at("w").get<int>();
        pic.contentH = content->at("h").get<int>();
        // Content is measured from the picture's own corner, not the page's. Zero width or height
        // is accepted, since a fully transparent picture has no content.
        if (pic.contentX < 0 || pic.contentY < 0 || pic.contentW < 0 || pic.contentH < 0 ||
            pic.contentX + pic.contentW > pic.w || pic.contentY + pic.contentH > pic.h)
          throw std::runtime_error("picture " + pic.name + " has content outside itself");
      }
      // Has to come before the page is used as an index just below.
      if (page < 0 || page >= static_cast<int>(pages.size()))
        throw std::runtime_error("picture " + pic.name + " is on a page that does not exist");
      const AtlasPage& on = pages[page];
      // Touching the edge is allowed: on a page 256 wide, x 200 with w 56 fits and w 57 does not.
      if (pic.x < 0 || pic.y < 0 || pic.w <= 0 || pic.h <= 0 || pic.x + pic.w > on.width ||
          pic.y + pic.h > on.height)
        throw std::runtime_error("picture " + pic.name + " lies outside its page");
      // Files number their pages from 0, so the pages already loaded are added: with 3 present,
      // page 1 becomes 4.
      pic.page = firstPage + page;
      pictures.push_back(std::move(pic));
    }
  } catch (const std::exception& e) {
    // Malformed JSON, absent required fields, wrong types and the checks above all end here, so
    // one bad entry rejects the whole file.
    log("Could not load atlas " + file.string() + ": " + e.what());
    return false;
  }

  // All pages go in, even if every picture turns out to be a duplicate, because the page numbers
  // were worked out from the full list.
  pages_.insert(pages_.end(), pages.begin(), pages.end());
  for (Picture& pic : pictures) {
    if (auto it = byName_.find(pic.name); it != byName_.end()) {
      log("Picture " + pic.name + " is in atlases " + pictures_[it->second].atlas + " and " +
          atlas + "; using the one in " + pictures_[it->second].atlas);
      // The first picture loaded under a name wins, and a duplicate does not make the load count
      // as failed.
      continue;
    }
    // The current size is the index the picture is about to get, so this must come before the
    // push, and before the move empties its name.
    byName_.emplace(pic.name, pictures_.size());
    pictures_.push_back(std::move(pic));
  }
  return true;
}

// Names already reported are remembered until the next load, which clears them so that a name
// still missing is logged again.
const Picture* AtlasSet::find(std::string_view name) const {
  if (auto it = byName_.find(name); it != byName_.end()) return &pictures_[it->second];
  // Once per name: a draw call asks every frame.
  if (reportedMissing_.emplace(name).second)
    log("No picture named " + std::string(name) + " in the atlases");
  return nullptr;
}

fs::path AtlasSet::pagePath(int page) const {
  if (page < 0 || page >= static_cast<int>(pages_.size())) return {};
  return pages_[page].file;
}

std::vector<const Picture*> AtlasSet::pictures() const {
  std::vector<const Picture*> out;
  out.reserve(byName_.size());
  // The map iterates in key order, which gives the sorting by name.
  for (const auto& [name, index] : byName_) out.push_back(&pictures_[index]);
  return out;
}

}  // namespace engine::assets
