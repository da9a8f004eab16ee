// The window's remembered place: a small text file in the data dir beside the stored settings
// (not in them: it belongs to this machine's screens, not to the player's progress), read at
// start-up and rewritten through a temporary file and a rename when the window closes, so a
// crash mid-write leaves the old file whole.
//
//   # Where the Playbox window was when it last closed
//   x 120
//   y 80
//   width 540
//   height 960
//   fullscreen 0
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine/platform/sdl/window.h"

namespace playbox {

std::filesystem::path windowPlaceFile(const std::filesystem::path& dataDir);
/// The place a window.txt text holds; nullopt, with the reason in `why`, when it holds none.
std::optional<engine::platform::WindowPlace> parseWindowPlace(const std::string& text,
                                                              std::string& why);
/// The text saveWindowPlace writes.
std::string windowPlaceText(const engine::platform::WindowPlace& place);
/// Nullopt when there is no file; also, with one log line, when it cannot be read as a place
/// (a link, a pipe or anything but a small regular file is not read at all).
std::optional<engine::platform::WindowPlace> loadWindowPlace(const std::filesystem::path& file);
/// False, with one log line, when it could not be written (the old file, if any, stays).
bool saveWindowPlace(const std::filesystem::path& file, const engine::platform::WindowPlace& place);

}  // namespace playbox
