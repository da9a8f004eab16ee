// The scene groups of the program. Each game adds its registration function here.
#pragma once

#include <vector>

namespace playbox {

using SceneRegistration = void (*)();
std::vector<SceneRegistration> sceneRegistrations();

}  // namespace playbox
