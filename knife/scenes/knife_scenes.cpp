// The knife scene group: replaces the placeholders of "1.Home" and "1.Game" with the game.
#include "knife/scenes/knife_scenes.h"

#include "engine/core/world.h"
#include "kit/game.h"

namespace playbox {

void registerKnifeScenes() {
  knife_scenes::registerHome(kit::buildIndexOf("1.Home"));
  knife_scenes::registerGame(kit::buildIndexOf("1.Game"));
}

}  // namespace playbox
