// 100,000 random host messages, interleaved with random requests, thrown at the bridge: no
// crash, and the wallets move only by valid positive answers to what is pending, or by a
// restore of an order the purchase journal holds undelivered: no coin without a request.
#include <gtest/gtest.h>

#include <random>

#include "bridge_fixture.h"
#include "engine/store/store.h"
#include "shell/global_value.h"
#include "shell/pay_journal.h"

using shell::GlobalValue;
using shell::Service;

namespace {

const char* const kMessages[] = {"GetPayCallback",
                                 "GetVideoCallback",
                                 "GetCmCallback",
                                 "GetBudanCallback",
                                 "GetValueOfVideoCallback",
                                 "GetValueOfCommentCallback",
                                 "GetValueOfHutuiCallback",
                                 "GetUIType",
                                 "GetPercentCallback",
                                 "GetShowAdsLevel",
                                 "",
                                 "getPayCallback",
                                 "GetCoins",
                                 "OpenInfo",
                                 "GameExit",
                                 "awake",
                                 "GetVideoCallback\n",
                                 "日本語"};

const char* const kArgs[] = {"true", "false", "TRUE",  "False", "0",    "1",          "2",
                             "3",    "4",     "5",     "6",     "7",    "11",         "99",
                             "-1",   "",      " true", "1.5",   "abc",  "2147483648", "+2",
                             "-0",   "tru",   "true ", "\n",    "金币", "0x1"};

TEST(BridgeFuzz, RandomHostMessagesMoveCoinsOnlyThroughPendingRequests) {
  shelltest::BridgeScene s;
  std::mt19937 rng(20261222);
  auto pick = [&](int n) { return int(rng() % unsigned(n)); };
  long long expectedCoins = 0;
  int grants = 0;
  for (int i = 0; i < 100000; ++i) {
    // Sometimes a request of the game first.
    switch (pick(8)) {
      case 0:
        Service::CallPay(pick(200), pick(8));
        break;
      case 1:
        Service::CallVideo(pick(14) - 1);
        break;
      case 2:
        Service::CallComment(pick(4));
        break;
      default:
        break;
    }
    std::string method = kMessages[pick(std::size(kMessages))];
    std::string arg = pick(10) == 0 ? std::string(size_t(pick(40)), char(pick(256)))
                                    : kArgs[pick(std::size(kArgs))];
    int order = Service::order_num(), reward = Service::rewardID(), rating = Service::order_num2();
    int coinsBefore = GlobalValue::Coin();
    std::optional<bool> yes = Service::ParseBool(arg);
    std::optional<int> number = Service::ParseInt(arg);
    bool journalled = method == "GetPayCallback" ? shell::PayJournal::Holds(order)
                                                 : number && shell::PayJournal::Holds(*number);
    int billBefore = engine::store().getInt("Bill");

    engine::world().postMessage("Main Camera", method, arg);
    s.sim.frame();

    // What this message may pay, from what was pending and journalled before it.
    int allowed = 0;
    if (method == "GetPayCallback" && yes == true && journalled)
      allowed = Service::PayPackCoins(order);
    if (method == "GetBudanCallback" && number && *number != 0 && journalled)
      allowed = Service::PayPackCoins(*number);
    if (method == "GetVideoCallback" && yes == true && reward == 1) allowed = 500;
    if (method == "GetCmCallback" && yes == true && rating == 1) allowed = 5000;
    int delta = GlobalValue::Coin() - coinsBefore;
    ASSERT_EQ(delta, allowed) << method << " '" << arg << "' order " << order << " reward "
                              << reward << " rating " << rating;
    int billAllowed = method == "GetVideoCallback" && yes == true && reward == 2 ? 100 : 0;
    ASSERT_EQ(engine::store().getInt("Bill") - billBefore, billAllowed);
    if (delta) ++grants;
    expectedCoins += delta;

    // A pending field only clears on a positive answer of its kind.
    bool restoredPending = method == "GetBudanCallback" && journalled && number == order;
    if (!(method == "GetPayCallback" && yes == true) && !restoredPending) {
      ASSERT_EQ(Service::order_num(), order);
    }
    if (!(method == "GetVideoCallback" && yes == true)) {
      ASSERT_EQ(Service::rewardID(), reward);
    }
    if (!(method == "GetCmCallback" && yes == true)) {
      ASSERT_EQ(Service::order_num2(), rating);
    }
    // Keep the wallet far from overflow so every grant stays visible.
    if (GlobalValue::Coin() > 1000000000) GlobalValue::SetCoin(0);
    // The one-time pack stays on sale, so its requests keep coming.
    if (GlobalValue::Record(0) == 1) GlobalValue::SetRecord(0, 0);
  }
  EXPECT_GT(grants, 100);  // the run exercised real grants, not only refusals
  EXPECT_EQ(engine::world().activeSceneName(), "BridgeTest");
}

}  // namespace
