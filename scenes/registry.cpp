/*
 * Walks the scene groups' registration functions in list order, once per process.
 */
#include "scenes/registry.h"

#include "scenes/scene_list.h"

namespace playbox {

void registerAllScenes() {
  static bool done = false;
  if (done) return;
  // Set before the loop, so a registration that calls back in returns at once.
  done = true;
  for (auto registerScenes : sceneRegistrations()) registerScenes();
}

}  // namespace playbox
