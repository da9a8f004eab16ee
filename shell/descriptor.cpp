// The shell in the collection: the start-up screen and both hubs (first in the build order),
// the games of later versions (a card and a placeholder each) and the coin video.
#include "kit/game.h"
#include "shell/stored_values.h"

namespace shell {

const kit::GameDescriptor& descriptor() {
  using Target = kit::Reward::Target;
  static const kit::GameDescriptor shell{
      .name = "shell",
      .scenes = {{"Launch", 0},
                 {"Main", 3},
                 {"Main1", 4},
                 {"Loading", 11, {"shell.game.runner", "shell_game_runner"}},
                 {"Block", 12, {"shell.game.block", "shell_game_block"}},
                 {"2.StartJump", 13, {"shell.game.jump", "shell_game_jump"}}},
      .cards =
          {{.hub = "Main1", .page = 1, .button = "Paokuxia", .at = {-350, 200}, .scene = "Loading"},
           {.hub = "Main1", .page = 1, .button = "Block", .at = {350, 200}, .scene = "Block"},
           {.hub = "Main1", .page = 2, .button = "Jump", .at = {175, 200}, .scene = "2.StartJump"}},
      .rewards = {{1, stored::coin.key, 500, Target::None, "", "", "", "", "", ""}},
      .storedValues = &stored::table,
  };
  return shell;
}

}  // namespace shell
