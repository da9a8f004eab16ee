// Scenes are code: a builder registered once per program under a name and a build index
// (see scenes/). World::loadScene (engine/core/world.h) loads one at the end of the frame.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct SceneInfo {
  std::string name;
  int buildIndex = -1;
  std::function<void()> build;
};

/// Registering a name again replaces its builder; a build index of -1 then keeps the index it
/// had.
void registerScene(SceneInfo info);
const SceneInfo* findScene(std::string_view name);
const SceneInfo* findScene(int buildIndex);
/// Every registered scene, by build index.
std::vector<const SceneInfo*> allScenes();

}  // namespace engine
