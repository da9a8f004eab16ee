#include "engine/store/store.h"

#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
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
  Corrupt,      // not a database, or some other program's layout: move it aside untouched
  Damaged,      // our layout but failing its integrity check: move aside, go on with the rows read
  Unavailable,  // cannot be opened for writing here: try reading it, leave the file alone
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

// The store file and the journal files SQLite keeps beside it.
const char* const kCompanions[] = {"-wal", "-shm", "-journal"};

bool anyExists(const std::string& base) {
  std::error_code ec;
  if (std::filesystem::symlink_status(base, ec).type() != std::filesystem::file_type::not_found)
    return true;
  for (const char* c : kCompanions)
    if (std::filesystem::symlink_status(base + c, ec).type() !=
        std::filesystem::file_type::not_found)
      return true;
  return false;
}

// A free name for the moved-aside file; a counter keeps two moves in one second apart.
std::filesystem::path asideName(const std::filesystem::path& file) {
  std::string base = file.string() + ".corrupt-" + timeStamp();
  std::string candidate = base;
  for (int n = 2; anyExists(candidate); ++n) candidate = base + "-" + std::to_string(n);
  return candidate;
}

// Anything but a plain file at one of the store's names (a planted link, a folder, a device, a
// pipe) is never opened: a link would take our writes elsewhere, a device could be read forever.
std::string notPlainFile(const std::string& name) {
  std::error_code ec;
  auto type = std::filesystem::symlink_status(name, ec).type();
  if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::regular)
    return "";
  std::string base = std::filesystem::path(name).filename().string();
  if (type == std::filesystem::file_type::symlink) return base + " is a link";
  if (type == std::filesystem::file_type::directory) return base + " is a folder";
  return base + " is not a plain file";
}

// The first journal name beside the store that holds something other than a plain file.
std::string strayCompanion(const std::filesystem::path& file) {
  for (const char* c : kCompanions)
    if (!notPlainFile(file.string() + c).empty()) return file.string() + c;
  return "";
}

// SQL text for a name from the file, quoted so that it can only ever name something.
std::string quotedName(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    out += c;
    if (c == '"') out += '"';
  }
  return out + "\"";
}

// A file: URI for a path, every byte outside the unreserved set escaped.
std::string fileUri(const std::filesystem::path& file) {
  std::string out = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      out += char(c);
    } else {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", c);
      out += buf;
    }
  }
  return out;
}

