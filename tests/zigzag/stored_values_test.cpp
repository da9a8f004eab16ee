// The zig-zag game's stored values: each read and write through its declarations stores the
// rows (keys, kinds, values) the game has always stored.
#include <gtest/gtest.h>

#include "tests/support/stored_cases.h"
#include "tests/zigzag/zigzag_fixture.h"
#include "zigzag/stored_values.h"

using playbox::testing::text;
namespace stored = zigzag::stored;

// Two routes lead to the same stored rows. The first test gives expectStoredCases a list of cases,
// each with the rows stored beforehand, a lambda that uses the declarations, the text it returns
// and the rows expected afterwards. The second buys a character on the loaded screen and reads the
// raw keys.
TEST(ZigzagStoredValues, ReadAndWriteTheRowsTheGameAlwaysStored) {
  const std::vector<playbox::testing::StoredCase> cases = {
      {"a first score of 0 stores no best",
       {},
       [] { return text(stored::bestScore.offer(0)); },
       "0",
       ""},
      {"only a higher score becomes the best",
       {{"BESTSCORE1", 9}},
       [] {
         // Kept in its own statement because the operands of + have no fixed evaluation order:
         // offer(11) running first would make this 11 instead of 9.
         const int lower = stored::bestScore.offer(4);
         return text(lower) + " " + text(stored::bestScore.offer(11));
       },
       "9 11",
       "BESTSCORE1=int:11\n"},
      {"the wallet is a counter",
       {{"TARVIK_COINS", 40}},
       [] { return text(stored::coins.add(-15)); },
       "25",
       "TARVIK_COINS=int:25\n"},
      {"mute is on only for a stored 1",
       {{"MutePreference", 2}},
       [] {
         // Read before set replaces the row: the stored 2 gives false, the new 1 gives true.
         const bool before = stored::mute.get();
         stored::mute.set(true);
         return text(before) + text(stored::mute.get());
       },
       "falsetrue",
       "MutePreference=int:1\n"},
      {"the character in use, the reward time and the character waiting for a video",
       {},
       [] {
         // The expected rows are in key order, not the order of these writes: 'G' sorts before
         // '_', and lower case comes last.
         stored::currentCharacter.set(3);
         stored::dailyRewardTime.set("638000000000000000");
         stored::characterName1.set("CANDY");
         return text(stored::currentCharacter.get());
       },
       "3",
       "TARVIKGAMES_DAILY_REWARD_TIME=string:638000000000000000\nTARVIK_CURRENT_CHARACTER="
       "int:3\ncharacterName1=string:CANDY\n"},
      {"a character is owned when 1 is stored under its upper-cased name",
       {{"GEM", 2}},
       [] {
         stored::characterUnlocked.at("CANDY").set(true);
         // Reading GEM gives false for its 2 and leaves that row unchanged.
         return text(stored::characterUnlocked.at("CANDY").get()) +
                text(stored::characterUnlocked.at("GEM").get());
       },
       "truefalse",
       "CANDY=int:1\nGEM=int:2\n"},
  };
  playbox::testing::expectStoredCases(stored::table(), cases);
}

// The screen's characters are owned under the keys the table claims, and buying one on the
// screen stores its flag and the price as the game always did.
TEST(ZigzagStoredValues, BuyingOnTheScreenStoresAFlagUnderAKeyTheTableClaims) {
  // The fixture runs this lambda before loading the scene, so the screen starts with 100 coins
  // stored.
  zigzagtest::ZigzagGame screen("Character", [] { engine::store().setInt("TARVIK_COINS", 100); });
  const engine::StoredTable table = stored::table();
  auto* row = screen.sim.get<zigzag::CharacterScroller>("CharacterScroller");
  ASSERT_NE(row, nullptr);
  zigzag::CharacterInfo* bought = nullptr;
  for (const engine::Ref<engine::Object>& o : row->listCharacter) {
    auto* info = o->getComponent<zigzag::CharacterInfo>();
    EXPECT_EQ(engine::ownerOf({table}, info->characterName), "zigzag") << info->characterName;
    // Keeps the first affordable character without leaving the loop, so the key check above still
    // covers the rest.
    if (!bought && !info->isFree && info->characterPrice <= 100) bought = info;
  }
  ASSERT_NE(bought, nullptr) << "a character the wallet can pay for";
  ASSERT_TRUE(bought->Unlock());
  screen.sim.reopenStore();
  EXPECT_EQ(engine::store().getInt(bought->characterName, 0), 1);
  EXPECT_EQ(engine::store().getInt("TARVIK_COINS"), 100 - bought->characterPrice);
}
