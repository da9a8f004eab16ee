// The chicken-and-egg toy in the collection: its scene and its card.
#include "kit/game.h"

namespace chicken {

const kit::GameDescriptor& descriptor() {
  using Card = kit::HubCard;
  static const kit::GameDescriptor game{
      .name = "chicken",
      .face = {"shell.game.chicken", "shell_game_chicken"},
      .scenes = {{"Chicken", 5}},
      .cards = {{.hub = "Main",
                 .page = 2,
                 .button = "Chicken",
                 .at = {-350, 330},
                 .scene = "Chicken",
                 .opens = Card::Opens::AskingLayout}},
  };
  return game;
}

}  // namespace chicken
