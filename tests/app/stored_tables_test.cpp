// The tables of stored values together: no key is declared twice with another kind, rule,
// default or owner, and each stored key is put down to the right game.
#include <gtest/gtest.h>

#include "kit/game.h"

using engine::StoredTable;

// The shipped tables go through the same check that the next test feeds by hand. Comparing the
// whole returned list with an empty one, rather than its size, makes a failure print the text of
// each clash.
TEST(StoredTables, NoTwoDeclarationsOfOneKeyDisagree) {
  EXPECT_EQ(engine::claimClashes(kit::storedTables()), std::vector<std::string>{});
}

// The check itself: what it must report and what it must let pass.
TEST(StoredTables, TheClashCheckReportsEveryDisagreement) {
  struct Case {
    // Printed when a case fails; it plays no part in the check.
    const char* what;
    std::vector<StoredTable> tables;
    std::vector<std::string> clashes;
  };
  // A clash sentence names both declarations in table order, each with its owner, kind, rule and
  // default. Two int values for 'WhatMode' with defaults 0 and 1 give one sentence ending in '0'
  // and '1', while an exact repeat gives none. The wording is compared in full, so a change to the
  // message text breaks these cases.
  const Case cases[] = {
      {"the same declaration twice in one table",
       {{"knife",
         {engine::StoredInt{"SelectedKnifeIndex", 0}.claim(),
          engine::StoredInt{"SelectedKnifeIndex", 0}.claim()}}},
       {}},
      {"another default",
       {{"bird", {engine::StoredInt{"WhatMode", 0}.claim()}},
        {"bird", {engine::StoredInt{"WhatMode", 1}.claim()}}},
       {"'WhatMode' is claimed by bird (int value, default '0') and by bird (int value, default "
        "'1')"}},
      {"another kind",
       {{"gunman", {engine::StoredText{"HIGHSCORE"}.claim()}},
        {"gunman", {engine::StoredBest{"HIGHSCORE"}.claim()}}},
       {"'HIGHSCORE' is claimed by gunman (string text, default '') and by gunman (int best, "
        "default '0')"}},
      {"another rule",
       {{"shared", {engine::StoredCounter{"Coin"}.claim(), engine::StoredInt{"Coin"}.claim()}}},
       {"'Coin' is claimed by shared (int counter, default '0') and by shared (int value, "
        "default '0')"}},
      {"another owner",
       {{"shared", {engine::StoredCounter{"Coin"}.claim()}},
        {"snake", {engine::StoredCounter{"Coin"}.claim()}}},
       {"'Coin' is claimed by shared (int counter, default '0') and by snake (int counter, "
        "default '0')"}},
      {"a family with another default",
       {{"knife", {engine::StoredFlagFamily{"KnifeUnlock_"}.claim()}},
        {"knife", {engine::StoredFlagFamily{"KnifeUnlock_", true}.claim()}}},
       {"'KnifeUnlock_<n>' is claimed by knife (int flag, default '0') and by knife (int flag, "
        "default '1')"}},
  };
  for (const Case& c : cases) EXPECT_EQ(engine::claimClashes(c.tables), c.clashes) << c.what;
}

// An empty owner means that no game declares the key. Family members need a number after the
// prefix: "KnifeUnlock_12" belongs to knife, but "KnifeUnlock_x" and the bare "KnifeUnlock_"
// belong to nobody. Case matters too: "CANDY" is zigzag's and "Candy" is unowned, as "BESTscore"
// is bird's and "BESTSCORE1" zigzag's.
TEST(StoredTables, EachStoredKeyBelongsToTheGameThatDeclaresIt) {
  struct Case {
    const char* key;
    const char* owner;
  };
  const Case cases[] = {
      {"Coin", "shared"},
      {"PayJournal", "shared"},
      {"ruby", "kit"},
      {"daily_gift_time", "kit"},
      {"_time", ""},
      {"Player's HighScore", "knife"},
      {"KnifeUnlock_12", "knife"},
      {"KnifeUnlock_x", ""},
      {"KnifeUnlock_", ""},
      {"BESTscore", "bird"},
      {"BS20", "bird"},
      {"BS", ""},
      {"_HighScore", "snake"},
      {"SnakeSound", "snake"},
      {"FACEBOOKLIKED", "gunman"},
      {"BESTSCORE1", "zigzag"},
      {"CANDY", "zigzag"},
      {"Candy", ""},
      {"ratio", ""},
      {"GameSound", "knife"},
      {"allSoundPlay", "shared"},
      {"IsSound", "kit"},
      {"LastBonusTime", "knife"},
      {"UnClickBirdKey", "bird"},
  };
  const std::vector<StoredTable> tables = kit::storedTables();
  for (const Case& c : cases) EXPECT_EQ(engine::ownerOf(tables, c.key), c.owner) << c.key;
}
