// The bird game's stored values: each read and write through its declarations stores the rows
// (keys, kinds, values) the game has always stored.
#include <gtest/gtest.h>

#include "bird/shop.h"
#include "bird/stored_values.h"
#include "tests/support/stored_cases.h"

using playbox::testing::text;
namespace stored = bird::stored;

// Each case lists what it shows, the rows present beforehand, a step that goes through the
// declarations, the text that step must return, and the rows that must be there afterwards. Those
// rows are written key=kind:value, one to a line, in byte order of the keys, so RE comes before RS
// although RS is set first.
TEST(BirdStoredValues, ReadAndWriteTheRowsTheGameAlwaysStored) {
  const std::vector<playbox::testing::StoredCase> cases = {
      {"a restart is stored as 2 in both keys, and its end as 1",
       {},
       [] {
         // With no rows stored, both flags must read false, which gives the first half of
         // "falsetrue".
         const bool before = stored::restartStart.get() || stored::restartEnter.get();
         stored::restartStart.set(true);
         stored::restartEnter.set(true);
         // Ending one flag writes 1 over its 2 instead of removing the row, and leaves RE at 2, so
         // the read below is still true.
         stored::restartStart.set(false);
         return text(before) + text(stored::restartEnter.get());
       },
       "falsetrue",
       "RE=int:2\nRS=int:1\n"},
      {"a restart is pending only for a stored 2",
       {{"RS", 1}, {"RE", 3}},
       [] { return text(stored::restartStart.get()) + text(stored::restartEnter.get()); },
       "falsefalse",
       "RE=int:3\nRS=int:1\n"},
      {"the mode, the bird in use and the waiting bird",
       {},
       [] {
         stored::whatMode.set(2);
         stored::whatBird.set(4);
         // birdKey counts from 0 but the keys from 1, so index 2 is stored as the string BS3.
         stored::unClickBirdKey.set(bird::birdKey(2));
         return "";
       },
       "",
       "UnClickBirdKey=string:BS3\nWhatBird=int:4\nWhatMode=int:2\n"},
      {"deaths and the wallet are counters",
       {{"DEATHCOUNT", 5}},
       [] { return text(stored::deathCount.add(1)) + " " + text(stored::bill.add(1)); },
       "6 1",
       "Bill=int:1\nDEATHCOUNT=int:6\n"},
      {"the first score is stored, even 0",
       {},
       [] { return text(stored::bestScore.offer(0)); },
       "0",
       "BESTscore=int:0\n"},
      {"a lower score leaves the best",
       {{"BESTscore", 7}},
       [] { return text(stored::bestScore.offer(3)); },
       "7",
       "BESTscore=int:7\n"},
      {"a bought bird is stored as 2 under its key",
       {},
       [] {
         stored::birdOwned.withKey(bird::birdKey(1)).set(true);
         // Reading a bird with no row gives false and must not create BS20.
         return text(stored::birdOwned.withKey(bird::birdKey(19)).get());
       },
       "false",
       "BS2=int:2\n"},
      {"a bird is owned and the advert button gone only for a stored 2",
       {{"BS20", 2}, {"BS5", 1}, {"ADS", 2}},
       [] {
         return text(stored::birdOwned.withKey(bird::birdKey(19)).get()) +
                text(stored::birdOwned.withKey(bird::birdKey(4)).get()) + text(stored::ads.get());
       },
       "truefalsetrue",
       "ADS=int:2\nBS20=int:2\nBS5=int:1\n"},
  };
  playbox::testing::expectStoredCases(stored::table(), cases);
}
