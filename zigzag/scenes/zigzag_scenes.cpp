// The zig-zag scene group: replaces the placeholders of "VodUdid" and "Character".
#include "zigzag/scenes/zigzag_scenes.h"

#include "engine/core/world.h"

namespace playbox {

void registerZigzagScenes() {
  auto indexOf = [](const char* name, int fallback) {
    const engine::SceneInfo* s = engine::findScene(name);
    return s ? s->buildIndex : fallback;
  };
  zigzag_scenes::registerGame(indexOf("VodUdid", 31));
  zigzag_scenes::registerCharacter(indexOf("Character", 32));
}

}  // namespace playbox
