// The store's loader on a damaged or foreign file: any bytes at settings.sqlite3 (the first
// byte says whether the rest goes to its journal instead). The store always opens, never
// changes the file before it is known to be ours, and a value set afterwards reads back after
// a reopen whenever the store said it was saved.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "fuzz/fuzz_check.h"

int fuzzOne(const unsigned char* data, size_t size) {
  static bool quiet = (engine::logging::setStderr(false), true);
  (void)quiet;
  namespace fs = std::filesystem;
  // In memory when the system offers a folder there: each input is a few file syncs.
  static const fs::path dir =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
      ("playbox-fuzz-store-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const bool toJournal = size > 0 && (data[0] & 1);
  const std::string bytes(reinterpret_cast<const char*>(data) + (size > 0), size - (size > 0));
  std::ofstream(dir / (toJournal ? "settings.sqlite3-wal" : "settings.sqlite3"), std::ios::binary)
      << bytes;
  bool saved = false;
  {
    auto store = engine::Store::open(dir);
    for (const std::string& key : store->keys()) fuzz::check(store->hasKey(key), "keys listed");
    saved = store->setInt("fuzz.after", 7) && store->persistent();
  }
  // Whatever was moved aside is the planted file, untouched.
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.find(".corrupt-") == std::string::npos || name.ends_with("-shm") ||
        name.ends_with("-journal"))
      continue;
    std::ifstream in(e.path(), std::ios::binary);
    const std::string kept((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!name.ends_with("-wal") && !toJournal) fuzz::check(kept == bytes, "moved aside untouched");
  }
  if (saved)
    fuzz::check(engine::Store::open(dir)->getInt("fuzz.after") == 7, "a saved value reads back");
  fs::remove_all(dir);
  return 0;
}
