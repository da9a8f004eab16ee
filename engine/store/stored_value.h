// Stored values declared once: each names its key, kind, default and rule in one place, and
// every read and write goes through it, so a key is never spelled twice or read with another
// default. A game declares its own in its folder and lists them in a StoredTable, which
// `playbox settings list` uses to say whose a key is.
//
//   inline const engine::StoredBest highScore{"Player's HighScore"};
//   highScore.offer(score);            // kept only when it beats the stored best
//   inline const engine::StoredFlag sound{"GameSound", true};
//   if (sound.get()) ...;  sound.set(false);
#pragma once

#include <string>
#include <vector>

#include "engine/store/store.h"

namespace engine {

/// How a stored value changes.
enum class StoredRule {
  Value,    // set to anything
  Counter,  // wallets, apples, totals: changed by add, which saturates at the int range
  Best,     // a best score: only offered scores, kept when one beats it
  Flag,     // on or off, stored as one of two ints
  Text,     // a string
};
const char* ruleName(StoredRule rule);

/// What one declaration claims. A family claims every key made of `key` (its prefix), then a
/// middle part (digits only when `digits`), then `suffix`.
struct StoredClaim {
  std::string key;
  Store::Kind kind = Store::Kind::Int;
  StoredRule rule = StoredRule::Value;
  std::string def;  // the default as text
  bool family = false;
  bool digits = false;
  std::string suffix;

  bool claims(const std::string& storedKey) const;
};

/// The claims of one game (or of the values the games share).
struct StoredTable {
  std::string owner;
  std::vector<StoredClaim> claims;
};

/// The owner of the claim that takes `key` (an exact claim before a family), "" for none.
std::string ownerOf(const std::vector<StoredTable>& tables, const std::string& key);
/// One line for each key that two claims give different kinds, rules or defaults (or that two
/// owners claim); empty when all agree.
std::vector<std::string> claimClashes(const std::vector<StoredTable>& tables);

/// A plain int.
struct StoredInt {
  std::string key;
  int def = 0;

  int get() const { return store().getInt(key, def); }
  bool set(int value) const { return store().setInt(key, value); }
  bool has() const { return store().hasKey(key); }
  StoredClaim claim() const;
};

/// A counter: changes through add, which saturates at the int range (with one log line).
struct StoredCounter {
  std::string key;
  int def = 0;

  int get() const { return store().getInt(key, def); }
  bool set(int value) const { return store().setInt(key, value); }
  /// Returns the new value.
  int add(long long delta) const { return store().addInt(key, delta, def); }
  StoredClaim claim() const;
};

/// A best score: never set, only offered.
struct StoredBest {
  std::string key;
  int def = 0;
  /// Also store a score that beats nothing while no best is stored yet (a first 0), as games
  /// that record every first result do.
  bool storesFirst = false;

  int get() const { return store().getInt(key, def); }
  /// Stores `score` when it beats the stored best (or is the first, with storesFirst); returns
  /// the best afterwards.
  int offer(int score) const;
  StoredClaim claim() const;
};

/// On or off, stored as the int `on` or `off`. A stored int that is neither reads as off, or,
/// with `onUnlessOff`, as on.
struct StoredFlag {
  std::string key;
  bool def = false;
  int on = 1;
  int off = 0;
  bool onUnlessOff = false;

  bool get() const;
  bool set(bool value) const { return store().setInt(key, value ? on : off); }
  StoredClaim claim() const;
};

/// Flags under keys made of a prefix and an index or a name ("KnifeUnlock_" + 3).
struct StoredFlagFamily {
  std::string prefix;
  bool def = false;
  int on = 1;
  int off = 0;
  bool digits = true;  // the middle part is an index

  StoredFlag at(int index) const { return at(std::to_string(index)); }
  StoredFlag at(const std::string& middle) const { return withKey(prefix + middle); }
  /// The member stored under `key` (which already holds the prefix).
  StoredFlag withKey(const std::string& key) const { return {key, def, on, off}; }
  StoredClaim claim() const;
};

/// A string.
struct StoredText {
  std::string key;
  std::string def;

  std::string get() const { return store().getString(key, def); }
  bool set(const std::string& value) const { return store().setString(key, value); }
  bool has() const { return store().hasKey(key); }
  StoredClaim claim() const;
};

/// Strings under keys made of a prefix, a name and a suffix (action + "_time").
struct StoredTextFamily {
  std::string prefix;
  std::string suffix;
  std::string def;

  StoredText at(const std::string& middle) const { return {prefix + middle + suffix, def}; }
  StoredClaim claim() const;
};

}  // namespace engine
