// A small scene carrying the kit's parts, as the knife scenes carry them, for the kit tests.
#pragma once

#include "engine/core/world.h"
#include "engine/testing/sim.h"
#include "engine/ui/events.h"
#include "kit/scene_parts.h"

namespace kittest {

/// Registers "KitScene" (build index 960, the kit's parts and a plain "Game" object) and
/// "KitOtherScene" (961, empty). Safe to call more than once.
inline void registerKitScenes() {
  engine::registerScene({"KitScene", 960, [] {
                           kit::addKitObjects();
                           engine::world().createObject("Game");
                         }});
  engine::registerScene({"KitOtherScene", 961, [] { engine::world().createObject("Other"); }});
}

/// Taps the centre of a UI object the way a finger would; false when it is not on screen.
inline bool tapObject(engine::Sim& sim, engine::Object* o) {
  if (!o) return false;
  auto centre = engine::ui::screenCentre(*o);
  if (!centre) return false;
  sim.tap(*centre);
  return true;
}

}  // namespace kittest
