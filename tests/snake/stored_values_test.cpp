// The snake game's stored values: each read and write through its declarations stores the rows
// (keys, kinds, values) the game has always stored.
#include <gtest/gtest.h>

#include "snake/stored_values.h"
#include "tests/support/stored_cases.h"

using playbox::testing::text;
namespace stored = snake::stored;

// Expected rows are spelled out as literal text, so a renamed key or changed kind fails here even
// when reads and writes still agree with each other.
TEST(SnakeStoredValues, ReadAndWriteTheRowsTheGameAlwaysStored) {
  const std::vector<playbox::testing::StoredCase> cases = {
      {"a first run at 0 stores no best",
       {},
       [] { return text(stored::highScore.offer(0)); },
       "0",
       ""},
      {"only a higher score becomes the best",
       {{"_HighScore", 9}},
       [] {
         // Offered first in its own statement because the operands of + have no fixed order: were
         // 12 offered first, this would read 12, not 9.
         const int lower = stored::highScore.offer(4);
         return text(lower) + " " + text(stored::highScore.offer(12));
       },
       "9 12",
       "_HighScore=int:12\n"},
      {"the sound switch is on unless 0 is stored",
       {{"SnakeSound", 2}},
       [] {
         // The stored 2 reads as true, so the negation writes 0.
         const bool before = stored::sound.get();
         stored::sound.set(!before);
         return text(before) + text(stored::sound.get());
       },
       "truefalse",
       "SnakeSound=int:0\n"},
      {"the sound switch is on when nothing is stored",
       {},
       [] { return text(stored::sound.get()); },
       "true",
       ""},
      {"the skin in use and the owned skins",
       {},
       [] {
         // The snapshot sorts by key, so SelectedID precedes _UnlockSave whatever the order of
         // these writes.
         stored::selectedID.set(2);
         stored::unlockSave.set("packed");
         return text(stored::unlockSave.has());
       },
       "true",
       "SelectedID=int:2\n_UnlockSave=string:packed\n"},
  };
  playbox::testing::expectStoredCases(stored::table(), cases);
}
