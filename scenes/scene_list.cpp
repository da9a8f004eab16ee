// One line per scene group. Keep the list sorted by build index of the group's first scene.
#include "scenes/scene_list.h"

#include "bird/scenes/bird_scenes.h"
#include "chicken/scenes/chicken_scenes.h"
#include "gunman/scenes/gunman_scenes.h"
#include "knife/scenes/knife_scenes.h"
#include "shell/scenes/shell_scenes.h"
#include "snake/scenes/snake_scenes.h"
#include "zigzag/scenes/zigzag_scenes.h"

namespace playbox {

std::vector<SceneRegistration> sceneRegistrations() {
  return {
      registerShellScenes,  // first: games replace its placeholders
      registerKnifeScenes,  // knife-throw: "1.Home", "1.Game"
      // chicken-and-egg: "Chicken"
      registerChickenScenes,
      // voice-controlled bird: "SoundBird"
      registerBirdScenes,
      // snake-and-blocks: "Snake"
      registerSnakeScenes,
      // zig-zag path game: "VodUdid", "Character"
      registerZigzagScenes,
      // stair gunman: "chiji"
      registerGunmanScenes,
  };
}

}  // namespace playbox
