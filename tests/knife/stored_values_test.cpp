// The knife game's stored values: each read and write through its declarations stores the
// rows (keys, kinds, values) the game has always stored.
#include <gtest/gtest.h>

#include "knife/game2_manager.h"
#include "knife/stored_values.h"
#include "tests/support/stored_cases.h"

using knife::Game2Manager;
using playbox::testing::text;
namespace stored = knife::stored;

TEST(KnifeStoredValues, ReadAndWriteTheRowsTheGameAlwaysStored) {
  // Each case gives its name, the rows stored beforehand, the step to run, the text the step must
  // return and the rows that must be left, one "key=kind:value" line each. An empty last string
  // means that nothing may be stored, so a read that wrote its default back would fail.
  const std::vector<playbox::testing::StoredCase> cases = {
      {"a fresh best score reads 0 and stores nothing",
       {},
       [] { return text(Game2Manager::HighScore()); },
       "0",
       ""},
      {"the first game over stores its score, even 0",
       {},
       [] {
         // A missing best score also reads as 0, so a bare "is it higher" test would find 0 no
         // better than 0 and store nothing; the row must appear all the same.
         Game2Manager::setHighScore(0);
         return "";
       },
       "",
       "Player's HighScore=int:0\n"},
      {"a lower score leaves the best",
       {{"Player's HighScore", 5}},
       [] {
         // 3 is below the stored 5, so the write is dropped and both the read and the row stay at
         // 5.
         Game2Manager::setHighScore(3);
         return text(Game2Manager::HighScore());
       },
       "5",
       "Player's HighScore=int:5\n"},
      {"a higher score becomes the best",
       {{"Player's HighScore", 5}},
       [] {
         Game2Manager::setHighScore(8);
         return "";
       },
       "",
       "Player's HighScore=int:8\n"},
      {"sound and vibration are on when nothing is stored",
       {},
       [] { return text(Game2Manager::Sound()) + text(Game2Manager::Vibration()); },
       "truetrue",
       ""},
      {"switches are stored as 1 and 0",
       {},
       [] {
         // Off is written as a 0 row, not by removing the row, because a missing row reads as on.
         // The next case covers other values: a stored 2 reads as off.
         Game2Manager::setSound(false);
         Game2Manager::setVibration(true);
         return "";
       },
       "",
       "GameSound=int:0\nGameVibration=int:1\n"},
      {"a switch is on only for a stored 1",
       {{"GameSound", 2}, {"GameVibration", 1}},
       [] { return text(Game2Manager::Sound()) + text(Game2Manager::Vibration()); },
       "falsetrue",
       "GameSound=int:2\nGameVibration=int:1\n"},
      {"the chosen knife and the old apple count are plain ints",
       {},
       [] {
         // The sum 3 + 4 = 7 checks both reads in one text, and the rows show which key holds
         // which number. They are listed by key, not in the order written.
         Game2Manager::setSelectedKnifeIndex(3);
         Game2Manager::setApple(4);
         return text(Game2Manager::SelectedKnifeIndex() + Game2Manager::Apple());
       },
       "7",
       "Player's Apple=int:4\nSelectedKnifeIndex=int:3\n"},
      {"the gift time is read from its file-time string",
       {{"LastBonusTime", std::string("116444736000000000")}},
       [] { return text(Game2Manager::GiftAvalible()); },
       "true",
       "LastBonusTime=string:116444736000000000\n"},
      {"an owned knife is stored as 1 under its index",
       {},
       [] {
         // The index becomes the end of the key, so at(3) writes KnifeUnlock_3. Setting false
         // leaves a row of 0, and the neighbouring index keeps its own row.
         stored::knifeUnlock.at(3).set(true);
         stored::knifeUnlock.at(4).set(false);
         return text(stored::knifeUnlock.at(3).get());
       },
       "true",
       "KnifeUnlock_3=int:1\nKnifeUnlock_4=int:0\n"},
  };
  playbox::testing::expectStoredCases(stored::table(), cases);
}
