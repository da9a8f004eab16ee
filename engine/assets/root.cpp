#include "engine/assets/root.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <system_error>

#include "engine/core/log.h"

namespace engine::assets {
namespace fs = std::filesystem;
namespace {

std::optional<fs::path>& overridden() {
  static std::optional<fs::path> path;
  return path;
}

// A build tree also has a CMake binary dir called "assets": only asset content counts.
bool looksLikeAssets(const fs::path& dir) {
  std::error_code ec;
  for (const char* sub : {"atlases", "sounds", "data"})
    if (fs::is_directory(dir / sub, ec)) return true;
  return false;
}

fs::path searchNextToExe() {
  std::error_code ec;
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  const fs::path dir = ec ? fs::current_path(ec) : exe.parent_path();
  if (fs::path found = findRootFrom(dir); !found.empty()) return found;
#ifdef PLAYBOX_BUILD_ASSETS
  // Programs of the build tree that sit elsewhere (tests, benchmarks) use its assets.
  if (looksLikeAssets(PLAYBOX_BUILD_ASSETS)) return fs::path(PLAYBOX_BUILD_ASSETS);
#endif
  log("Asset folder not found next to " + dir.string() + "; set PLAYBOX_ASSETS");
  return (dir / ".." / "assets").lexically_normal();
}

}  // namespace

fs::path findRootFrom(const fs::path& exeDir) {
  for (const fs::path& c : {exeDir / ".." / "assets", exeDir / "assets",
                            exeDir / ".." / "share" / "playbox" / "assets"})
    if (looksLikeAssets(c)) return c.lexically_normal();
  return {};
}

fs::path root() {
  if (overridden()) return *overridden();
  if (const char* env = std::getenv("PLAYBOX_ASSETS"); env && *env) return fs::path(env);
  // The executable does not move while it runs: search once.
  static const fs::path found = searchNextToExe();
  return found;
}

void setRoot(const fs::path& path) {
  if (path.empty())
    overridden().reset();
  else
    overridden() = path;
}

fs::path path(std::string_view relative) {
  return root() / fs::path(relative);
}

}  // namespace engine::assets
