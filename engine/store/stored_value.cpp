// Stored value declarations: their reads and writes, and the claims listings check.
#include "engine/store/stored_value.h"

#include <algorithm>
#include <map>

namespace engine {

const char* ruleName(StoredRule rule) {
  switch (rule) {
    case StoredRule::Value:
      return "value";
    case StoredRule::Counter:
      return "counter";
    case StoredRule::Best:
      return "best";
    case StoredRule::Flag:
      return "flag";
    case StoredRule::Text:
      return "text";
  }
  // Every enumerator returns above, so this line serves only an int cast to a value outside the
  // enum.
  return "";
}

bool StoredClaim::claims(const std::string& storedKey) const {
  if (!family) return storedKey == key;
  // Asks for at least one middle character and keeps prefix and suffix from sharing letters:
  // prefix "a_" with suffix "_t" needs five, so "a_t" is refused. It also keeps the subtraction
  // two lines down from wrapping below zero.
  if (storedKey.size() <= key.size() + suffix.size()) return false;
  if (storedKey.compare(0, key.size(), key) != 0) return false;
  if (storedKey.compare(storedKey.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  if (!digits) return true;
  const auto first = storedKey.begin() + std::ptrdiff_t(key.size());
  const auto last = storedKey.end() - std::ptrdiff_t(suffix.size());
  // The size check above left at least one character in this range, so the test cannot pass on an
  // empty middle.
  return std::all_of(first, last, [](char c) { return c >= '0' && c <= '9'; });
}

std::string ownerOf(const std::vector<StoredTable>& tables, const std::string& key) {
  // Exact claims of every table are tried before the families of any, so an exact key in the last
  // table wins over a family in the first. Within one pass the earlier table wins.
  for (bool family : {false, true})
    for (const StoredTable& table : tables)
      for (const StoredClaim& claim : table.claims)
        if (claim.family == family && claim.claims(key)) return table.owner;
  return "";
}

std::vector<std::string> claimClashes(const std::vector<StoredTable>& tables) {
  // Exact keys and family patterns are compared among their own kind: a family and a key it
  // covers are told apart by ownerOf, exact first.
  struct Seen {
    const StoredTable* table;
    const StoredClaim* claim;
  };
  std::map<std::string, Seen> seen;
  std::vector<std::string> clashes;
  auto kindName = [](Store::Kind k) {
    return k == Store::Kind::Int ? "int" : k == Store::Kind::Float ? "float" : "string";
  };
  auto describe = [&](const Seen& s) {
    return s.table->owner + " (" + kindName(s.claim->kind) + " " + ruleName(s.claim->rule) +
           ", default '" + s.claim->def + "')";
  };
  for (const StoredTable& table : tables)
    for (const StoredClaim& claim : table.claims) {
      // A digits family and a name family with one prefix get different names ("KnifeUnlock_<n>",
      // "KnifeUnlock_<name>") and are not compared.
      const std::string name =
          claim.family ? claim.key + (claim.digits ? "<n>" : "<name>") + claim.suffix : claim.key;
      // An existing entry stays, so each later claim is compared with the first of its name: three
      // claims give at most two lines.
      auto [it, fresh] = seen.emplace(name, Seen{&table, &claim});
      if (fresh) continue;
      const StoredClaim& first = *it->second.claim;
      if (first.kind != claim.kind || first.rule != claim.rule || first.def != claim.def ||
          it->second.table->owner != table.owner)
        clashes.push_back("'" + name + "' is claimed by " + describe(it->second) + " and by " +
                          describe({&table, &claim}));
    }
  return clashes;
}

int StoredBest::offer(int score) const {
  const int best = get();
  // A tie is not written. With storesFirst and no stored key, even a score below `def` is stored
  // and returned.
  if (score > best || (storesFirst && !store().hasKey(key))) {
    store().setInt(key, score);
    return score;
  }
  return best;
}

bool StoredFlag::get() const {
  // The default is turned into its int first, so a missing key goes through the same test as a
  // stored one. With on 1 and off 0, a stored 2 gives false, or true with onUnlessOff.
  const int stored = store().getInt(key, def ? on : off);
  return onUnlessOff ? stored != off : stored == on;
}

StoredClaim StoredInt::claim() const {
  return {key, Store::Kind::Int, StoredRule::Value, std::to_string(def)};
}
StoredClaim StoredCounter::claim() const {
  return {key, Store::Kind::Int, StoredRule::Counter, std::to_string(def)};
}
StoredClaim StoredBest::claim() const {
  return {key, Store::Kind::Int, StoredRule::Best, std::to_string(def)};
}
StoredClaim StoredFlag::claim() const {
  return {key, Store::Kind::Int, StoredRule::Flag, std::to_string(def ? on : off)};
}
StoredClaim StoredFlagFamily::claim() const {
  return {prefix, Store::Kind::Int, StoredRule::Flag, std::to_string(def ? on : off), true, digits};
}
StoredClaim StoredText::claim() const {
  return {key, Store::Kind::String, StoredRule::Text, def};
}
StoredClaim StoredTextFamily::claim() const {
  // The two bools are family and digits: the middle part may be any text.
  return {prefix, Store::Kind::String, StoredRule::Text, def, true, false, suffix};
}

}  // namespace engine
