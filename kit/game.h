// What one game brings to the collection, as data: its scenes with their build indices, its
// face (the picture and name on its cards and on the placeholder shown for its scenes while
// they are not in the build), its cards on the hubs and its rows of the host bridge's reward
// table, and its stored values' claims. Each game defines one descriptor in its own folder
// (descriptor.cpp, seeing only this header and the game's stored_values.h); the build finds the
// folders and lists the descriptors in games(). The shell makes the build order, the
// placeholders, the hubs' cards and the reward table from that list, and a game's scene
// registration takes its build indices from it, so nothing about a game is written down twice.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.h"
#include "engine/store/stored_value.h"

namespace kit {

/// A picture and a name: a game's card face, and what a placeholder scene shows.
struct Face {
  const char* title = nullptr;  // a string-table key
  const char* picture = nullptr;
  explicit operator bool() const { return title && picture; }
};

struct GameScene {
  const char* name;
  int buildIndex;
  Face face = {};  // when it differs from its game's (the shell lists games of later versions)
};

/// A card on a hub, with the face of the scene it opens. The hub makes the cards of each page
/// in reading order (top row first, left to right).
struct HubCard {
  enum class Opens {
    Scene,             // loads `scene`
    AskingLayout,      // asks the host for the hub layout first
    AskingMicrophone,  // asks for the layout and the microphone permission dialog first
  };
  const char* hub;     // "Main" or "Main1"
  int page;            // "Main": 1 the featured page, 2 the other games; "Main1": its pages 1, 2
  const char* button;  // the card's object name
  engine::Vec2 at;     // centre on the hub's canvas
  const char* scene;   // the scene the card opens
  Opens opens = Opens::Scene;
  bool lockable = false;  // under the hub's rating lock: while it shows, a tap asks for the rating
  float scale = 1;
};

/// A row of the reward table: what a watched rewarded video with this id does.
struct Reward {
  enum class Target {
    None,
    Object,    // `method` on the scene object named `object`
    Scroller,  // `method` on the bridge's VodUdidCharacterScroller
    Every,     // `method` on every component exposing it
    Matching,  // `method` on every component exposing it whose text `property` is the argument
    FlagKey,   // the stored int named by the stored string `argKey` set to 1, then saved
  };
  int id;
  std::string_view wallet;  // stored int raised by `amount` ("" for none)
  int amount;
  Target target;
  std::string_view object;
  std::string_view method;
  std::string_view argKey;    // stored string passed as the argument ("" passes "")
  std::string_view property;  // Matching: the exposed text that must equal the argument
  std::string_view then;      // a second method on the same object, with `thenArg`
  std::string_view thenArg;
};

struct GameDescriptor {
  const char* name;  // the game's folder
  Face face;         // none for the shell, whose own scenes are always built
  std::vector<GameScene> scenes;
  std::vector<HubCard> cards;
  std::vector<Reward> rewards;
  /// Its stored values' claims (<game>/stored_values.h); none for a game that stores nothing.
  engine::StoredTable (*storedValues)() = nullptr;
};

/// Every descriptor of the build: the shell's first, then the game folders in name order.
/// Written by the build (see cmake/games.cmake).
const std::vector<const GameDescriptor*>& games();

/// The build index a descriptor gives `scene`, or -1 when none names it.
int buildIndexOf(std::string_view scene, const std::vector<const GameDescriptor*>& from = games());
/// The descriptor whose scenes include `scene`, or null.
const GameDescriptor* gameOf(std::string_view scene,
                             const std::vector<const GameDescriptor*>& from = games());
/// The face of `scene` (its own, else its game's): what its cards and placeholder show. None for
/// the shell's own scenes.
Face faceOf(std::string_view scene, const std::vector<const GameDescriptor*>& from = games());
/// The stored values' tables of every descriptor that has one, then the kit's own: for
/// `playbox settings list` and the check that no two declarations of one key disagree.
std::vector<engine::StoredTable> storedTables(
    const std::vector<const GameDescriptor*>& from = games());
/// The reward row with this id, or null.
const Reward* rewardOf(int id, const std::vector<const GameDescriptor*>& from = games());

/// What is wrong with a set of descriptors, one line each, naming the game: a scene without a
/// build index, two scenes with one index or one name, a gap in the build order, a card whose
/// scene no descriptor has or has no face, a card on a hub that is not a scene, two rewards
/// with one id. Empty when the set is sound.
std::vector<std::string> problemsOf(const std::vector<const GameDescriptor*>& set);

}  // namespace kit