// Writing past the file size limit (ulimit -f) would otherwise kill the process; ignored, the
// write fails with "file too large" and the store goes on in memory.
void ignoreFileSizeSignal() {
  struct sigaction old {};
  if (sigaction(SIGXFSZ, nullptr, &old) == 0 && old.sa_handler == SIG_DFL)
    std::signal(SIGXFSZ, SIG_IGN);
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

  // The open batch: its depth, whether every write in it worked so far, the keys it touched.
  int batchDepth = 0;
  bool batchOk = true;
  bool batchCleared = false;
  std::set<std::string> batchKeys;
  WriteTrace trace;

  ~Impl() { closeDb(); }

  void traceKey(const std::string& key, bool committed) {
    if (!trace) return;
    auto it = values.find(key);
    trace(key, it == values.end() ? nullptr : &it->second, committed);
  }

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

  // Exactly our table and its key index: a view, trigger, index or table of anyone else means
  // the file belongs to another program or version.
  // A trigger or an index that another program added to our table is not part of the data:
  // `extras` lists them (type, name) to be dropped, and the rows are kept.
  OpenFault checkSchema(std::string& why, bool& empty,
                        std::vector<std::pair<std::string, std::string>>* extras = nullptr) {
    Statement objects;
    int rc = sqlite3_prepare_v2(db, "SELECT type, name, tbl_name FROM sqlite_master", -1,
                                &objects.st, nullptr);
    bool haveTable = false;
    std::string stranger;
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(objects.st)) == SQLITE_ROW) {
        auto column = [&](int i) {
          const char* t = reinterpret_cast<const char*>(sqlite3_column_text(objects.st, i));
          return std::string(t ? t : "");
        };
        std::string type = column(0), name = column(1), table = column(2);
        if (type == "table" && name == "settings")
          haveTable = true;
        else if (type == "index" && name == "sqlite_autoindex_settings_1")
          continue;
        else if ((type == "trigger" || type == "index") && table == "settings" &&
                 name.rfind("sqlite_", 0) != 0) {
          if (extras) extras->emplace_back(type, name);
        } else if (stranger.empty()) {
          stranger = type + " '" + name + "'";
        }
      }
    if (rc != SQLITE_DONE) return failure(rc, why);
    empty = !haveTable && stranger.empty();
    if (empty) return OpenFault::None;
    if (!stranger.empty()) {
      why = "holds " + stranger;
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

  // The full check, not the quick one: the quick check does not compare the key index with the
  // rows, and a store this small is checked in a moment.
  bool intact(std::string& why) {
    Statement check;
    int rc = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &check.st, nullptr);
    if (rc != SQLITE_OK) {
      why = error();
      return false;
    }
    rc = sqlite3_step(check.st);
    const char* first =
        rc == SQLITE_ROW ? reinterpret_cast<const char*>(sqlite3_column_text(check.st, 0)) : "";
    std::string result = first ? first : "";
    if (rc == SQLITE_ROW && result == "ok") return true;
    why = rc == SQLITE_ROW ? result : error();
    return false;
  }

  // Takes the row at the statement's columns (key, kind, value) if it fits its kind.
  void takeRow(sqlite3_stmt* st, int& skipped, int& clamped) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const char* kind = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    int type = sqlite3_column_type(st, 2);
    if (!k || !kind || sqlite3_column_type(st, 0) != SQLITE_TEXT) {
      ++skipped;
      return;
    }
    std::string key(k, sqlite3_column_bytes(st, 0));
    std::string_view kv(kind);
    if (kv == "int" && type == SQLITE_INTEGER) {
      // Written by something else, or damaged: held at the int range, never wrapped.
      sqlite3_int64 v = sqlite3_column_int64(st, 2);
      sqlite3_int64 held = std::clamp<sqlite3_int64>(v, INT_MIN, INT_MAX);
      if (held != v) ++clamped;
      values.insert_or_assign(std::move(key), Value(static_cast<int>(held)));
    } else if (kv == "float" && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      double d = sqlite3_column_double(st, 2);
      double held = std::isfinite(d) ? std::clamp<double>(d, -FLT_MAX, FLT_MAX) : d;
      if (held != d) ++clamped;
      values.insert_or_assign(std::move(key), Value(static_cast<float>(held)));
    } else if (kv == "string" && type == SQLITE_TEXT) {
      const char* s = reinterpret_cast<const char*>(sqlite3_column_text(st, 2));
      values.insert_or_assign(std::move(key), Value(std::string(s, sqlite3_column_bytes(st, 2))));
    } else {
      ++skipped;
    }
  }

  void logRowFaults(int skipped, int clamped) {
    if (skipped > 0)
      log("Settings: ignored " + std::to_string(skipped) + " unreadable row(s) in " +
          file.string());
    if (clamped > 0)
      log("Settings: " + std::to_string(clamped) + " value(s) in " + file.string() +
          " were out of range and are read at the nearest limit");
  }

  // Reads every row that fits its kind.
  OpenFault load(std::string& why) {
    Statement rows;
    int rc = sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings", -1, &rows.st, nullptr);
    int skipped = 0, clamped = 0;
    if (rc == SQLITE_OK)
      while ((rc = sqlite3_step(rows.st)) == SQLITE_ROW) takeRow(rows.st, skipped, clamped);
    if (rc != SQLITE_DONE) {
      values.clear();
      return failure(rc, why);
    }
    logRowFaults(skipped, clamped);
    return OpenFault::None;
  }

  // The row numbers some part of a damaged file still shows (at most kMaxSeen), and the
  // largest of them or of max(rowid).
  static constexpr size_t kMaxSeen = 100000;
  std::set<sqlite3_int64> seenRowids(sqlite3_int64& high) {
    std::set<sqlite3_int64> seen;
    high = 0;
    for (const char* sql :
         {"SELECT max(rowid) FROM settings", "SELECT rowid FROM settings NOT INDEXED",
          "SELECT rowid FROM settings INDEXED BY sqlite_autoindex_settings_1"}) {
      Statement st;
      if (sqlite3_prepare_v2(db, sql, -1, &st.st, nullptr) != SQLITE_OK) continue;
      while (sqlite3_step(st.st) == SQLITE_ROW && seen.size() < kMaxSeen) {
        const sqlite3_int64 id = sqlite3_column_int64(st.st, 0);
        high = std::max(high, id);
        seen.insert(id);
      }
    }
    return seen;
  }

  // Rows of a damaged file, one row number at a time, so a damaged page loses only its rows.
  // Silent: the open that salvages says what it kept.
  void salvage() {
    values.clear();
    // Row numbers go up by one per new key, so a little past the highest seen finds the rest;
    // but a damaged page can show any number, and probing to it would stall the start, so
    // beyond the first kMaxProbe numbers only the rows some scan showed are read.
    constexpr sqlite3_int64 kMaxProbe = 20000;
    sqlite3_int64 high = 0;
    std::set<sqlite3_int64> ids = seenRowids(high);
    const sqlite3_int64 last = std::min<sqlite3_int64>(high + 1000, kMaxProbe);
    for (sqlite3_int64 id = 1; id <= last; ++id) ids.insert(id);
    Statement row;
    if (sqlite3_prepare_v2(db, "SELECT key, kind, value FROM settings WHERE rowid = ?1", -1,
                           &row.st, nullptr) != SQLITE_OK)
      return;
    int skipped = 0, clamped = 0;
    for (sqlite3_int64 id : ids) {
      sqlite3_bind_int64(row.st, 1, id);
      if (sqlite3_step(row.st) == SQLITE_ROW) takeRow(row.st, skipped, clamped);
      sqlite3_reset(row.st);
    }
  }

  OpenFault tryOpen(std::string& why) {
    values.clear();
    if (why = notPlainFile(file.string()); !why.empty()) return OpenFault::Corrupt;
    // A stray journal name is moved aside alone: the store beside it stays as it is.
    for (std::string stray; !(stray = strayCompanion(file)).empty();) {
      const std::string what = notPlainFile(stray);
      const std::filesystem::path aside = asideName(stray);
      std::error_code ec;
      std::filesystem::rename(stray, aside, ec);
      if (ec) {
        why = what + " and cannot be moved aside (" + ec.message() + ")";
        return OpenFault::Unavailable;
      }
      log("Settings: " + what + "; moved it aside as " + aside.filename().string() +
          " and kept the settings");
    }
    int rc =
        sqlite3_open_v2(file.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW, nullptr);
    if (rc != SQLITE_OK) return failure(rc, why);
    // Until the file is known to be ours and whole, closing must not copy a journal into it:
    // the journal beside it may belong to another file.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Another process (the settings tool) may briefly hold the lock; do not stall a frame long.
    sqlite3_busy_timeout(db, 250);
    bool readOnly = sqlite3_db_readonly(db, "main") == 1;
    bool empty = false;
    std::vector<std::pair<std::string, std::string>> extras;
    OpenFault fault = checkSchema(why, empty, &extras);
    if (fault != OpenFault::None) return fault;
    // Checked even with no table: pages with no schema over them are no empty store either.
    if (!intact(why)) {
      salvage();
      return OpenFault::Damaged;
    }
    if (readOnly) {
      why = empty ? "read-only and empty" : "read-only";
      if (!empty && (fault = load(why)) != OpenFault::None) return fault;
      return OpenFault::ReadOnly;
    }
    // Every row is read before anything is written: a file whose check passes but whose rows
    // do not read is moved aside exactly as it was (the journal mode below rewrites its header).
    if (!empty && (fault = load(why)) != OpenFault::None) return fault;
    if (!extras.empty()) {
      // Dropped before anything is written, so none of them ever fires on our writes.
      bool dropped = exec("BEGIN IMMEDIATE");
      for (const auto& [type, name] : extras)
        dropped =
            dropped && exec(("DROP " + std::string(type == "trigger" ? "TRIGGER " : "INDEX ") +
                             quotedName(name))
                                .c_str());
      if (!dropped || !exec("COMMIT")) {
        exec("ROLLBACK");
        why = "it holds a trigger or index that is not ours and cannot be dropped";
        return OpenFault::Unavailable;
      }
      for (const auto& [type, name] : extras)
        log("Settings: dropped the " + type + " '" + name + "' that another program added to " +
            file.string() + "; the settings are kept");
    }
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
              "PRAGMA journal_size_limit=1048576"))
      return failure(sqlite3_errcode(db), why);
    if (empty && !exec(kCreateTable)) return failure(sqlite3_errcode(db), why);
    const char* upsertSql =
        "INSERT INTO settings(key, kind, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value";
    unsigned flags = SQLITE_PREPARE_PERSISTENT;
    if (sqlite3_prepare_v3(db, upsertSql, -1, flags, &upsert, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, "DELETE FROM settings WHERE key = ?1", -1, flags, &removeOne,
                           nullptr) != SQLITE_OK ||
        sqlite3_prepare_v3(db, "DELETE FROM settings", -1, flags, &removeAll, nullptr) != SQLITE_OK)
      return failure(sqlite3_errcode(db), why);
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    return OpenFault::None;
  }

  // A file we may not write (or in a folder we may not write): read what is there. The
  // immutable form reads a WAL store whose -shm cannot be made in a read-only folder.
  bool tryReadOnly(std::string& why, bool asItStands = false) {
    // A stray journal name is never opened: the immutable form reads the file alone.
    const bool strays = asItStands || !strayCompanion(file).empty();
    for (bool immutable : {false, true}) {
      if (strays && !immutable) continue;
      closeDb();
      values.clear();
      std::string name = immutable ? fileUri(file) + "?immutable=1" : file.string();
      int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW | (immutable ? SQLITE_OPEN_URI : 0);
      if (sqlite3_open_v2(name.c_str(), &db, flags, nullptr) != SQLITE_OK) continue;
      sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
      bool empty = false;
      std::string w;
      if (checkSchema(w, empty) != OpenFault::None || (!empty && !intact(w))) continue;
      if (!empty && load(w) != OpenFault::None) continue;
      closeDb();
      return true;
    }
    closeDb();
    values.clear();
    (void)why;
    return false;
  }

  // Moves the file and its journals out of the way together, so no journal of one file is ever
  // replayed into another. Nothing has been written to them.
  bool moveAside(std::filesystem::path& aside, std::string& why) {
    aside = asideName(file);
    std::error_code ec;
    std::filesystem::rename(file, aside, ec);
    if (ec && ec != std::errc::no_such_file_or_directory) {
      why = ec.message();
      return false;
    }
    for (const char* c : kCompanions) {
      std::string from = file.string() + c;
      if (std::filesystem::symlink_status(from, ec).type() == std::filesystem::file_type::not_found)
        continue;
      std::filesystem::rename(from, aside.string() + c, ec);
      if (ec) {
        why = "could not move " + from + " (" + ec.message() + ")";
        return false;
      }
    }
    return true;
  }

  void open(const std::filesystem::path& dataDir) {
    ignoreFileSizeSignal();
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
      std::string readWhy;
      if (tryReadOnly(readWhy)) {
        fallBack("Settings: cannot write " + file.string() + " (" + why + "); loaded " +
                     std::to_string(values.size()) +
                     " setting(s), changes are kept in memory for this run",
                 /*keepValues=*/true);
        return;
      }
      fallBack("Settings: cannot use " + file.string() + " (" + why +
               "); keeping settings in memory for this run");
      return;
    }
    // Corrupt or damaged: aside first, before any connection has written to it.
    std::unordered_map<std::string, Value> salvaged;
    if (fault == OpenFault::Damaged) salvaged.swap(values);
    closeDb();
    const char* what = fault == OpenFault::Damaged ? "is damaged" : "is not a settings store";
    std::filesystem::path aside;
    std::string moveWhy;
    if (!moveAside(aside, moveWhy)) {
      values = std::move(salvaged);
      fallBack("Settings: " + file.string() + " " + what + " (" + why +
                   ") and could not be moved aside (" + moveWhy +
                   "); keeping settings in memory for this run",
               /*keepValues=*/true);
      return;
    }
    std::string freshWhy;
    if (tryOpen(freshWhy) != OpenFault::None) {
      values = std::move(salvaged);
      fallBack("Settings: " + file.string() + " " + what + " (" + why + "); moved it aside as " +
                   aside.filename().string() + " but could not start a fresh one (" + freshWhy +
                   "); keeping settings in memory for this run",
               /*keepValues=*/true);
      return;
    }
    std::string kept;
    if (fault == OpenFault::Damaged) {
      values = std::move(salvaged);
      bool saved = exec("BEGIN");
      for (auto it = values.begin(); saved && it != values.end(); ++it)
        saved = persistKey(it->first);
      saved = saved && exec("COMMIT");
      if (!saved) {
        exec("ROLLBACK");
        clearUnsaved = true;
      }
      kept = "; kept the " + std::to_string(values.size()) + " setting(s) that read back";
    }
    log("Settings: " + file.string() + " " + what + " (" + why + "); moved it aside as " +
        aside.filename().string() + " and started a fresh one" + kept);
  }

  // For commands that only read: nothing is made, moved or changed, and sets stay in memory.
  void openForReading(const std::filesystem::path& dataDir) {
    file = dataDir / kFileName;
    fellBack = true;
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found)
      return;
    std::string why = notPlainFile(file.string());
    // With no journal beside it the file is read as it stands, so SQLite makes no files either.
    if (why.empty() &&
        tryReadOnly(why, /*asItStands=*/!std::filesystem::exists(
                        std::filesystem::symlink_status(file.string() + "-wal", ec))))
      return;
    log("Settings: cannot read " + file.string() +
        (why.empty() ? " (it is damaged or not a settings store)" : " (" + why + ")") +
        "; it is left as it is");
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

  // Brings the disk up to date with changes whose write failed earlier, in one transaction so
  // that a batch that failed is saved whole or not at all.
  void retryUnsaved() {
    if (!exec("BEGIN")) return;
    bool ok = !clearUnsaved || persistClear();
    if (clearUnsaved)
      for (auto it = values.begin(); ok && it != values.end(); ++it) ok = persistKey(it->first);
    for (auto it = unsaved.begin(); ok && it != unsaved.end(); ++it) ok = persistKey(*it);
    if (ok && exec("COMMIT")) {
      clearUnsaved = false;
      unsaved.clear();
    } else {
      exec("ROLLBACK");
    }
  }

  // Records the outcome of a write; one log line per run of failures, and one when it mends.
  bool noteWrite(bool ok) {
    if (ok) {
      if (!unsaved.empty() || clearUnsaved) retryUnsaved();
      if (failureLogged && unsaved.empty() && !clearUnsaved) {
        log("Settings: saving to " + file.string() + " works again; every change is saved");
        failureLogged = false;
      }
      return true;
    }
    if (!failureLogged) {
      log("Settings: could not save to " + file.string() + " (" + error() +
          "); keeping changes in memory and trying again on the next change");
      failureLogged = true;
    }
    return false;
  }

  // One change to `key` (already made in `values`): saved now, or as part of the open batch.
  bool persistChange(const std::string& key) {
    traceKey(key, false);
    if (batchDepth > 0) {
      batchKeys.insert(key);
      if (batchOk) batchOk = persistKey(key);
      return batchOk;
    }
    bool ok = persistKey(key);
    if (!ok) unsaved.insert(key);
    ok = noteWrite(ok);
    if (ok) traceKey(key, true);
    return ok;
  }

  void beginBatch() {
    if (batchDepth++ > 0 || !db) return;
    batchOk = exec("BEGIN IMMEDIATE");
    batchCleared = false;
    batchKeys.clear();
  }

  bool endBatch() {
    if (batchDepth == 0) return false;
    if (--batchDepth > 0 || !db) return db ? batchOk : !fellBack;
    bool ok = batchOk && exec("COMMIT");
    if (ok)
      for (const std::string& key : batchKeys) traceKey(key, true);
    if (!ok) {
      exec("ROLLBACK");
      // The whole batch waits to be saved with the next write that works.
      unsaved.insert(batchKeys.begin(), batchKeys.end());
      if (batchCleared) clearUnsaved = true;
    }
    batchKeys.clear();
    batchCleared = false;
    return noteWrite(ok);
  }
};

