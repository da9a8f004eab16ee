// Where the built assets live at run time.
#pragma once

#include <filesystem>
#include <string_view>

namespace engine::assets {

/// The asset folder: the setRoot() override, else $PLAYBOX_ASSETS when set, else
/// findRootFrom(<dir of /proc/self/exe>).
std::filesystem::path root();
/// Uses `path` as the asset folder from now on; an empty path returns to the search.
void setRoot(const std::filesystem::path& path);
/// root() / relative, e.g. path("sounds/engine/click.wav").
std::filesystem::path path(std::string_view relative);

/// The first of <exeDir>/../assets, <exeDir>/assets, <exeDir>/../share/playbox/assets
/// that holds atlases/, sounds/ or data/; empty when none does.
std::filesystem::path findRootFrom(const std::filesystem::path& exeDir);

}  // namespace engine::assets
