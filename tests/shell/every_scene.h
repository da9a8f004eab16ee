// The hubs and every game scene, for tests that go through all of them, and a test-name form.
#pragma once

#include <string>

namespace shelltest {

inline const char* const kEveryHubAndGame[] = {"Main",   "Main1",   "Chicken",   "SoundBird",
                                               "chiji",  "VodUdid", "Character", "1.Home",
                                               "1.Game", "Snake"};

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
