// The catalogue of packed pictures: every atlas the asset build wrote, looked up by name.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine::assets {

/// Where a picture sits, in pixels of its page.
struct Picture {
  std::string name;
  int page = 0;  // index into AtlasSet::pages(), counted across all atlases
  int x = 0, y = 0, w = 0, h = 0;
  int sourceW = 0, sourceH = 0;  // size of the picture as drawn
  /// Where its pixels with any alpha lie, in its own pixels (top row first); the whole picture
  /// when the atlas does not say, and 0 x 0 when it is fully transparent.
  int contentX = 0, contentY = 0, contentW = 0, contentH = 0;
  std::string atlas;
};

/// A page's half-size level, made at build time; no file when the atlas has none.
struct HalfPage {
  std::filesystem::path file;
  int width = 0, height = 0;
  bool premultiplied = false;
};

struct AtlasPage {
  std::string atlas;
  std::filesystem::path file;
  int width = 0, height = 0;
  bool premultiplied = false;  // colours already multiplied by alpha in the file
  HalfPage half;
};

class AtlasSet {
 public:
  /// Reads every *.json in `dir` (by default root()/atlases), replacing what was loaded.
  /// A broken atlas is skipped with a log line naming it; false when anything was skipped.
  bool load(const std::filesystem::path& dir);
  bool load();

  /// The picture called `name`, or nullptr; a missing name is logged once.
  const Picture* find(std::string_view name) const;
  bool contains(std::string_view name) const { return byName_.count(name) != 0; }

  const std::vector<AtlasPage>& pages() const { return pages_; }
  /// The image file of a page, or an empty path when there is no such page.
  std::filesystem::path pagePath(int page) const;
  /// Every picture, ordered by name.
  std::vector<const Picture*> pictures() const;

 private:
  bool loadFile(const std::filesystem::path& file);

  std::vector<Picture> pictures_;
  std::vector<AtlasPage> pages_;
  std::map<std::string, size_t, std::less<>> byName_;
  mutable std::set<std::string, std::less<>> reportedMissing_;
};

}  // namespace engine::assets
