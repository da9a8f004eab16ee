#include "engine/store/store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <set>
#include <system_error>

#include "engine/core/log.h"

namespace engine {
namespace {

constexpr const char* kFileName = "settings.sqlite3";

constexpr const char* kCreateTable =
    "CREATE TABLE settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN "
    "('int','float','string')), value NOT NULL)";

const char* kindName(const Store::Value& v) {
  switch (v.index()) {
    case 0:
      return "int";
    case 1:
      return "float";
    default:
      return "string";
  }
}

// Bitwise for floats so that 0.0 and -0.0 (and NaN payloads) count as different values.
bool sameValue(const Store::Value& a, const Store::Value& b) {
  if (a.index() != b.index()) return false;
  if (const float* f = std::get_if<float>(&a))
    return std::bit_cast<uint32_t>(*f) == std::bit_cast<uint32_t>(std::get<float>(b));
  return a == b;
}

bool isNaN(const Store::Value& v) {
  const float* f = std::get_if<float>(&v);
  return f && std::isnan(*f);
}

// Why an open attempt did not give a usable file.
enum class OpenFault {
  None,
  Corrupt,      // not a database, damaged, or some other program's layout: move it aside
  Unavailable,  // cannot be read or written here: run in memory, leave the file alone
  ReadOnly,     // readable but not writable: values loaded, changes stay in memory
};

struct Statement {
  sqlite3_stmt* st = nullptr;
  ~Statement() { sqlite3_finalize(st); }
};

// Keys and strings may hold NULs, so the length is always given. The text outlives the step.
void bindText(sqlite3_stmt* st, int index, const std::string& text) {
  sqlite3_bind_text64(st, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
}

bool isCorruptCode(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string timeStamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// A free name for the moved-aside file; a counter keeps two moves in one second apart.
std::filesystem::path asideName(const std::filesystem::path& file) {
  std::string base = file.string() + ".corrupt-" + timeStamp();
  std::filesystem::path candidate = base;
  std::error_code ec;
  for (int n = 2; std::filesystem::exists(candidate, ec); ++n)
    candidate = base + "-" + std::to_string(n);
  return candidate;
}

}  // namespace

struct Store::Impl {
  std::filesystem::path file;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* removeOne = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  // True for a file store that fell back to memory: its sets do not reach the disk.
  bool fellBack = false;
  std::unordered_map<std::string, Value> values;

  // Changes not yet on disk because a write failed; retried after the next write that works.
  std::set<std::string> unsaved;
  bool clearUnsaved = false;
  bool failureLogged = false;
  bool nanLogged = false;

  ~Impl() { closeDb(); }

  void closeDb() {
    sqlite3_finalize(upsert);
    sqlite3_finalize(removeOne);
    sqlite3_finalize(removeAll);
    upsert = removeOne = removeAll = nullptr;
    if (db) sqlite3_close(db);
    db = nullptr;
  }

  std::string error() const { return db ? sqlite3_errmsg(db) : "out of memory"; }

  bool exec(const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
  }

  OpenFault failure(int rc, std::string& why) const {
    why = error();
    return isCorruptCode(rc) ? OpenFault::Corrupt : OpenFault::Unavailable;
  }

  // The table must be exactly ours: anything else belongs to another program or version.
  OpenFault checkSchema(std::string& why, bool& empty) {
    Statement tables;
    int rc = sqlite3_prepare_v2(db,
                                "SELECT name FROM sqlite_master WHERE type = 'table' AND name "
                                "NOT LIKE 'sqlite\\_%' ESCAPE '\\'",
                                -1, &tables.st, nullptr);
    std::vector<std::string> names;
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(tables.st)) == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(tables.st, 0)));
    if (rc != SQLITE_DONE) return failure(rc, why);
    empty = names.empty();
    if (empty) return OpenFault::None;
    if (names.size() != 1 || names[0] != "settings") {
      why = "holds other tables";
      return OpenFault::Corrupt;
    }
    Statement columns;
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('settings')", -1,
                            &columns.st, nullptr);
    std::vector<std::pair<std::string, int>> cols;
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(columns.st)) == SQLITE_ROW)
        cols.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(columns.st, 0)),
                          sqlite3_column_int(columns.st, 1));
    if (rc != SQLITE_DONE) return failure(rc, why);
    const std::vector<std::pair<std::string, int>> expected = {
        {"key", 1}, {"kind", 0}, {"value", 0}};
    if (cols != expected) {
      why = "its settings table has other columns";
      return OpenFault::Corrupt;
    }
    return OpenFault::None;
  }

  OpenFault load(std::string& why) {
    Statement rows;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &rows.st, nullptr);
    int skipped = 0;
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(rows.st)) == SQLITE_ROW) {
        const char* k = reinterpret_cast<const char*>(sqlite3_column_text(rows.st, 0));
        const char* kind = reinterpret_cast<const char*>(sqlite3_column_text(rows.st, 1));
        int type = sqlite3_column_type(rows.st, 2);
        if (!k || !kind || sqlite3_column_type(rows.st, 0) != SQLITE_TEXT) {
          ++skipped;
          continue;
        }
        std::string key(k, sqlite3_column_bytes(rows.st, 0));
        std::string_view kv(kind);
        if (kv == "int" && type == SQLITE_INTEGER) {
          sqlite3_int64 v = sqlite3_column_int64(rows.st, 2);
          if (v < INT_MIN || v > INT_MAX) {
            ++skipped;
            continue;
          }
          values.insert_or_assign(std::move(key), Value(static_cast<int>(v)));
        } else if (kv == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
          values.insert_or_assign(std::move(key),
                                  Value(static_cast<float>(sqlite3_column_double(rows.st, 2))));
        } else if (kv == "string" && type == SQLITE_TEXT) {
          const char* s = reinterpret_cast<const char*>(sqlite3_column_text(rows.st, 2));
          values.insert_or_assign(std::move(key),
                                  Value(std::string(s, sqlite3_column_bytes(rows.st, 2))));
        } else {
          ++skipped;
        }
      }
    if (rc != SQLITE_DONE) {
      values.clear();
      return failure(rc, why);
    }
    if (skipped > 0)
      log("Settings: ignored " + std::to_string(skipped) + " unreadable row(s) in " +
          file.string());
    return OpenFault::None;
  }

  OpenFault tryOpen(std::string& why) {
    values.clear();
    int rc =
        sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) return failure(rc, why);
    // Another process (the settings tool) may briefly hold the lock; do not stall a frame long.
    sqlite3_busy_timeout(db, 250);
    bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    // Only reads until the file is known to be ours, so a foreign file is moved aside untouched.
    bool empty = false;
    OpenFault fault = checkSchema(why, empty);
    if (fault != OpenFault::None) return fault;
    if (readOnly) {
      why = empty ? "read-only and empty" : "read-only";
      if (!empty && (fault = load(why)) != OpenFault::None) return fault;
      return OpenFault::ReadOnly;
    }
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"))
      return failure(sqlite3_errcode(db), why);
    if (empty && !exec(kCreateTable)) return failure(sqlite3_errcode(db), why);
    if (!empty && (fault = load(why)) != OpenFault::None) return fault;
    const char* upsertSql =
        "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    unsigned flags = SQLITE_PREPARE_PERSISTENT;
    if (sqlite3_prepare_v3(db, upsertSql, -1, flags, &upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, flags, &removeOne,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, "DELETE FROM settings", -1, flags, &removeAll, nullptr) != SQLITE_OK)
      return failure(sqlite3_errcode(db), why);
    return OpenFault::None;
  }

  // Moves the file and its journal out of the way so a fresh store can start in its place.
  bool moveAside(std::filesystem::path& aside, std::string& why) {
    aside = asideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec) {
      why = ec.message();
      return false;
    }
    // A leftover journal would otherwise be replayed into the fresh file.
    std::filesystem::path wal = file.string() + "-wal";
    if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, aside.string() + "-wal", ec);
    std::filesystem::remove(file.string() + "-shm", ec);
    std::filesystem::remove(file.string() + "-journal", ec);
    return true;
  }

  void open(const std::filesystem::path& dataDir) {
    file = dataDir / kFileName;
    std::error_code ec;
    if (!dataDir.empty()) std::filesystem::create_directories(dataDir, ec);
    if (ec) {
      fallBack("Settings: cannot create folder " + dataDir.string() + " (" + ec.message() +
               "); keeping settings in memory for this run");
      return;
    }
    std::string why;
    OpenFault fault = tryOpen(why);
    if (fault == OpenFault::None) return;
    if (fault == OpenFault::ReadOnly) {
      fallBack("Settings: " + file.string() + " is " + why + "; loaded " +
                   std::to_string(values.size()) +
                   " setting(s), changes are kept in memory for this run",
               /*keepValues=*/true);
      return;
    }
    if (fault == OpenFault::Unavailable) {
      fallBack("Settings: cannot use " + file.string() + " (" + why +
               "); keeping settings in memory for this run");
      return;
    }
    closeDb();
    std::filesystem::path aside;
    std::string moveWhy;
    if (!moveAside(aside, moveWhy)) {
      fallBack("Settings: " + file.string() + " is not a settings store (" + why +
               ") and could not be moved aside (" + moveWhy +
               "); keeping settings in memory for this run");
      return;
    }
    std::string freshWhy;
    if (tryOpen(freshWhy) != OpenFault::None) {
      fallBack("Settings: " + file.string() + " is not a settings store (" + why +
               "); moved it to " + aside.string() + " but could not start a fresh one (" +
               freshWhy + "); keeping settings in memory for this run");
      return;
    }
    log("Settings: " + file.string() + " is not a settings store (" + why + "); moved it to " +
        aside.string() + " and started a fresh one");
  }

  void fallBack(const std::string& line, bool keepValues = false) {
    closeDb();
    if (!keepValues) values.clear();
    fellBack = true;
    log(line);
  }

  // Writes the row of `key` as the map holds it now (absent or NaN: no row).
  bool persistKey(const std::string& key) {
    auto it = values.find(key);
    sqlite3_stmt* st;
    if (it == values.end() || isNaN(it->second)) {
      st = removeOne;
      bindText(st, 1, key);
    } else {
      st = upsert;
      const Value& v = it->second;
      bindText(st, 1, key);
      sqlite3_bind_text(st, 2, kindName(v), -1, SQLITE_STATIC);
      if (const int* i = std::get_if<int>(&v)) {
        sqlite3_bind_int64(st, 3, *i);
      } else if (const float* f = std::get_if<float>(&v)) {
        sqlite3_bind_double(st, 3, static_cast<double>(*f));
      } else {
        bindText(st, 3, std::get<std::string>(v));
      }
    }
    int rc = sqlite3_step(st);
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    return rc == SQLITE_DONE;
  }

  bool persistClear() {
    int rc = sqlite3_step(removeAll);
    sqlite3_reset(removeAll);
    return rc == SQLITE_DONE;
  }

  // Brings the disk up to date with changes whose write failed earlier.
  void retryUnsaved() {
    if (clearUnsaved) {
      if (!exec("BEGIN")) return;
      bool ok = persistClear();
      for (auto it = values.begin(); ok && it != values.end(); ++it) ok = persistKey(it->first);
      if (ok && exec("COMMIT")) {
        clearUnsaved = false;
        unsaved.clear();
      } else {
        exec("ROLLBACK");
      }
      return;
    }
    while (!unsaved.empty()) {
      if (!persistKey(*unsaved.begin())) return;
      unsaved.erase(unsaved.begin());
    }
  }

  // Records the outcome of a write; one log line per run of failures, not one per set.
  bool noteWrite(bool ok) {
    if (ok) {
      failureLogged = false;
      if (!unsaved.empty() || clearUnsaved) retryUnsaved();
      return true;
    }
    if (!failureLogged) {
      log("Settings: could not save to " + file.string() + " (" + error() +
          "); keeping changes in memory and trying again on the next change");
      failureLogged = true;
    }
    return false;
  }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

