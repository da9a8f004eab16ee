// The zig-zag path game in the collection: its scenes, its card and its rewarded videos.
#include "kit/game.h"

namespace zigzag {

const kit::GameDescriptor& descriptor() {
  using Target = kit::Reward::Target;
  static const kit::GameDescriptor game{
      .name = "zigzag",
      .face = {"shell.game.zigzag", "shell_game_zigzag"},
      .scenes = {{"VodUdid", 8}, {"Character", 9}},
      .cards =
          {{.hub = "Main", .page = 2, .button = "Qiuqiu", .at = {350, 330}, .scene = "VodUdid"}},
      .rewards = {{4, "TARVIK_COINS", 30, Target::Scroller, "", "UpdateTotalCoins", "", "", "", ""},
                  {10, "", 0, Target::FlagKey, "", "", "characterName1", "", "", ""}},
  };
  return game;
}

}  // namespace zigzag
