// `playbox settings`: each verb against a real store folder.
#include <gtest/gtest.h>

#include <sstream>

#include "app/settings_command.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"

using namespace playbox;

namespace {

struct Result {
  int code;
  std::string out, err;
};

class SettingsCommand : public ::testing::Test {
 protected:
  // Calls the command in-process with one fixed folder, "cmd" under the Sim's data directory, so
  // the calls of one test build on each other's stored values. The text of both streams is copied
  // out with the exit code.
  Result run(std::vector<std::string> args) {
    std::ostringstream out, err;
    int code = runSettingsCommand(sim.dataDir() / "cmd", args, out, err);
    return {code, out.str(), err.str()};
  }
  engine::Sim sim;
};

TEST_F(SettingsCommand, SetGetListDeleteClear) {
  EXPECT_EQ(run({"set", "Coin", "int", "250"}).code, 0);
  EXPECT_EQ(run({"set", "ratio", "float", "0.5"}).code, 0);
  EXPECT_EQ(run({"set", "LastBonusTime", "string", "133000000000000000"}).code, 0);
  EXPECT_EQ(run({"get", "Coin"}).out, "int 250\n");
  EXPECT_EQ(run({"list"}).out,
            "shared\tCoin int 250\nknife\tLastBonusTime string 133000000000000000\nratio float "
            "0.5\n");
  EXPECT_EQ(run({"delete", "Coin"}).code, 0);
  EXPECT_EQ(run({"get", "Coin"}).code, 1);
  EXPECT_EQ(run({"clear"}).code, 0);
  EXPECT_EQ(run({"list"}).out, "");
}

TEST_F(SettingsCommand, BadInputIsRefusedAndStoresNothing) {
  // The whole text has to be a number: "12abc" is refused, not cut down to 12.
  EXPECT_EQ(run({"set", "Coin", "int", "12abc"}).code, 2);
  EXPECT_EQ(run({"set", "Coin", "double", "1"}).code, 2);
  EXPECT_EQ(run({"frobnicate"}).code, 2);
  EXPECT_EQ(run({}).code, 2);
  EXPECT_EQ(run({"list"}).out, "");
}

// Each key a game declares is led by that game (or "shared") and a tab; any other key, or one
// that only looks like a declared family, is listed as it always was.
TEST_F(SettingsCommand, ListNamesTheGameEachKnownKeyBelongsTo) {
  struct Case {
    std::string key, kind, value, line;
  };
  const Case cases[] = {
      {"BS7", "int", "2", "bird\tBS7 int 2"},
      {"BS7x", "int", "2", "BS7x int 2"},
      {"Bill", "int", "40", "bird\tBill int 40"},
      {"CANDY", "int", "1", "zigzag\tCANDY int 1"},
      {"Coin", "int", "250", "shared\tCoin int 250"},
      {"HIGHSCORE", "int", "12", "gunman\tHIGHSCORE int 12"},
      {"KnifeUnlock_3", "int", "1", "knife\tKnifeUnlock_3 int 1"},
      {"SnakeSound", "int", "0", "snake\tSnakeSound int 0"},
      {"daily_gift_time", "string", "1000.5", "kit\tdaily_gift_time string 1000.5"},
      {"ratio", "float", "0.5", "ratio float 0.5"},
      {"ruby", "int", "10", "kit\truby int 10"},
      {"shared\tCoin", "int", "1", "shared\\tCoin int 1"},
  };
  std::string want;
  for (const Case& c : cases) {
    ASSERT_EQ(run({"set", c.key, c.kind, c.value}).code, 0) << c.key;
    want += c.line + "\n";
  }
  EXPECT_EQ(run({"list"}).out, want);
}

// A key or string holding a newline must not print as two lines of the listing.
TEST_F(SettingsCommand, ControlBytesInKeysAndStringsArePrintedEscaped) {
  struct Case {
    std::string key, value, line;
  };
  // Keys run from a to e because the expected listing is joined in array order while the command
  // prints in key order. The explicit length 6 keeps the zero byte inside the string: ESC, [, 2,
  // J, NUL, DEL. Backslashes are doubled, so a key with a literal backslash and n stays distinct
  // from one with a newline, and the UTF-8 bytes pass unchanged.
  const Case cases[] = {
      {"a\nCoin int 999999", "x", "a\\nCoin int 999999 string x"},
      {"b", "line\nCoin int 1\r", "b string line\\nCoin int 1\\r"},
      {"c\tk", std::string("\x1b[2J\0\x7f", 6), "c\\tk string \\x1b[2J\\x00\\x7f"},
      {"d\\n", "back\\slash", "d\\\\n string back\\\\slash"},
      {"e", "plain text, caf\xc3\xa9", "e string plain text, caf\xc3\xa9"},
  };
  std::string want;
  for (const Case& c : cases) {
    ASSERT_EQ(run({"set", c.key, "string", c.value}).code, 0) << c.line;
    want += c.line + "\n";
  }
  EXPECT_EQ(run({"list"}).out, want);
  EXPECT_EQ(run({"get", cases[1].key}).out, "string line\\nCoin int 1\\r\n");
  EXPECT_EQ(run({"get", "no\nsuch"}).err, "no key no\\nsuch\n");
}

// While a game runs with the folder, its copy of the settings would overwrite any change.
TEST_F(SettingsCommand, ChangesAreRefusedWhileAGameHoldsTheFolder) {
  ASSERT_EQ(run({"set", "Coin", "int", "5"}).code, 0);
  {
    DataDirLock game;
    ASSERT_TRUE(game.lock(sim.dataDir() / "cmd", /*exclusive=*/true));
    const std::vector<std::vector<std::string>> changes = {
        {"set", "Coin", "int", "6"}, {"delete", "Coin"}, {"clear"}};
    for (const auto& args : changes) {
      Result r = run(args);
      EXPECT_EQ(r.code, 1) << args[0];
      EXPECT_NE(r.err.find("the game is running"), std::string::npos) << r.err;
    }
    // Reading is harmless.
    EXPECT_EQ(run({"get", "Coin"}).out, "int 5\n");
  }
  EXPECT_EQ(run({"set", "Coin", "int", "7"}).code, 0);
  EXPECT_EQ(run({"get", "Coin"}).out, "int 7\n");
}

}  // namespace
