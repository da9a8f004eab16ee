#include "app/settings_command.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "kit/game.h"

namespace playbox {
namespace {

// Keys and strings may hold any bytes; printed raw, a newline in a key would forge a line of
// the listing. Escaped as the log escapes them, but never cut.
std::string printable(const std::string& text) {
  return engine::logging::printable(text, std::string::npos);
}

std::string floatText(float v) {
  char buf[64];
  // Nine significant digits are enough to read the same float back: 0.1 is shown as 0.100000001.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}

std::string describe(const engine::Store& s, const std::string& key) {
  // The kind is used without a test, so the key must exist. The callers take it from the store's
  // own list or check hasKey first.
  switch (*s.kindOf(key)) {
    case engine::Store::Kind::Int:
      return "int " + std::to_string(s.getInt(key));
    case engine::Store::Kind::Float:
      return "float " + floatText(s.getFloat(key));
    case engine::Store::Kind::String:
      return "string " + printable(s.getString(key));
  }
  return "";
}

}  // namespace

namespace {

// The value of `set KEY KIND VALUE`, or nullopt with the reason in `err`.
std::optional<engine::Store::Value> parseValue(const std::string& kind, const std::string& value,
                                               std::ostream& err) {
  try {
    size_t used = 0;
    if (kind == "int") {
      int v = std::stoi(value, &used);
      if (used == value.size()) return v;
    } else if (kind == "float") {
      float v = std::stof(value, &used);
      if (used == value.size()) return v;
    } else if (kind == "string") {
      return value;
    } else {
      err << "kind must be int, float or string\n";
      return std::nullopt;
    }
  } catch (...) {
  }
  err << "'" << printable(value) << "' is not a valid " << kind << "\n";
  return std::nullopt;
}

}  // namespace

int runSettingsCommand(const std::filesystem::path& dataDir, const std::vector<std::string>& args,
                       std::ostream& out, std::ostream& err) {
  const char* usage =
      "usage: playbox settings [--data-dir DIR] list | get KEY | set KEY int|float|string VALUE | "
      "delete KEY | clear";
  const std::string verb = args.empty() ? "" : args[0];
  const bool reads = (verb == "list" && args.size() == 1) || (verb == "get" && args.size() == 2);
  const bool changes = (verb == "set" && args.size() == 4) ||
                       (verb == "delete" && args.size() == 2) ||
                       (verb == "clear" && args.size() == 1);
  if (!reads && !changes) {
    err << usage << "\n";
    return 2;
  }
  // Checked before anything is made or locked.
  std::optional<engine::Store::Value> value;
  if (verb == "set" && !(value = parseValue(args[2], args[3], err))) return 2;
  // A running game keeps its own copy of the settings and would write it back over a change,
  // so a change waits for no game and holds the folder while it runs; reading changes no file.
  DataDirLock lock;
  if (changes && !lock.lock(dataDir, /*exclusive=*/true)) {
    err << "the game is running with " << printable(dataDir.string())
        << "; close it first, or it would overwrite the change\n";
    return 1;
  }
  auto store = changes ? engine::Store::open(dataDir) : engine::Store::openForReading(dataDir);
  if (verb == "list") {
    // A known key is led by its owner and a tab (a tab in a key prints escaped, so the owner
    // cannot be forged); any other key is listed alone.
    const std::vector<engine::StoredTable> tables = kit::storedTables();
    for (const std::string& key : store->keys()) {
      const std::string owner = engine::ownerOf(tables, key);
      if (!owner.empty()) out << owner << "\t";
      out << printable(key) << " " << describe(*store, key) << "\n";
    }
    return 0;
  }
  if ((verb == "get" || verb == "delete") && !store->hasKey(args[1])) {
    err << "no key " << printable(args[1]) << "\n";
    return 1;
  }
  if (verb == "get") {
    out << describe(*store, args[1]) << "\n";
    return 0;
  }
  if (verb == "delete") return store->deleteKey(args[1]) ? 0 : 1;
  if (verb == "clear") return store->deleteAll() ? 0 : 1;
  const std::string& key = args[1];
  bool written = false;
  if (const int* i = std::get_if<int>(&*value))
    written = store->setInt(key, *i);
  else if (const float* f = std::get_if<float>(&*value))
    written = store->setFloat(key, *f);
  else
    written = store->setString(key, std::get<std::string>(*value));
  if (!written || !store->persistent()) {
    err << "could not write " << printable(store->path().string()) << "\n";
    return 1;
  }
  return 0;
}

namespace {
// Two digits a byte, so "ab" becomes 6162 and no space or newline in the data can break up the
// trace line. Empty text becomes "-", which keeps the number of fields the same.
std::string hex(const std::string& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out.empty() ? "-" : out;
}
}  // namespace

// Prints one line per call with state, key, kind and value: key "a" set to 5 gives "write begin 61
// int 35", then "write done 61 int 35" once committed. A null value prints as "none -".
void printWriteTrace(const std::string& key, const engine::Store::Value* value, bool committed) {
  std::string line = std::string("write ") + (committed ? "done " : "begin ") + hex(key) + " ";
  if (!value) {
    line += "none -";
  } else if (const int* i = std::get_if<int>(value)) {
    line += "int " + hex(std::to_string(*i));
  } else if (const float* f = std::get_if<float>(value)) {
    line += "float " + hex(floatText(*f));
  } else {
    line += "string " + hex(std::get<std::string>(*value));
  }
  line += "\n";
  // Uses write directly, so no line is left in a program buffer if the process dies. A call may
  // take just part of the line, so the loop goes on from there; it retries after a signal and
  // gives up on other errors.
  for (size_t done = 0; done < line.size();) {
    ssize_t n = ::write(STDOUT_FILENO, line.data() + done, line.size() - done);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    done += size_t(n);
  }
}

DataDirLock::~DataDirLock() {
  // Closing the descriptor releases the lock, so it is held exactly as long as this object keeps
  // the folder open.
  if (fd_ >= 0) close(fd_);
}

bool DataDirLock::lock(const std::filesystem::path& dataDir, bool exclusive) {
  std::error_code ec;
  if (!dataDir.empty()) std::filesystem::create_directories(dataDir, ec);
  if (fd_ < 0) fd_ = open(dataDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) return true;  // nothing to guard: the store is in memory for this run
  // A settings command holds the folder for a moment only: wait that long, never longer.
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  for (;;) {
    if (flock(fd_, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return true;
    if (errno != EINTR && errno != EWOULDBLOCK) return false;
    if (errno == EWOULDBLOCK && std::chrono::steady_clock::now() >= giveUp) return false;
    if (errno == EWOULDBLOCK) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace playbox
