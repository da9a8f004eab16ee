// What the desktop host has been told, kept across runs as a phone's host keeps it: whether the
// player rated the game (the rating prompt is then no longer offered) and the packs bought.
//
// File <data dir>/desktop_host.json, beside (not inside) the game's settings.sqlite3, since it
// belongs to the host, not to the game:
//   {"rated": true, "bought": [1, 3], "undelivered": [3]}
// ("bought": the order numbers of the confirmed payments, oldest first; "undelivered": those
// confirmed whose answer the game had not yet taken, answered to the game's restore check as a
// phone's store answers for a purchase not yet consumed). Written whole to a new file renamed
// over the old one, so a kill never leaves half a file; only a regular file of at most 64 KB is
// read, never through a link; a file that cannot be read is ignored with one log line.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine::host {

struct HostMemory {
  bool rated = false;
  std::vector<int> bought;
  std::vector<int> undelivered;

  /// The file beside the process's store; empty while the store lives in memory only.
  static std::filesystem::path defaultFile();
  /// What a memory file's text holds; nullopt when it is not one.
  static std::optional<HostMemory> parse(std::string_view text);
  /// The text save writes.
  std::string text() const;
  /// What `file` holds (nothing remembered when it is missing, empty or unreadable).
  static HostMemory load(const std::filesystem::path& file);
  /// Writes the memory to `file` through a temporary file and a rename. False (one log line)
  /// when it cannot be written; an empty path writes nothing and returns true.
  bool save(const std::filesystem::path& file) const;
};

}  // namespace engine::host