std::unique_ptr<Store> Store::open(const std::filesystem::path& dataDir) {
  auto impl = std::make_unique<Impl>();
  impl->open(dataDir);
  return std::unique_ptr<Store>(new Store(std::move(impl)));
}

std::unique_ptr<Store> Store::inMemory() {
  return std::unique_ptr<Store>(new Store(std::make_unique<Impl>()));
}

int Store::getInt(const std::string& key, int def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : def;
}

float Store::getFloat(const std::string& key, float def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : def;
}

std::string Store::getString(const std::string& key, const std::string& def) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return def;
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : def;
}

bool Store::hasKey(const std::string& key) const {
  return impl_->values.count(key) > 0;
}

std::optional<Store::Kind> Store::kindOf(const std::string& key) const {
  auto it = impl_->values.find(key);
  if (it == impl_->values.end()) return std::nullopt;
  return static_cast<Kind>(it->second.index());
}

bool Store::setInt(const std::string& key, int value) {
  return write(key, value);
}
bool Store::setFloat(const std::string& key, float value) {
  return write(key, value);
}
bool Store::setString(const std::string& key, const std::string& value) {
  return write(key, value);
}

int Store::addInt(const std::string& key, long long delta, int def) {
  long long sum = (long long)getInt(key, def) + delta;
  long long held = std::clamp<long long>(sum, INT_MIN, INT_MAX);
  if (held != sum)
    log("Settings: '" + key + "' held at " + std::to_string(held) + " instead of going past it");
  setInt(key, int(held));
  return int(held);
}

