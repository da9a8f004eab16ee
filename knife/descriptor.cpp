// The knife-throw game in the collection: its scenes, its cards and its rewarded videos.
#include "kit/game.h"
#include "knife/stored_values.h"
#include "shell/stored_values.h"

namespace knife {

const kit::GameDescriptor& descriptor() {
  using Target = kit::Reward::Target;
  static const kit::GameDescriptor game{
      .name = "knife",
      .face = {"shell.game.knife", "shell_game_knife"},
      // Index 1 is the play scene, which the home opens through the screen fader.
      .scenes = {{"1.Game", 1}, {"1.Home", 2}},
      .cards = {{.hub = "Main",
                 .page = 2,
                 .button = "Knife",
                 .at = {-175, -110},
                 .scene = "1.Home",
                 .lockable = true},
                {.hub = "Main1", .page = 1, .button = "Knife", .at = {0, 200}, .scene = "1.Home"}},
      .rewards = {{5, "", 0, Target::Object, "GamePlayManager", "ContinuePlay", "", "", "", ""},
                  {6, shell::stored::apple.key, 100, Target::Object, "GeneralFunction",
                   "UpdateApple", "", "", "", ""},
                  // The knife shop lives on the knife game's one persistent "GeneralFunction".
                  {8, "", 0, Target::Object, "GeneralFunction", "VideoUnlock", "", "", "", ""}},
      .storedValues = &stored::table,
  };
  return game;
}

}  // namespace knife
