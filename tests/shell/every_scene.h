// The hubs and every game scene (from the game descriptors), for tests that go through all of
// them, and a test-name form.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/game.h"

namespace shelltest {

inline std::vector<const char*> everyHubAndGame() {
  std::vector<const char*> scenes = {"Main", "Main1"};
  for (const kit::GameDescriptor* g : kit::games())
    if (std::string_view(g->name) != "shell")
      for (const kit::GameScene& s : g->scenes) scenes.push_back(s.name);
  return scenes;
}
inline const std::vector<const char*> kEveryHubAndGame = everyHubAndGame();

/// "1.Home" as a test name: "1Home".
struct SceneTestName {
  template <class Info>
  std::string operator()(const Info& info) const {
    std::string n = info.param;
    std::erase(n, '.');
    return n;
  }
};

}  // namespace shelltest
