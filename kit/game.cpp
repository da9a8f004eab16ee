// Lookups in the game descriptors and their consistency check.
#include "kit/game.h"

#include <map>

#include "kit/stored_values.h"

namespace kit {

// Looks up scenes and rewards in a list of descriptors and checks a whole set for contradictions.
// The lookups walk the list in order and stop at the first match, so among duplicates the earlier
// descriptor wins; problemsOf is what reports such duplicates. gameOf and rewardOf return pointers
// into the descriptors themselves, which therefore have to outlive the result.
int buildIndexOf(std::string_view scene, const std::vector<const GameDescriptor*>& from) {
  for (const GameDescriptor* g : from)
    for (const GameScene& s : g->scenes)
      if (scene == s.name) return s.buildIndex;
  return -1;
}

const GameDescriptor* gameOf(std::string_view scene,
                             const std::vector<const GameDescriptor*>& from) {
  for (const GameDescriptor* g : from)
    for (const GameScene& s : g->scenes)
      if (scene == s.name) return g;
  return nullptr;
}

// The face is chosen as a whole: a scene with a title but no picture counts as having none, and
// its game's title and picture are both used. The result can be empty even when the scene is
// found.
Face faceOf(std::string_view scene, const std::vector<const GameDescriptor*>& from) {
  for (const GameDescriptor* g : from)
    for (const GameScene& s : g->scenes)
      if (scene == s.name) return s.face ? s.face : g->face;
  return {};
}

std::vector<engine::StoredTable> storedTables(const std::vector<const GameDescriptor*>& from) {
  std::vector<engine::StoredTable> tables;
  for (const GameDescriptor* g : from)
    if (g->storedValues) tables.push_back(g->storedValues());
  tables.push_back(stored::table());
  return tables;
}

const Reward* rewardOf(int id, const std::vector<const GameDescriptor*>& from) {
  for (const GameDescriptor* g : from)
    for (const Reward& r : g->rewards)
      if (r.id == id) return &r;
  return nullptr;
}

// The first loop fills the maps and reports clashes. Cards wait for a second loop, because a card
// may open a scene of a descriptor that comes later in the set.
std::vector<std::string> problemsOf(const std::vector<const GameDescriptor*>& set) {
  std::vector<std::string> problems;
  std::map<int, std::string> byIndex;         // build index -> "game: scene"
  std::map<std::string, std::string> byName;  // scene -> game
  std::map<int, std::string> rewardIds;
  for (const GameDescriptor* g : set) {
    const std::string game = g->name;
    for (const GameScene& s : g->scenes) {
      const std::string where = game + ": scene \"" + s.name + "\"";
      if (s.buildIndex < 0) {
        problems.push_back(where + " has no build index");
        continue;
      }
      // On a clash emplace keeps the first entry, so the message can name the scene that had the
      // index before.
      auto [at, fresh] = byIndex.emplace(s.buildIndex, where);
      if (!fresh)
        problems.push_back(where + " has build index " + std::to_string(s.buildIndex) +
                           ", as has " + at->second);
      auto [named, freshName] = byName.emplace(s.name, game);
      if (!freshName) problems.push_back(where + " is also a scene of " + named->second);
    }
    for (const Reward& r : g->rewards) {
      auto [at, fresh] = rewardIds.emplace(r.id, game);
      if (!fresh)
        problems.push_back(game + ": reward id " + std::to_string(r.id) + " is also " + at->second +
                           "'s");
    }
  }
  // The build order has no holes: a scene loaded by index never finds nothing in between.
  int expected = 0;
  // The map runs in ascending order, so each jump is one gap. Indices 0, 1, 4 reach 4 while 2 is
  // expected and report "2 to 3"; 0, 1, 3 report just 2.
  for (const auto& [index, where] : byIndex) {
    if (index != expected)
      problems.push_back("build order: no scene has build index " + std::to_string(expected) +
                         (index > expected + 1 ? " to " + std::to_string(index - 1) : ""));
    expected = index + 1;
  }
  for (const GameDescriptor* g : set)
    for (const HubCard& c : g->cards) {
      const std::string where =
          std::string(g->name) + ": card \"" + c.button + "\" on \"" + c.hub + "\"";
      if (!byName.count(c.scene))
        problems.push_back(where + " opens \"" + c.scene + "\", which no descriptor has");
      else if (!faceOf(c.scene, set))
        problems.push_back(where + " opens \"" + c.scene + "\", which has no face");
      if (!byName.count(c.hub)) problems.push_back(where + ": no such hub");
      if (c.page != 1 && c.page != 2)
        problems.push_back(where + " is on page " + std::to_string(c.page) + " (1 or 2)");
    }
  return problems;
}

}  // namespace kit
