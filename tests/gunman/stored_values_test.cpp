// The stair gunman's stored values: each read and write through its declarations stores the
// rows (keys, kinds, values) the game has always stored.
#include <gtest/gtest.h>

#include "gunman/stored_values.h"
#include "tests/support/stored_cases.h"

using playbox::testing::text;
namespace stored = gunman::stored;

// Each case lists a name, the rows stored beforehand, the calls to make, the text they return and
// the rows expected afterwards. An empty row list stands for a store with nothing in it.
TEST(GunmanStoredValues, ReadAndWriteTheRowsTheGameAlwaysStored) {
  const std::vector<playbox::testing::StoredCase> cases = {
      {"a fresh level is 1 and counts on from there",
       {},
       [] {
         // The read goes into a local first because C++ may evaluate the operands of + in either
         // order. With add(1) run first, the text would be "2 2" instead of "1 2".
         const int first = stored::currentLevel.get();
         return text(first) + " " + text(stored::currentLevel.add(1));
       },
       "1 2",
       "CurrentLevel=int:2\n"},
      {"a score of 0 at the start stores no best",
       {},
       [] { return text(stored::highScore.offer(0)); },
       "0",
       ""},
      {"only a higher score becomes the best",
       {{"HIGHSCORE", 9}},
       [] {
         // Starting from 9, offering 4 returns the standing best, 9, and offering 10 returns 10.
         // The local keeps the lower offer first; reversed, both calls would return 10.
         const int lower = stored::highScore.offer(4);
         return text(lower) + " " + text(stored::highScore.offer(10));
       },
       "9 10",
       "HIGHSCORE=int:10\n"},
      {"points, the lifetime score and the games played are counters",
       {},
       [] {
         // The counters start from nothing, so each ends at the amount added. The expected rows
         // are in key order, not in the order of these calls.
         stored::specialPoints.add(30);
         stored::lifeTimeScore.add(7);
         return text(stored::numberOfGames.add(1));
       },
       "1",
       "LIFETIMESCORE=int:7\nNUMBER_OF_GAMES=int:1\nSPECIALPOINTS=int:30\n"},
      {"the bought guns and the gun in use are strings",
       {},
       [] {
         stored::boughtItems.set("Pistol,");
         stored::shopItemToUse.set("Pistol");
         return "";
       },
       "",
       "BOUGHTITEMS=string:Pistol,\nSHOPITEMTOUSE=string:Pistol\n"},
      {"the tutorial and the like page are stored as 1",
       {},
       [] {
         // A true flag is kept as an int row, so the expected kind is int and not a boolean.
         stored::tutorialShown.set(true);
         stored::facebookLiked.set(true);
         return "";
       },
       "",
       "FACEBOOKLIKED=int:1\nTUTORIALSHOWN=int:1\n"},
      {"any stored value but 0 means the page was liked",
       {{"FACEBOOKLIKED", 2}},
       [] { return text(stored::facebookLiked.get()); },
       "true",
       "FACEBOOKLIKED=int:2\n"},
  };
  playbox::testing::expectStoredCases(stored::table(), cases);
}
