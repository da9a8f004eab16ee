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
            "Coin int 250\nLastBonusTime string 133000000000000000\nratio float 0.5\n");
  EXPECT_EQ(run({"delete", "Coin"}).code, 0);
  EXPECT_EQ(run({"get", "Coin"}).code, 1);
  EXPECT_EQ(run({"clear"}).code, 0);
  EXPECT_EQ(run({"list"}).out, "");
}

TEST_F(SettingsCommand, BadInputIsRefusedAndStoresNothing) {
  EXPECT_EQ(run({"set", "Coin", "int", "12abc"}).code, 2);
  EXPECT_EQ(run({"set", "Coin", "double", "1"}).code, 2);
  EXPECT_EQ(run({"frobnicate"}).code, 2);
  EXPECT_EQ(run({}).code, 2);
  EXPECT_EQ(run({"list"}).out, "");
}

}  // namespace
