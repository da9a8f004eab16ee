// The shared stored values: each read and write through the declarations stores the rows
// (keys, kinds, values) the shell has always stored, and every such key is in the shared table.
#include <gtest/gtest.h>

#include <climits>

#include "shell/global_value.h"
#include "shell/pay_journal.h"
#include "shell/stored_values.h"
#include "tests/support/stored_cases.h"

using playbox::testing::text;
using shell::GlobalValue;

TEST(SharedStoredValues, ReadAndWriteTheRowsTheShellAlwaysStored) {
  // Each case gives a name, the rows stored beforehand, the action, the text it must return and
  // the rows expected afterwards, listed in byte order of their keys, so "Coin" precedes "apple".
  // In the first case INT_MAX - 1 plus 5 stops at 2147483647, while apples start from no row and
  // may go below zero.
  const std::vector<playbox::testing::StoredCase> cases = {
      {"the wallet and the apples are counters that stop at the int range",
       {{"Coin", INT_MAX - 1}},
       [] { return text(GlobalValue::AddCoin(5)) + " " + text(GlobalValue::AddApple(-3)); },
       "2147483647 -3",
       "Coin=int:2147483647\napple=int:-3\n"},
      {"the host switches are written with their defaults at the first read",
       {},
       [] {
         // With nothing stored, the four reads give 0, 0, 1 and 0; only the UI type defaults to 1.
         return text(GlobalValue::VideoAppear()) + text(GlobalValue::CommentAppear()) +
                text(GlobalValue::UITpyeAppear()) + text(GlobalValue::HutuiAppear());
       },
       "0010",
       "commentAppear=int:0\nhutuiAppear=int:0\nuiTpyeAppear=int:1\nvideoAppear=int:0\n"},
      {"the shared sound switch is stored as 1 or 0",
       {},
       [] {
         GlobalValue::SetAllSoundPlay(true);
         return text(GlobalValue::AllSoundPlay());
       },
       "true",
       "allSoundPlay=int:1\n"},
      {"the record flags are one string",
       {},
       [] {
         // No string is stored, so all ten flags start at 0; indexes count from 0, so SetRecord(1,
         // 1) changes the second field.
         GlobalValue::LoadRecordNumber();
         GlobalValue::SetRecord(1, 1);
         return "";
       },
       "",
       "TheRecordNumber=string:0|1|0|0|0|0|0|0|0|0\n"},
      {"the prize-draw time is a string",
       {{"LastChoujiangTime", std::string("2026-12-31 10:00:00")}},
       [] {
         // This read must come first, because LastChoujiangTime() takes no text itself; formatting
         // the result must give back the stored string.
         GlobalValue::ReadLastChoujiangTime();
         return GlobalValue::DateTimeText(GlobalValue::LastChoujiangTime());
       },
       "2026-12-31 10:00:00",
       "LastChoujiangTime=string:2026-12-31 10:00:00\n"},
      {"the pay journal is read from its string",
       {{"PayJournal", std::string("3,2,1798000000")}},
       [] { return text(shell::PayJournal::Holds(3)) + text(shell::PayJournal::Holds(2)); },
       "truefalse",
       "PayJournal=string:3,2,1798000000\n"},
  };
  playbox::testing::expectStoredCases(shell::stored::table(), cases);
}
