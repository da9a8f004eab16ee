// Stored settings: ints, floats and strings by case-sensitive key, kept in SQLite.
//
// File <data dir>/settings.sqlite3, table
//   settings(key TEXT PRIMARY KEY, kind TEXT NOT NULL CHECK (kind IN ('int','float','string')),
//            value NOT NULL)
// WAL journal, synchronous NORMAL. Every set is committed before it returns; reads come from
// memory, loaded at open. A store that cannot be opened or written never stops the game: one
// log line, and it goes on in memory. Nothing is written to a file until it is known to be ours
// and whole: a damaged store is moved aside (its readable rows go on in a fresh one), a foreign
// file, a link or a special file at the store's name is moved aside untouched (with its -wal and
// -shm); a link or special file at a journal's name is moved aside alone and the store kept; a
// trigger or index another program added to the table is dropped, the rows kept; a read-only
// file or folder is read and changes stay in memory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

class Store {
 public:
  enum class Kind { Int, Float, String };
  using Value = std::variant<int, float, std::string>;

  /// Opens (or creates) <dataDir>/settings.sqlite3. Never fails: falls back to memory.
  static std::unique_ptr<Store> open(const std::filesystem::path& dataDir);
  /// Reads <dataDir>/settings.sqlite3 without changing any file: no folder is made and nothing
  /// is moved aside; a file that cannot be read gives an empty store (one log line). Changes
  /// stay in memory. For commands that only read.
  static std::unique_ptr<Store> openForReading(const std::filesystem::path& dataDir);
  /// A store that keeps everything in memory only.
  static std::unique_ptr<Store> inMemory();
  ~Store();

  /// Reading a key as another kind than it holds returns `def`.
  int getInt(const std::string& key, int def = 0) const;
  float getFloat(const std::string& key, float def = 0.0f) const;
  std::string getString(const std::string& key, const std::string& def = "") const;
  bool hasKey(const std::string& key) const;
  std::optional<Kind> kindOf(const std::string& key) const;

  /// Each set is committed to disk before it returns. Returns false when the disk write failed
  /// (the value is still kept in memory for this run).
  bool setInt(const std::string& key, int value);
  bool setFloat(const std::string& key, float value);
  bool setString(const std::string& key, const std::string& value);
  /// Adds `delta` to the int at `key` (missing: `def`) and stores it; returns the new value.
  /// Every stored counter (wallets, apples, scores, lifetime totals) changes through this: the
  /// sum saturates at the int range, with one log line, instead of wrapping.
  int addInt(const std::string& key, long long delta, int def = 0);
  bool deleteKey(const std::string& key);
  bool deleteAll();
  /// Sets are already durable; this retries changes whose write failed and checkpoints the
  /// journal without waiting.
  void save();
  /// Copies the whole journal into the file and empties it (scene loads, quit): a journal that
  /// nothing checkpoints would grow until the disk is full.
  void checkpoint();

  /// Several sets that belong together (a purchase: the spend and the unlock) as one
  /// transaction: after a crash either all of them are on disk or none. Sets inside a batch
  /// return true once they are part of it; commit() (or the end of the scope) says whether it
  /// reached the disk. A failed batch stays in memory and is saved whole with a later write.
  /// Batches nest; the outermost one commits.
  class Batch {
   public:
    explicit Batch(Store& store);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    bool commit();

   private:
    Store* store_;
    bool open_ = true;
    bool saved_ = false;
  };

  /// Reports each change on its way to disk: with `committed` false just before it is written,
  /// true once it is on disk (a batch reports its keys when it commits). `value` is null for a
  /// deleted key; deleteAll reports the empty key. For harnesses that kill the process and check
  /// what survived (`playbox --trace-writes`).
  using WriteTrace =
      std::function<void(const std::string& key, const Value* value, bool committed)>;
  void setWriteTrace(WriteTrace trace);

  /// Every key, sorted, for `playbox settings list`.
  std::vector<std::string> keys() const;
  /// True while backed by a file (false after a fallback to memory).
  bool persistent() const;
  /// True while changes are not reaching the file they belong to: a file store that fell back
  /// to memory, or one whose last write failed (kept, and retried with the next write). False
  /// for a store kept in memory by design (Store::inMemory).
  bool losingChanges() const;
  const std::filesystem::path& path() const;

  struct Impl;

 private:
  explicit Store(std::unique_ptr<Impl> impl);
  bool write(const std::string& key, Value value);
  std::unique_ptr<Impl> impl_;
};

/// The store of the running (or simulated) process. An in-memory store until one is set.
Store& store();
void setStore(std::unique_ptr<Store> s);

/// The data folder: the given one, else $XDG_DATA_HOME/playbox, else ~/.local/share/playbox.
std::filesystem::path defaultDataDir();

}  // namespace engine
