// The knife scene group: replaces the placeholders of "1.Home" and "1.Game" with the game.
#include "knife/scenes/knife_scenes.h"

#include "engine/core/world.h"

namespace playbox {

void registerKnifeScenes() {
  auto indexOf = [](const char* name, int fallback) {
    const engine::SceneInfo* s = engine::findScene(name);
    return s ? s->buildIndex : fallback;
  };
  knife_scenes::registerHome(indexOf("1.Home", 21));
  knife_scenes::registerGame(indexOf("1.Game", 22));
}

}  // namespace playbox
