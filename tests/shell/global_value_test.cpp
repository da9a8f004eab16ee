// Shared values: defaults, which reads write their default, the record array and the
// prize-draw date-times.
#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "shell/global_value.h"

using shell::GlobalValue;

namespace {

// Checks each stored value from two sides: through the GlobalValue accessors and through the raw
// keys in engine::store(). Every test builds a Sim before it touches GlobalValue, because the
// store, log and world it inspects are those of that simulated process. SwitchCase rows drive the
// first test, pairing a key with its getter and the default expected while the key is absent. The
// record and date-time tests overwrite the in-memory field between calls, so a correct value
// afterwards has to come from the store.
struct SwitchCase {
  const char* key;
  int (*read)();
  int missing;
  bool writtenAtFirstRead;
};

TEST(GlobalValue, MissingKeysReadTheirDefaultAndOnlyHostSwitchesWriteIt) {
  const SwitchCase cases[] = {
      {"Coin", &GlobalValue::Coin, 0, false},
      {"apple", &GlobalValue::Apple, 0, false},
      {"videoAppear", &GlobalValue::VideoAppear, 0, true},
      {"commentAppear", &GlobalValue::CommentAppear, 0, true},
      {"uiTpyeAppear", &GlobalValue::UITpyeAppear, 1, true},
      {"hutuiAppear", &GlobalValue::HutuiAppear, 0, true},
      {"getNoTest_BL", &GlobalValue::GetNoTest_BL, 100, false},
      {"getShowAdsLevel", &GlobalValue::GetShowAdsLevel, 0, false},
      {"sevenDayValue", &GlobalValue::SevenDayValue, 0, false},
      {"budan", &GlobalValue::Budan, 0, false},
      {"item1", &GlobalValue::Item1, 2, false},
      {"item2", &GlobalValue::Item2, 2, false},
      {"item3", &GlobalValue::Item3, 2, false},
  };
  // One process serves all the rows, which works because no two rows share a key.
  engine::Sim sim;
  for (const SwitchCase& c : cases) {
    SCOPED_TRACE(c.key);
    // The read has to come before the hasKey check, since the read itself is what may write.
    // uiTpyeAppear reads 1 and then exists with 1; getNoTest_BL reads 100 and stays absent.
    EXPECT_EQ(c.read(), c.missing);
    EXPECT_EQ(engine::store().hasKey(c.key), c.writtenAtFirstRead);
    if (c.writtenAtFirstRead) {
      EXPECT_EQ(engine::store().getInt(c.key), c.missing);
    }
    // 7 differs from every default in the table, so a value cached at the first read would fail
    // here.
    engine::store().setInt(c.key, 7);
    EXPECT_EQ(c.read(), 7);  // read through on every access
  }
}

TEST(GlobalValue, SettersWriteTheStoredKeys) {
  engine::Sim sim;
  GlobalValue::SetCoin(120);
  GlobalValue::SetUITpyeAppear(2);
  GlobalValue::SetGetNoTest_BL(40);
  EXPECT_EQ(engine::store().getInt("Coin"), 120);
  EXPECT_EQ(engine::store().getInt("uiTpyeAppear"), 2);
  EXPECT_EQ(engine::store().getInt("getNoTest_BL"), 40);
  // After reopening, the 120 must come back from saved data and not from the instance that took
  // the write.
  sim.reopenStore();
  EXPECT_EQ(GlobalValue::Coin(), 120);
}

TEST(GlobalValue, AllSoundPlayIsTrueOnlyForOne) {
  engine::Sim sim;
  EXPECT_FALSE(GlobalValue::AllSoundPlay());
  EXPECT_FALSE(engine::store().hasKey("allSoundPlay"));
  GlobalValue::SetAllSoundPlay(true);
  EXPECT_EQ(engine::store().getInt("allSoundPlay"), 1);
  EXPECT_TRUE(GlobalValue::AllSoundPlay());
  // A plain nonzero test would pass for 1 and 0 and fail only on this 2.
  engine::store().setInt("allSoundPlay", 2);
  EXPECT_FALSE(GlobalValue::AllSoundPlay());
  GlobalValue::SetAllSoundPlay(false);
  EXPECT_EQ(engine::store().getInt("allSoundPlay"), 0);
}

// Stands in for the knife game's general-function object and its apple label.
class AppleLabel : public engine::Component {
 public:
  // No apple count gives this text, so a changed label proves that the handler ran.
  std::string text = "old";
  void awake() override {
    // The handler ignores the message argument and reads Apple() again, so SetApple must store the
    // count before it sends.
    expose("UpdateApple",
           [this](const std::string&) { text = std::to_string(GlobalValue::Apple()); });
  }
};

TEST(GlobalValue, SettingAppleRefreshesTheKnifeAppleLabelWhenItExists) {
  engine::Sim sim;
  GlobalValue::SetApple(5);  // no knife scene: stored, nothing else
  EXPECT_EQ(engine::store().getInt("apple"), 5);
  EXPECT_FALSE(sim.logged("SendMessage UpdateApple has no receiver on 'GeneralFunction'"));

  AppleLabel* label = sim.world().createObject("GeneralFunction")->addComponent<AppleLabel>();
  GlobalValue::SetApple(42);
  EXPECT_EQ(label->text, "42");
}

TEST(GlobalValue, RecordNumberLoadsTenZerosAndStoresEveryWrite) {
  engine::Sim sim;
  // A leftover one-element array must be replaced by ten zeros, not extended.
  GlobalValue::TheRecordNumber() = {9};
  GlobalValue::LoadRecordNumber();
  EXPECT_EQ(GlobalValue::TheRecordNumber(), std::vector<int>(10, 0));
  EXPECT_FALSE(engine::store().hasKey("TheRecordNumber"));

  // Indexes count from zero, so record 6 is the seventh field of the joined text.
  GlobalValue::SetRecord(6, 1);
  EXPECT_EQ(engine::store().getString("TheRecordNumber"), "0|0|0|0|0|0|1|0|0|0");
  GlobalValue::SetRecord(10, 1);  // out of range: nothing
  GlobalValue::SetRecord(-1, 1);
  EXPECT_EQ(engine::store().getString("TheRecordNumber"), "0|0|0|0|0|0|1|0|0|0");
  EXPECT_EQ(GlobalValue::Record(10), 0);

  // TheRecordNumber() hands out the live array, so this assignment bypasses the write that
  // SetRecord does.
  GlobalValue::TheRecordNumber()[6] = 0;  // a change not stored is lost at the next load
  GlobalValue::LoadRecordNumber();
  EXPECT_EQ(GlobalValue::Record(6), 1);
}

TEST(GlobalValue, PrizeDrawTimeStartsADayBackOnAFreshInstall) {
  engine::Sim sim;
  // The call takes its own clock reading, so two readings around it bracket the result between
  // before - 24 h and after - 24 h.
  shell::DateTime before = GlobalValue::Now();
  GlobalValue::ReadLastChoujiangTime();
  shell::DateTime after = GlobalValue::Now();
  shell::DateTime read = GlobalValue::LastChoujiangTime();
  EXPECT_GE(read, before - std::chrono::hours(24));
  EXPECT_LE(read, after - std::chrono::hours(24));
  std::string stored = engine::store().getString("LastChoujiangTime");
  EXPECT_TRUE(sim.logged("保存抽奖时间：" + stored));

  // Read back in a later run, the same instant.
  GlobalValue::LastChoujiangTime() = {};
  GlobalValue::ReadLastChoujiangTime();
  // Equality holds only if the stored text keeps the full precision of the field.
  EXPECT_EQ(GlobalValue::LastChoujiangTime(), read);
  EXPECT_TRUE(sim.logged("读取上次抽奖时间：" + stored));
}

TEST(GlobalValue, UnreadableDateTimesLogBugAndKeepTheField) {
  engine::Sim sim;
  shell::DateTime marker = GlobalValue::Now() - std::chrono::hours(5);
  GlobalValue::LastAutoOpenChoujiangTime() = marker;
  engine::store().setString("LastAutoOpenChoujiangTime", "yesterday");
  GlobalValue::ReadLastAutoOpenChoujiangTime();
  EXPECT_TRUE(sim.logged("bug"));
  EXPECT_EQ(GlobalValue::LastAutoOpenChoujiangTime(), marker);

  // Refresh stores the field as it stands, not the current time: the five-hour-old marker replaces
  // the unreadable text and is read back.
  GlobalValue::RefreshLastAutoOpenChoujiangTime();
  GlobalValue::LastAutoOpenChoujiangTime() = {};
  GlobalValue::ReadLastAutoOpenChoujiangTime();
  EXPECT_EQ(GlobalValue::LastAutoOpenChoujiangTime(), marker);
  EXPECT_TRUE(sim.logged("读取上次自动打开转盘时间：" + GlobalValue::DateTimeText(marker)));
}

}  // namespace
