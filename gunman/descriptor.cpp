// The stair gunman game in the collection: its scene, its card and its rewarded videos.
#include "gunman/stored_values.h"
#include "kit/game.h"

namespace gunman {

const kit::GameDescriptor& descriptor() {
  using Target = kit::Reward::Target;
  static const kit::GameDescriptor game{
      .name = "gunman",
      .face = {"shell.game.gunman", "shell_game_gunman"},
      .scenes = {{"chiji", 7}},
      .cards = {{.hub = "Main", .page = 2, .button = "Chiji", .at = {0, 330}, .scene = "chiji"}},
      .rewards = {{3, stored::specialPoints.key, 30, Target::None, "", "", "", "", "", ""},
                  {9, "", 0, Target::Every, "", "selectedItem.VideoBuy", "", "", "", ""}},
      .storedValues = &stored::table,
  };
  return game;
}

}  // namespace gunman
