// The game descriptors: what each one claims (listed in the test's output), the consistency
// check on sets with one fault each, the build order and reward owners the collection has always
// had, and the program's registered scenes against the descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "kit/game.h"
#include "scenes/registry.h"

namespace {

using kit::GameDescriptor;
using kit::HubCard;
using Target = kit::Reward::Target;

// --- the check, one fault at a time ----------------------------------------------------------

// A sound little collection: the shell's start-up and hub, and one game with a card.
GameDescriptor fixtureShell() {
  return {.name = "shell",
          .scenes = {{"Launch", 0}, {"Main", 1}},
          .rewards = {{1, "Coin", 500, Target::None, "", "", "", "", "", ""}}};
}
GameDescriptor fixtureGame() {
  return {.name = "toy",
          .face = {"shell.game.toy", "shell_game_toy"},
          .scenes = {{"Toy", 2}, {"ToyShop", 3}},
          .cards = {{.hub = "Main", .page = 2, .button = "Toy", .at = {0, 0}, .scene = "Toy"}},
          .rewards = {{2, "", 0, Target::Object, "ToyManager", "Continue", "", "", "", ""}}};
}

struct Fault {
  const char* what;
  void (*spoil)(GameDescriptor& shell, GameDescriptor& game);
  const char* problem;  // the one line problemsOf must give
};
const Fault kFaults[] = {
    {"a scene without a build index", [](auto&, auto& g) { g.scenes[1].buildIndex = -1; },
     "toy: scene \"ToyShop\" has no build index"},
    {"two scenes with one index",
     [](auto&, auto& g) {
       g.scenes.push_back({"ToyWorkshop", 3});
     },
     "toy: scene \"ToyWorkshop\" has build index 3, as has toy: scene \"ToyShop\""},
    {"a scene claimed twice",
     [](auto& s, auto& g) {
       g.scenes.push_back({"Main", 4});
     },
     "toy: scene \"Main\" is also a scene of shell"},
    {"a gap in the build order", [](auto&, auto& g) { g.scenes[1].buildIndex = 5; },
     "build order: no scene has build index 3 to 4"},
    {"a card without a scene", [](auto&, auto& g) { g.cards[0].scene = "Toys"; },
     "toy: card \"Toy\" on \"Main\" opens \"Toys\", which no descriptor has"},
    {"a card on no hub", [](auto&, auto& g) { g.cards[0].hub = "Main2"; },
     "toy: card \"Toy\" on \"Main2\": no such hub"},
    {"a card opening a scene without a face", [](auto&, auto& g) { g.cards[0].scene = "Launch"; },
     "toy: card \"Toy\" on \"Main\" opens \"Launch\", which has no face"},
    {"a card on a page the hubs lack", [](auto&, auto& g) { g.cards[0].page = 3; },
     "toy: card \"Toy\" on \"Main\" is on page 3 (1 or 2)"},
    {"two rewards with one id", [](auto&, auto& g) { g.rewards[0].id = 1; },
     "toy: reward id 1 is also shell's"},
};

TEST(GameDescriptors, TheCheckNamesEachFaultAndPassesASoundSet) {
  {
    GameDescriptor shell = fixtureShell(), game = fixtureGame();
    EXPECT_EQ(kit::problemsOf({&shell, &game}), std::vector<std::string>{});
  }
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.what);
    GameDescriptor shell = fixtureShell(), game = fixtureGame();
    f.spoil(shell, game);
    EXPECT_EQ(kit::problemsOf({&shell, &game}), std::vector<std::string>{f.problem});
  }
}

TEST(GameDescriptors, AScenesFaceIsItsOwnElseItsGames) {
  GameDescriptor shell = fixtureShell(), game = fixtureGame();
  shell.scenes.push_back({"Later", 4, {"shell.game.later", "shell_game_later"}});
  const std::vector<const GameDescriptor*> set = {&shell, &game};
  EXPECT_STREQ(kit::faceOf("ToyShop", set).title, "shell.game.toy");
  EXPECT_STREQ(kit::faceOf("Later", set).picture, "shell_game_later");
  EXPECT_FALSE(kit::faceOf("Launch", set)) << "the shell's own scenes have no placeholder";
  EXPECT_FALSE(kit::faceOf("Nowhere", set));
  EXPECT_EQ(kit::buildIndexOf("ToyShop", set), 3);
  EXPECT_EQ(kit::buildIndexOf("Nowhere", set), -1);
  ASSERT_NE(kit::rewardOf(2, set), nullptr);
  EXPECT_EQ(kit::rewardOf(2, set)->object, "ToyManager");
  EXPECT_EQ(kit::rewardOf(3, set), nullptr);
}

// --- the collection's own descriptors ----------------------------------------------------------

