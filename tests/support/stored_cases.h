// Tables of stored-value cases: each starts a fresh process with some rows already stored, acts
// through a game's declarations, and compares what it read and the rows on disk afterwards
// with the literal keys, kinds and values the game has always stored.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/store/stored_value.h"
#include "engine/testing/sim.h"
#include "tests/support/store_snapshot.h"

namespace playbox::testing {

struct StoredCase {
  const char* what;
  /// Rows stored before the case acts.
  std::vector<std::pair<std::string, engine::Store::Value>> before;
  /// Acts; returns what it read, as text ("" when it only writes).
  std::function<std::string()> act;
  std::string read;
  /// storeSnapshot() of the store reopened from disk afterwards.
  std::string rows;
};

/// Runs every case; each row's key must also be claimed by `table`.
inline void expectStoredCases(const engine::StoredTable& table,
                              const std::vector<StoredCase>& cases) {
  for (const StoredCase& c : cases) {
    SCOPED_TRACE(c.what);
    engine::testing::Sim sim;
    for (const auto& [key, value] : c.before) {
      if (const int* i = std::get_if<int>(&value))
        engine::store().setInt(key, *i);
      else if (const float* f = std::get_if<float>(&value))
        engine::store().setFloat(key, *f);
      else
        engine::store().setString(key, std::get<std::string>(value));
    }
    EXPECT_EQ(c.act(), c.read);
    sim.reopenStore();
    EXPECT_EQ(storeSnapshot(), c.rows);
    for (const std::string& key : engine::store().keys())
      EXPECT_EQ(engine::ownerOf({table}, key), table.owner) << "key " << key;
  }
}

/// Text of a read, for StoredCase::act.
inline std::string text(int v) {
  return std::to_string(v);
}
inline std::string text(bool v) {
  return v ? "true" : "false";
}

}  // namespace playbox::testing
