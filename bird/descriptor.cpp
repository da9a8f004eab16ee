// The voice-controlled bird game in the collection: its scene, its featured card and its
// rewarded videos.
#include "bird/stored_values.h"
#include "kit/game.h"

namespace bird {

const kit::GameDescriptor& descriptor() {
  using Card = kit::HubCard;
  using Target = kit::Reward::Target;
  static const kit::GameDescriptor game{
      .name = "bird",
      .face = {"shell.game.bird", "shell_game_bird"},
      .scenes = {{"SoundBird", 6}},
      .cards = {{.hub = "Main",
                 .page = 1,
                 .button = "Sound",
                 .at = {0, 160},
                 .scene = "SoundBird",
                 .opens = Card::Opens::AskingMicrophone,
                 .scale = 1.7f}},
      .rewards = {{2, stored::bill.key, 100, Target::None, "", "", "", "", "", ""},
                  // Only the bird-shop panel whose Key is the one the player asked about.
                  {11, "", 0, Target::Matching, "", "VideoOnClick", stored::unClickBirdKey.key,
                   "Key", "", ""}},
      .storedValues = &stored::table,
  };
  return game;
}

}  // namespace bird
