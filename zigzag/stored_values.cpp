// The zig-zag game's claims: the unlock flags' keys come from the character table.
#include "zigzag/stored_values.h"

#include <cctype>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/assets/root.h"

namespace zigzag::stored {

// Starts from the fixed claims and adds one per named character, so a character file that cannot
// be read still leaves a usable table.
engine::StoredTable table() {
  engine::StoredTable table{
      "zigzag",
      {bestScore.claim(), coins.claim(), mute.claim(), currentCharacter.claim(),
       dailyRewardTime.claim(), characterName1.claim()}};
  std::ifstream in(engine::assets::path("data/zigzag_characters.json"));
  // With exceptions turned off, a failed parse yields a discarded value, which is not an object
  // and so ends at the next check.
  const nlohmann::json data = nlohmann::json::parse(in, nullptr, false);
  if (!data.is_object()) return table;
  for (const nlohmann::json& c : data.value("characters", nlohmann::json::array())) {
    if (!c.is_object() || !c.contains("name") || !c["name"].is_string()) continue;
    std::string name = c["name"].get<std::string>();
    // The cast matters: toupper is undefined for negative char values.
    for (char& ch : name) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    engine::StoredClaim claim = characterUnlocked.claim();
    claim.key = name;
    claim.family = false;
    table.claims.push_back(claim);
  }
  return table;
}

}  // namespace zigzag::stored
