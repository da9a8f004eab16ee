#include "scenes/registry.h"

#include <vector>

namespace playbox {

// Written by the build: every game's registration, the shell's first (scenes/CMakeLists.txt).
std::vector<void (*)()> sceneRegistrations();

void registerAllScenes() {
  static bool done = false;
  if (done) return;
  // Set before the loop, so a registration that calls back in returns at once.
  done = true;
  for (auto registerScenes : sceneRegistrations()) registerScenes();
}

}  // namespace playbox
