// The zig-zag path game in the collection: its scenes, its card, its rewarded videos and its
// stored values' claims, whose unlock flags are named by the character table.
#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/root.h"
#include "kit/game.h"
#include "zigzag/stored_values.h"

namespace zigzag {

engine::StoredTable stored::table() {
  engine::StoredTable table{
      "zigzag",
      {bestScore.claim(), coins.claim(), mute.claim(), currentCharacter.claim(),
       dailyRewardTime.claim(), characterName1.claim()}};
  std::ifstream in(engine::assets::path("data/zigzag_characters.json"));
  const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
  if (!data.is_object()) return table;
  for (const nlohmann::json& c : data.value("characters", nlohmann::json::array())) {
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) continue;
    std::string name = c["name"].get<std::string>();
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    engine::StoredClaim claim = characterUnlocked.claim();
    claim.key = name;
    claim.family = false;
    table.claims.push_back(claim);
  }
  return table;
}

const kit::GameDescriptor& descriptor() {
  using Target = kit::Reward::Target;
  static const kit::GameDescriptor game{
      .name = "zigzag",
      .face = {"shell.game.zigzag", "shell_game_zigzag"},
      .scenes = {{"VodUdid", 8}, {"Character", 9}},
      .cards =
          {{.hub = "Main", .page = 2, .button = "Qiuqiu", .at = {350, 330}, .scene = "VodUdid"}},
      .rewards = {{4, stored::coins.key, 30, Target::Scroller, "", "UpdateTotalCoins", "", "", "",
                   ""},
                  {10, "", 0, Target::FlagKey, "", "", stored::characterName1.key, "", "", ""}},
      .storedValues = &stored::table,
  };
  return game;
}

}  // namespace zigzag
