// The zig-zag game's stored values: each read and write through its declarations stores the
// rows (keys, kinds, values) the game has always stored.
#include <gtest/gtest.h>

#include "tests/support/stored_cases.h"
#include "zigzag/stored_values.h"

using playbox::testing::text;
namespace stored = zigzag::stored;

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
         const bool before = stored::mute.get();
         stored::mute.set(true);
         return text(before) + text(stored::mute.get());
       },
       "falsetrue",
       "MutePreference=int:1\n"},
      {"the character in use, the reward time and the character waiting for a video",
       {},
       [] {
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
         return text(stored::characterUnlocked.at("CANDY").get()) +
                text(stored::characterUnlocked.at("GEM").get());
       },
       "truefalse",
       "CANDY=int:1\nGEM=int:2\n"},
  };
  playbox::testing::expectStoredCases(stored::table(), cases);
}
