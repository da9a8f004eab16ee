// The kit's stored values: each read and write through its declarations stores the rows
// (keys, kinds, values) the kit has always stored.
#include <gtest/gtest.h>

#include "kit/currency.h"
#include "kit/music.h"
#include "kit/sound.h"
#include "kit/stored_values.h"
#include "kit/utils.h"
#include "tests/support/stored_cases.h"

using kit::KCurrencyController;
using kit::KCUtils;
using playbox::testing::text;

// Runs small actions against the kit's stored settings and compares both the returned text and the
// rows left in the store. Each case gives a name, the rows to start from, the action, its expected
// text and the expected rows. Reads with nothing stored must leave the rows empty, which shows
// that defaults are not written back.
TEST(KitStoredValues, ReadAndWriteTheRowsTheKitAlwaysStored) {
  const std::vector<playbox::testing::StoredCase> cases = {
      {"a fresh balance is 10 and stores nothing",
       {},
       [] { return text(KCurrencyController::GetBalance()); },
       "10",
       ""},
      {"a credit counts on from the fresh balance",
       {},
       [] {
         // 10 + 5 gives 15, which is stored; the debit of 20 is more than that, so it returns
         // false and the row stays at 15.
         KCurrencyController::CreditBalance(5);
         return text(KCurrencyController::DebitBalance(20));
       },
       "false",
       "ruby=int:15\n"},
      {"the switches are on when nothing is stored",
       {},
       [] { return text(kit::KSound::IsEnabled()) + text(kit::KMusic::IsEnabled()); },
       "truetrue",
       ""},
      {"a switch is on only for a stored 1",
       {{"sound_enabled", 2}, {"music_enabled", 0}},
       [] { return text(kit::KSound::IsEnabled()) + text(kit::KMusic::IsEnabled()); },
       "falsefalse",
       "music_enabled=int:0\nsound_enabled=int:2\n"},
      {"the sound player's own switch is on when nothing is stored, off for a stored 0",
       {},
       [] {
         // The first read finds no row and gives the default; the 0 is then written under the raw
         // key, which also pins the key's name.
         const bool before = kit::stored::isSound.get();
         engine::store().setInt("IsSound", 0);
         return text(before) + text(kit::stored::isSound.get());
       },
       "truefalse",
       "IsSound=int:0\n"},
      {"a bought item is stored as 1",
       {},
       [] {
         const bool before = KCUtils::IsBuyItem();
         KCUtils::SetBuyItem();
         return text(before) + text(KCUtils::IsBuyItem());
       },
       "falsetrue",
       "buy_item=int:1\n"},
      {"an action's time is the text of a double under action + \"_time\"",
       {},
       [] {
         KCUtils::SetActionTime("daily_gift", 1000.5);
         return KCUtils::DoubleToString(KCUtils::GetActionTime("daily_gift"));
       },
       "1000.5",
       "daily_gift_time=string:1000.5\n"},
  };
  // Expected rows are listed by key, not in the order they were written: music_enabled comes
  // before sound_enabled.
  playbox::testing::expectStoredCases(kit::stored::table(), cases);
}