Store::Store(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Store::~Store() = default;

std::unique_ptr<Store> Store::open(const std::filesystem::path& dataDir) {
  auto impl = std::make_unique<Impl>();
  impl->open(dataDir);
  return std::unique_ptr<Store>(new Store(std::move(impl)));
}

std::unique_ptr<Store> Store::openForReading(const std::filesystem::path& dataDir) {
  auto impl = std::make_unique<Impl>();
  impl->openForReading(dataDir);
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
  return s.persistChange(key) && !nan;
}

bool Store::deleteKey(const std::string& key) {
  Impl& s = *impl_;
  s.values.erase(key);
  if (!s.db) return !s.fellBack;
  return s.persistChange(key);
}

bool Store::deleteAll() {
  Impl& s = *impl_;
  s.values.clear();
  if (!s.db) return !s.fellBack;
  if (s.trace) s.trace("", nullptr, false);
  if (s.batchDepth > 0) {
    s.batchCleared = true;
    if (s.batchOk) s.batchOk = s.persistClear();
    return s.batchOk;
  }
  bool ok = s.persistClear();
  if (ok && s.trace) s.trace("", nullptr, true);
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
  if (s.batchDepth > 0) return;
  if (!s.unsaved.empty() || s.clearUnsaved) s.noteWrite(true);
  sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
}

void Store::checkpoint() {
  Impl& s = *impl_;
  if (!s.db || s.batchDepth > 0) return;
  if (!s.unsaved.empty() || s.clearUnsaved) s.noteWrite(true);
  sqlite3_wal_checkpoint_v2(s.db, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

Store::Batch::Batch(Store& store) : store_(&store) {
  store_->impl_->beginBatch();
}

Store::Batch::~Batch() {
  commit();
}

bool Store::Batch::commit() {
  if (open_) saved_ = store_->impl_->endBatch();
  open_ = false;
  return saved_;
}

void Store::setWriteTrace(WriteTrace trace) {
  impl_->trace = std::move(trace);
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
bool Store::losingChanges() const {
  return impl_->fellBack || !impl_->unsaved.empty() || impl_->clearUnsaved;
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
