// `playbox settings [--data-dir DIR] list | get KEY | set KEY int|float|string VALUE | delete KEY |
// clear`. Keys and strings are printed with control bytes and backslashes escaped (\n, \t,
// \xHH, \\). Changes are refused while a game runs with the same data folder; list and get
// change no file.
// list leads each key a game declares with that game ("shared" for the shared values) and a tab.
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/store/store.h"

namespace playbox {

/// An advisory lock on the data folder (made if missing): a running game holds it alone, so a
/// second game on the same folder and a settings change are refused while it runs; the settings
/// command takes it alone too before it changes anything. Released when destroyed.
class DataDirLock {
 public:
  DataDirLock() = default;
  ~DataDirLock();
  DataDirLock(const DataDirLock&) = delete;
  DataDirLock& operator=(const DataDirLock&) = delete;
  /// False when another process holds the folder in a way that excludes this one.
  bool lock(const std::filesystem::path& dataDir, bool exclusive);

 private:
  int fd_ = -1;
};

/// Writes one line to stdout, in a single write so that a kill never leaves half a line:
/// "write begin|done <key> <kind> <value>", key and value as hex bytes (kind "none" and no value
/// for a deleted key).
void printWriteTrace(const std::string& key, const engine::Store::Value* value, bool committed);

/// Runs one settings command on the store in `dataDir`; returns the process exit code.
int runSettingsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err);

}  // namespace playbox