bool Store::write(const std::string& key, Value value) {
  Impl& s = *impl_;
  bool nan = isNaN(value);
  auto it = s.values.find(key);
  bool unchanged = it != s.values.end() && sameValue(it->second, value);
  if (it == s.values.end())
    s.values.emplace(key, std::move(value));
  else
    it->second = std::move(value);
  if (nan && !s.nanLogged) {
    // SQLite turns NaN into NULL, so such a value cannot be kept; it reads as unset next run.
    log("Settings: '" + key + "' was set to NaN, which cannot be saved; it is kept for this run");
    s.nanLogged = true;
  }
  if (!s.db) return !s.fellBack && !nan;
  // Setting what is already stored happens every frame in some games; skip the disk.
  if (unchanged && !s.clearUnsaved && !s.unsaved.count(key)) return !nan;
  bool ok = s.persistKey(key);
  if (!ok) s.unsaved.insert(key);
  return s.noteWrite(ok) && !nan;
}

bool Store::deleteKey(const std::string& key) {
  Impl& s = *impl_;
  s.values.erase(key);
  if (!s.db) return !s.fellBack;
  bool ok = s.persistKey(key);
  if (!ok) s.unsaved.insert(key);
  return s.noteWrite(ok);
}

bool Store::deleteAll() {
  Impl& s = *impl_;
  s.values.clear();
  if (!s.db) return !s.fellBack;
  bool ok = s.persistClear();
  if (ok) {
    s.unsaved.clear();
    s.clearUnsaved = false;
  } else {
    s.clearUnsaved = true;
  }
  return s.noteWrite(ok);
}

