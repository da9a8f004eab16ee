// The snake-and-blocks game in the collection: its scene, its cards and its rewarded video.
#include "kit/game.h"
#include "snake/stored_values.h"

namespace snake {

// Describes the snake game to the rest of the program in one table, built on the first call and
// shared by later ones.
const kit::GameDescriptor& descriptor() {
  using Target = kit::Reward::Target;
  // Id 7 is what SpendCoinOrWatchAdToContinue passes to CallVideo, and -1 is the value at which
  // PlayerMovment's relifeTimer countdown rests.
  static const kit::GameDescriptor game{
      .name = "snake",
      .face = {"shell.game.snake", "shell_game_snake"},
      .scenes = {{"Snake", 10}},
      .cards = {{.hub = "Main", .page = 2, .button = "Snake", .at = {175, -110}, .scene = "Snake"},
                {.hub = "Main1",
                 .page = 2,
                 .button = "Snake",
                 .at = {-175, 200},
                 .scene = "Snake",
                 .lockable = true}},
      .rewards = {{7, "", 0, Target::Object, "PlayerManager", "_Continue", "", "", "relifeTimer",
                   "-1"}},
      .storedValues = &stored::table,
  };
  return game;
}

}  // namespace snake
