// KCUtils, KCurrencyController, KJobWorker and the screen fader over a simulated process.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "kit/clock.h"
#include "kit/currency.h"
#include "kit/screen_fader.h"
#include "kit/utils.h"

namespace {

using engine::Sim;
using kit::KCurrencyController;
using kit::KCUtils;

// Checks the kit's helpers for stored values, timed actions, currency and scene loading. Each test
// owns a Sim, which stands for one run of the program with its own store and callbacks. Time-based
// tests freeze the kit's clock and advance it by hand, and the loading tests run simulated frames
// to follow the fader. Many checks read the raw store as well as the helper, since the stored form
// has to stay readable.
TEST(KCUtils, BoolsAreStoredAsOneOrZero) {
  Sim sim;
  EXPECT_TRUE(KCUtils::GetBool("flag", true));
  EXPECT_FALSE(KCUtils::GetBool("flag", false));
  KCUtils::SetBool("flag", true);
  EXPECT_EQ(engine::store().getInt("flag"), 1);
  EXPECT_TRUE(KCUtils::GetBool("flag", false));
  KCUtils::SetBool("flag", false);
  // The fallback of 7 tells a stored 0 from a missing key.
  EXPECT_EQ(engine::store().getInt("flag", 7), 0);
  EXPECT_FALSE(KCUtils::GetBool("flag", true));
  engine::store().setInt("flag", 2);  // only 1 reads as true
  EXPECT_FALSE(KCUtils::GetBool("flag", true));
}

TEST(KCUtils, DoublesRoundTripThroughTheirShortestText) {
  Sim sim;
  // Values that strain the text form: a fraction without an exact binary form, one that does not
  // end, a long one, a tiny negative and a large power of ten. The comparisons are exact, so a
  // single lost digit fails.
  const double values[] = {0.1, 1.0 / 3.0, 1798456123.4567891, -2.5e-300, 1e21};
  for (double v : values) {
    KCUtils::SetDouble("d", v);
    EXPECT_EQ(KCUtils::GetDouble("d"), v);
    EXPECT_EQ(KCUtils::StringToDouble(KCUtils::DoubleToString(v)), v);
  }
  KCUtils::SetDouble("d", 0.1);
  EXPECT_EQ(engine::store().getString("d"), "0.1");
  EXPECT_EQ(KCUtils::GetDouble("absent", 4.5), 4.5);
  EXPECT_EQ(KCUtils::GetDouble("absent"), 0);
  engine::store().setString("d", "");
  // An empty text reads as 0 and ignores the fallback of 9, unlike "12abc" below, which cannot be
  // parsed and gives the fallback.
  EXPECT_EQ(KCUtils::GetDouble("d", 9), 0);
  engine::store().setString("d", "12abc");
  EXPECT_EQ(KCUtils::GetDouble("d", 9), 9);
  // NaN is unequal even to itself, so it has to be tested with isnan.
  EXPECT_TRUE(std::isnan(KCUtils::StringToDouble("abc")));
}

TEST(KCUtils, BuyItem) {
  Sim sim;
  EXPECT_FALSE(KCUtils::IsBuyItem());
  KCUtils::SetBuyItem();
  EXPECT_TRUE(KCUtils::IsBuyItem());
  EXPECT_EQ(engine::store().getInt("buy_item"), 1);
}

TEST(KCUtils, CurrentTimeIsTheLocalClockFaceInThreeUnits) {
  Sim sim;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // Reads the local date and time back as if it were UTC, which gives the seconds the wall clock
  // shows: two hours east of UTC the result is 7200 larger than the real time. The 2 s tolerance
  // covers the gap between the two clock reads.
  double face = double(timegm(&local));
  EXPECT_NEAR(KCUtils::GetCurrentTime(), face, 2.0);
  // Three and a half days: 259200 + 43200 = 302400 s, which is 3.5 days or 302400000 ms.
  kit::clock::freeze(86400.0 * 3 + 43200);
  EXPECT_EQ(KCUtils::GetCurrentTime(), 302400.0);
  EXPECT_EQ(KCUtils::GetCurrentTimeInDays(), 3.5);
  EXPECT_EQ(KCUtils::GetCurrentTimeInMills(), 302400000.0);
}

struct ActionTime : ::testing::Test {
  Sim sim;
  // The quarter second has an exact binary form, so stamps can be compared with EXPECT_EQ.
  void SetUp() override { kit::clock::freeze(1'700'000'000.25); }
};

TEST_F(ActionTime, NeverStampedActionWaitsItsTimeFromTheFirstAsk) {
  // The first ask with no stamp answers false and stores the present time, so the 60 s count from
  // here.
  EXPECT_FALSE(KCUtils::IsActionAvailable("gift", 60, false));
  ASSERT_TRUE(engine::store().hasKey("gift_time"));
  EXPECT_EQ(KCUtils::GetActionTime("gift"), 1'700'000'000.25);
  kit::clock::advance(59.9);  // 59.9 s truncates to 59
  EXPECT_FALSE(KCUtils::IsActionAvailable("gift", 60, false));
  kit::clock::advance(0.1);
  EXPECT_TRUE(KCUtils::IsActionAvailable("gift", 60, false));
  EXPECT_EQ(KCUtils::GetActionTime("gift"), 1'700'000'000.25);  // asking stored nothing
}

TEST_F(ActionTime, AvailableFirstTimeStoresNothing) {
  EXPECT_TRUE(KCUtils::IsActionAvailable("gift", 60, true));
  // Asked twice because the first answer must not leave a stamp; the action stays available until
  // something stamps it.
  EXPECT_TRUE(KCUtils::IsActionAvailable("gift", 60, true));
  EXPECT_FALSE(engine::store().hasKey("gift_time"));
}

TEST_F(ActionTime, StampsAndDeltas) {
  EXPECT_EQ(KCUtils::GetActionTime("spin"), 0);
  EXPECT_EQ(KCUtils::GetActionDeltaTime("spin"), 0);
  KCUtils::SetActionTime("spin");
  kit::clock::advance(90);
  EXPECT_DOUBLE_EQ(KCUtils::GetActionDeltaTime("spin"), 90);
  // The limit is inclusive: 90 s passed is enough for a wait of 90, but not for 91.
  EXPECT_TRUE(KCUtils::IsActionAvailable("spin", 90, false));
  EXPECT_FALSE(KCUtils::IsActionAvailable("spin", 91, true));  // a stamp wins over first time
  KCUtils::SetActionTime("spin", 0);  // a zero stamp reads as none for the delta
  EXPECT_EQ(KCUtils::GetActionDeltaTime("spin"), 0);
  // The clock stands at 1'700'000'090.25 after the advance, so this stamp lies 10 s ahead and -10
  // falls short even of a wait of 0.
  KCUtils::SetActionTime("later", 1'700'000'100.25);  // a stamp ahead of the clock
  EXPECT_FALSE(KCUtils::IsActionAvailable("later", 0, true));
  // The time since is truncated toward zero: half a second ahead counts as no time at all.
  KCUtils::SetActionTime("soon", 1'700'000'090.75);
  EXPECT_TRUE(KCUtils::IsActionAvailable("soon", 0, false));
}

TEST(KCUtils, GetRandomPicksEveryElementAndSurvivesAnEmptyArray) {
  Sim sim;
  std::vector<int> items{3, 5, 8};
  // Indexed by the drawn value itself, hence nine places for values up to 8.
  int seen[9] = {};
  for (int i = 0; i < 300; ++i) ++seen[KCUtils::GetRandom(items)];
  // An even draw gives about 100 of each with a spread of roughly 8, so 60 lies far below chance
  // variation.
  EXPECT_GT(seen[3], 60);
  EXPECT_GT(seen[5], 60);
  EXPECT_GT(seen[8], 60);
  EXPECT_EQ(seen[3] + seen[5] + seen[8], 300);
  EXPECT_EQ(KCUtils::GetRandom(std::vector<std::string>{}), "");
  EXPECT_TRUE(sim.logged("KCUtils.GetRandom: the array is empty"));
}

TEST(KCurrency, FreshInstallHoldsTenAndDebitsOnlyWhatIsThere) {
  Sim sim;
  int changed = 0;
  KCurrencyController::onBalanceChanged().add([&] { ++changed; });
  EXPECT_EQ(KCurrencyController::GetBalance(), 10);
  EXPECT_FALSE(KCurrencyController::DebitBalance(11));
  EXPECT_EQ(KCurrencyController::GetBalance(), 10);
  // The opening balance of 10 is a default on reading; neither the read nor the refused debit
  // writes it.
  EXPECT_FALSE(engine::store().hasKey("ruby"));
  EXPECT_EQ(changed, 0);
  EXPECT_TRUE(KCurrencyController::DebitBalance(10));
  EXPECT_EQ(KCurrencyController::GetBalance(), 0);
  EXPECT_EQ(changed, 1);
  // Reopening drops what was held in memory, and the fallback of -1 would show a row that had not
  // been saved.
  sim.reopenStore();  // the debit is on disk
  EXPECT_EQ(engine::store().getInt("ruby", -1), 0);
}

TEST(KCurrency, CreditRaisesChangedThenIncreased) {
  Sim sim;
  std::vector<std::string> order;
  KCurrencyController::onBalanceChanged().add([&] { order.push_back("changed"); });
  KCurrencyController::onBallanceIncreased().add(
      [&](int v) { order.push_back("increased " + std::to_string(v)); });
  KCurrencyController::CreditBalance(15);
  EXPECT_EQ(KCurrencyController::GetBalance(), 25);
  EXPECT_EQ(order, (std::vector<std::string>{"changed", "increased 15"}));
  // 2'147'483'000 + 1000 is 353 past the largest int, so the credit stops at that largest value
  // instead of wrapping to a negative balance.
  KCurrencyController::SetBalance(2'147'483'000);
  KCurrencyController::CreditBalance(1000);
  EXPECT_EQ(KCurrencyController::GetBalance(), 2'147'483'647);
}

TEST(KCurrency, NegativeAmountsChangeNothing) {
  Sim sim;
  int changed = 0;
  KCurrencyController::onBalanceChanged().add([&] { ++changed; });
  EXPECT_FALSE(KCurrencyController::DebitBalance(-5));
  KCurrencyController::CreditBalance(-5);
  EXPECT_EQ(KCurrencyController::GetBalance(), 10);
  EXPECT_EQ(changed, 0);
}

TEST(KCurrency, CallbacksStartFreshInEachProcess) {
  {
    // The inner block ends this Sim before the next starts. A callback that lived on could refer
    // to locals of a finished test.
    Sim sim;
    KCurrencyController::onBalanceChanged().add([] {});
  }
  Sim sim;
  EXPECT_TRUE(KCurrencyController::onBalanceChanged().empty());
}

// Two scenes with build indices of their own for the loading tests.
int loadsOfB = 0;
void registerFaderScenes() {
  engine::registerScene({"KitFaderA", 950, [] { engine::world().createObject("InA"); }});
  engine::registerScene({"KitFaderB", 951, [] {
                           ++loadsOfB;
                           engine::world().createObject("InB");
                         }});
}

// The load counter is a global shared by these tests, so it is set back to 0 before each one.
struct Loading : ::testing::Test {
  Sim sim;
  void SetUp() override {
    registerFaderScenes();
    loadsOfB = 0;
    sim.loadScene("KitFaderA");
  }
  std::string scene() { return sim.world().activeSceneName(); }
};

TEST_F(Loading, WithoutFaderLoadsAtTheEndOfTheFrame) {
  // The load is put off: the old scene is still active when the call returns and changes during
  // the frame.
  KCUtils::LoadScene(951, false);
  EXPECT_EQ(scene(), "KitFaderA");
  sim.frame();
  EXPECT_EQ(scene(), "KitFaderB");
  EXPECT_EQ(kit::ScreenFader::instance(), nullptr);
  KCUtils::ReloadScene(false);
  sim.frame();
  EXPECT_EQ(loadsOfB, 2);
}

TEST_F(Loading, FaderDarkensLoadsOnceAndClearsAgain) {
  KCUtils::LoadScene(951, true);
  KCUtils::LoadScene(951, true);  // a double tap
  kit::ScreenFader* fader = kit::ScreenFader::instance();
  ASSERT_NE(fader, nullptr);
  engine::Ref<kit::ScreenFader> ref(fader);
  // Half of the darkening, so the old scene is still there behind a half-opaque fader. The next
  // 0.2 s pass the point where the scene is swapped.
  sim.runSeconds(0.15f);
  EXPECT_EQ(scene(), "KitFaderA");
  EXPECT_GT(fader->alpha(), 0.3f);
  EXPECT_LT(fader->alpha(), 0.7f);
  sim.runSeconds(0.2f);
  EXPECT_EQ(scene(), "KitFaderB");
  EXPECT_EQ(loadsOfB, 1);
  ASSERT_TRUE(ref);  // survives the load
  // Just after the swap the screen is still mostly dark, so the new scene is not seen popping in.
  EXPECT_GT(ref->alpha(), 0.7f);
  sim.runSeconds(0.4f);
  EXPECT_FALSE(ref->isFading());
  EXPECT_EQ(ref->alpha(), 0);
  EXPECT_EQ(loadsOfB, 1);
  EXPECT_TRUE(sim.logged("ScreenFader: a scene is already being loaded"));
  KCUtils::ReloadScene(true);  // the same fader serves the next load
  sim.runSeconds(1.0f);
  EXPECT_EQ(loadsOfB, 2);
  EXPECT_EQ(sim.world().findObjectsOfType<kit::ScreenFader>(true).size(), 1u);
}

TEST_F(Loading, FaderRunsWhileTheGameIsPaused) {
  sim.world().time().setTimeScale(0);
  KCUtils::LoadScene(951, true);
  sim.runSeconds(0.5f);
  EXPECT_EQ(scene(), "KitFaderB");
}

TEST_F(Loading, UnknownBuildIndexChangesNothing) {
  // The index is checked before a fader is made; otherwise the screen would darken for a scene
  // that cannot come.
  KCUtils::LoadScene(4242, true);
  sim.runSeconds(1.0f);
  EXPECT_EQ(scene(), "KitFaderA");
  EXPECT_EQ(kit::ScreenFader::instance(), nullptr);
  EXPECT_TRUE(sim.logged("KCUtils.LoadScene: no scene with build index 4242"));
}

}  // namespace
