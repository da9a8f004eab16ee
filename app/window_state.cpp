/*
 * Converts the window's place to "key number" lines and back, and moves that text to and from
 * disk. Loading passes one reason string through the file read and then the parser, and whatever
 * ends up in it is logged. Saving formats the place and hands the text to a replacing write.
 * Callers get an empty optional or false on failure.
 */
#include "app/window_state.h"

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace playbox {

namespace fs = std::filesystem;

namespace {
// Far beyond any desktop, yet well inside an int when added together.
constexpr long kLargest = 1 << 20;
// A place is five short lines; anything much larger is not one.
constexpr size_t kMaxFileBytes = 4096;
}  // namespace

fs::path windowPlaceFile(const fs::path& dataDir) {
  return dataDir / "window.txt";
}

std::optional<engine::platform::WindowPlace> parseWindowPlace(const std::string& text,
                                                              std::string& why) {
  auto refuse = [&](const std::string& reason) {
    why = reason;
    return std::nullopt;
  };
  std::istringstream in(text);
  std::map<std::string, long> values;
  std::string line;
  while (std::getline(in, line)) {
    // A '#' also ends a line partway, so "x 120 # left" reads as "x 120".
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string key, value, extra;
    if (!(words >> key)) continue;
    if (!(words >> value) || (words >> extra)) return refuse("bad line '" + line + "'");
    try {
      size_t used = 0;
      const long v = std::stol(value, &used);
      // stol stops at the first character it cannot use: "12px" gives 12 with used 2 of 4, so it
      // is refused. The throw shares the catch below with stol's own errors for non-numbers and
      // overflow.
      if (used != value.size() || v < -kLargest || v > kLargest) throw std::out_of_range(value);
      // A repeated key keeps its last value, and unknown keys are accepted but unused.
      values[key] = v;
    } catch (...) {
      return refuse("bad number '" + value + "'");
    }
  }
  // Only fullscreen may be missing, which counts as 0.
  for (const char* key : {"x", "y", "width", "height"})
    if (!values.count(key)) return refuse(std::string("no ") + key);
  engine::platform::WindowPlace p;
  p.rect = {int(values["x"]), int(values["y"]), int(values["width"]), int(values["height"])};
  p.fullscreen = values.count("fullscreen") && values["fullscreen"] != 0;
  // x and y may be negative; only the size must be positive.
  if (p.rect.width <= 0 || p.rect.height <= 0) return refuse("an empty window");
  return p;
}

std::string windowPlaceText(const engine::platform::WindowPlace& place) {
  const engine::platform::WindowRect& r = place.rect;
  // Four ints of at most 11 characters plus the fixed words come to about 130 bytes, so nothing is
  // cut.
  char text[256];
  std::snprintf(text, sizeof text,
                "# Where the Playbox window was when it last closed\n"
                "x %d\ny %d\nwidth %d\nheight %d\nfullscreen %d\n",
                r.x, r.y, r.width, r.height, place.fullscreen ? 1 : 0);
  return text;
}

std::optional<engine::platform::WindowPlace> loadWindowPlace(const fs::path& file) {
  std::string why;
  std::optional<std::string> text = engine::files::readRegular(file, kMaxFileBytes, &why);
  std::optional<engine::platform::WindowPlace> place;
  if (text) place = parseWindowPlace(*text, why);
  // An empty reason means there is nothing to report, as with a missing file.
  if (!place && !why.empty())
    engine::log("The window place in " + file.string() + " is ignored: " + why);
  return place;
}

bool saveWindowPlace(const fs::path& file, const engine::platform::WindowPlace& place) {
  auto fail = [&](const std::string& why) {
    engine::log("The window place could not be kept in " + file.string() + ": " + why);
    return false;
  };
  std::error_code ec;
  // A bare file name has no parent to create, and a folder that already exists is no error.
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
  if (ec) return fail(ec.message());
  std::string why;
  if (!engine::files::writeReplacing(file, windowPlaceText(place), &why)) return fail(why);
  return true;
}

}  // namespace playbox