// Everything the descriptors claim, one line each, in the test's output.
std::string claims() {
  std::string out;
  for (const GameDescriptor* g : kit::games()) {
    out += g->name;
    out += ":";
    for (const kit::GameScene& s : g->scenes)
      out += std::string(" \"") + s.name + "\" " + std::to_string(s.buildIndex);
    for (const HubCard& c : g->cards)
      out += std::string("; card ") + c.button + " on " + c.hub + " page " +
             std::to_string(c.page) + " -> " + c.scene;
    for (const kit::Reward& r : g->rewards) out += "; reward " + std::to_string(r.id);
    out += "\n";
  }
  return out;
}

TEST(GameDescriptors, TheCollectionsSetIsSound) {
  std::printf("%s", claims().c_str());
  EXPECT_EQ(kit::problemsOf(kit::games()), std::vector<std::string>{});
}

// The build order and who answers each reward id are stored and relied on by the host: they
// stay exactly as the collection has always had them.
TEST(GameDescriptors, BuildOrderAndRewardOwnersStayAsTheyWere) {
  const char* const order[] = {"Launch",  "1.Game",    "1.Home", "Main",       "Main1",
                               "Chicken", "SoundBird", "chiji",  "VodUdid",    "Character",
                               "Snake",   "Loading",   "Block",  "2.StartJump"};
  for (int i = 0; i < int(std::size(order)); ++i)
    EXPECT_EQ(kit::buildIndexOf(order[i]), i) << order[i];
  const std::map<int, std::string> owners = {
      {1, "shell"}, {2, "bird"},  {3, "gunman"}, {4, "zigzag"},  {5, "knife"}, {6, "knife"},
      {7, "snake"}, {8, "knife"}, {9, "gunman"}, {10, "zigzag"}, {11, "bird"}};
  for (const auto& [id, owner] : owners) {
    SCOPED_TRACE("reward " + std::to_string(id));
    const GameDescriptor* found = nullptr;
    for (const GameDescriptor* g : kit::games())
      for (const kit::Reward& r : g->rewards)
        if (r.id == id) found = g;
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, owner);
  }
}

// The hubs' cards: which scene each button opens and which one the lock covers.
TEST(GameDescriptors, HubCardsOpenTheScenesTheyAlwaysOpened) {
  struct Expect {
    const char* hub;
    const char* button;
    const char* scene;
    bool lockable;
  };
  const Expect cards[] = {
      {"Main", "Sound", "SoundBird", false},   {"Main", "Chicken", "Chicken", false},
      {"Main", "Chiji", "chiji", false},       {"Main", "Qiuqiu", "VodUdid", false},
      {"Main", "Knife", "1.Home", true},       {"Main", "Snake", "Snake", false},
      {"Main1", "Paokuxia", "Loading", false}, {"Main1", "Knife", "1.Home", false},
      {"Main1", "Block", "Block", false},      {"Main1", "Snake", "Snake", true},
      {"Main1", "Jump", "2.StartJump", false},
  };
  std::vector<std::string> expected, actual;
  for (const Expect& e : cards)
    expected.push_back(std::string(e.hub) + " " + e.button + " -> " + e.scene +
                       (e.lockable ? " locked" : ""));
  for (const GameDescriptor* g : kit::games())
    for (const HubCard& c : g->cards)
      actual.push_back(std::string(c.hub) + " " + c.button + " -> " + c.scene +
                       (c.lockable ? " locked" : ""));
  std::sort(expected.begin(), expected.end());
  std::sort(actual.begin(), actual.end());
  EXPECT_EQ(actual, expected);
}

// The program registers exactly the descriptors' scenes, each under its index; a game's scene
// is the game's own build, and only the later versions' scenes are placeholders.
TEST(GameDescriptors, TheProgramRegistersEveryDescribedSceneUnderItsIndex) {
  playbox::registerAllScenes();
  engine::Sim sim;
  for (const GameDescriptor* g : kit::games())
    for (const kit::GameScene& s : g->scenes) {
      SCOPED_TRACE(s.name);
      const engine::SceneInfo* info = engine::findScene(s.name);
      ASSERT_NE(info, nullptr);
      EXPECT_EQ(info->buildIndex, s.buildIndex);
      sim.loadScene(s.name);
      const bool later = std::string_view(g->name) == "shell" && bool(s.face);
      EXPECT_EQ(sim.find("Canvas/Card/Notice") != nullptr, later)
          << (later ? "a later version's scene is a placeholder" : "a game builds its scene");
    }
  for (const engine::SceneInfo* info : engine::allScenes())
    EXPECT_NE(kit::buildIndexOf(info->name), -1) << info->name << " is in no descriptor";
}

}  // namespace
