// Files the program reads and writes beside its stored settings (the window's place, the
// desktop host's memory, pictures, logs): read only when they are regular files of a bounded
// size, never through a link and never waiting on a pipe or device; written to a new file of a
// random name, created exclusively (never an existing file or a planted link), then renamed
// over the old name, so a kill leaves the old file whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine::files {

/// Whether a link at the file's own name is followed: never for the files the program keeps,
/// but a file the player names on the command line may well be reached through one.
enum class Links { Refuse, Follow };

/// The whole of `path` when it is a regular file of at most `maxBytes`. Nullopt when it is
/// missing (`why` left empty) or refused (a link, a folder, a pipe, a device, too large,
/// unreadable: `why` says which).
std::optional<std::string> readRegular(const std::filesystem::path& path, size_t maxBytes,
                                       std::string* why = nullptr, Links links = Links::Refuse);

/// A file written under a fresh name beside `target` and renamed over it by commit(); dropped
/// (the new file removed, the old one untouched) when destroyed uncommitted.
class NewFile {
 public:
  NewFile() = default;
  ~NewFile();
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  /// Creates the new file (mode 0644) in `target`'s folder. False, with `why`, when it cannot.
  bool open(const std::filesystem::path& target, std::string* why = nullptr);
  bool isOpen() const { return fd_ >= 0; }
  /// All of `bytes`, or false (and every later write and the commit fail too).
  bool write(std::string_view bytes);
  /// Syncs, closes and renames the new file over the target. False, with `why`, when any step
  /// or an earlier write failed; the target is then as it was.
  bool commit(std::string* why = nullptr);
  /// Removes the new file; the target stays as it was.
  void discard();

 private:
  int fd_ = -1;
  bool failed_ = false;
  std::string error_;
  std::filesystem::path target_, temporary_;
};

/// `bytes` as the whole of `target`, through a NewFile. False, with `why`, when it failed.
bool writeReplacing(const std::filesystem::path& target, std::string_view bytes,
                    std::string* why = nullptr);

}  // namespace engine::files