void Store::save() {
  Impl& s = *impl_;
  if (!s.db) return;
  if (!s.unsaved.empty() || s.clearUnsaved) s.retryUnsaved();
  sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

std::vector<std::string> Store::keys() const {
  std::vector<std::string> out;
  out.reserve(impl_->values.size());
  for (const auto& [k, v] : impl_->values) out.push_back(k);
  std::sort(out.begin(), out.end());
  return out;
}

bool Store::persistent() const {
  return impl_->db != nullptr;
}
const std::filesystem::path& Store::path() const {
  return impl_->file;
}

namespace {
std::unique_ptr<Store>& current() {
  static std::unique_ptr<Store> s;
  return s;
}
}  // namespace

Store& store() {
  auto& s = current();
  if (!s) s = Store::inMemory();
  return *s;
}

void setStore(std::unique_ptr<Store> s) {
  current() = std::move(s);
}

std::filesystem::path defaultDataDir() {
  // XDG says relative values are to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg && std::filesystem::path(xdg).is_absolute())
    return std::filesystem::path(xdg) / "playbox";
  std::filesystem::path home;
  if (const char* h = std::getenv("HOME"); h && *h) {
    home = h;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) {
    home = pw->pw_dir;
  } else {
    return std::filesystem::temp_directory_path() / "playbox";
  }
  return home / ".local" / "share" / "playbox";
}

}  // namespace engine
