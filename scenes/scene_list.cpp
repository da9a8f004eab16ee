// One line per scene group. Keep the list sorted by build index of the group's first scene.
#include "scenes/scene_list.h"

namespace playbox {

std::vector<SceneRegistration> sceneRegistrations() {
  return {};
}

}  // namespace playbox
