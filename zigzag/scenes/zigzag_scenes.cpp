// The zig-zag scene group: replaces the placeholders of "VodUdid" and "Character".
#include "zigzag/scenes/zigzag_scenes.h"

#include "engine/core/world.h"
#include "kit/game.h"

namespace playbox {

void registerZigzagScenes() {
  zigzag_scenes::registerGame(kit::buildIndexOf("VodUdid"));
  zigzag_scenes::registerCharacter(kit::buildIndexOf("Character"));
}

}  // namespace playbox
