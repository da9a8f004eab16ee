// The host bridge: bridge creation, pay, restore, rewarded video, rating and value reports,
// with negative answers, repeats and bad text.
#include <gtest/gtest.h>

#include <cstdio>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

#include "bridge_fixture.h"
#include "engine/core/log.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "shell/global_value.h"
#include "shell/pay_journal.h"
#include "shell/protocol.h"

using shell::GlobalValue;
using shell::PayJournal;
using shell::Service;
using shelltest::BridgeScene;

namespace {

TEST(ServiceCreation, LoadsTheRecordUnpausesAndAsksWhatTheHostOffers) {
  engine::Sim sim;
  shelltest::registerBridgeScene("BridgeTest");
  engine::store().setString("TheRecordNumber", "0|0|0|0|0|0|1|0|0|0");
  sim.world().time().setTimeScale(0);
  sim.loadScene("BridgeTest");
  EXPECT_EQ(GlobalValue::Record(6), 1);
  EXPECT_EQ(sim.world().time().timeScale(), 1.0f);
  auto& calls = engine::host::scripted()->calls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].method, "get_Show_Video_Button");
  EXPECT_EQ(calls[1].method, "get_Show_Cm_Button");
  EXPECT_EQ(calls[2].method, "check_Budan_Now");  // the first bridge of a run only
  engine::host::scripted()->clear();
  sim.loadScene("BridgeTest");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].method, "get_Show_Cm_Button");
}

TEST(ServiceCreation, HubMainAlsoChecksAgainAndTheNoHostSwitchAsksNothing) {
  engine::Sim sim;
  shelltest::registerBridgeScene("Main");
  sim.loadScene("Main");
  auto& calls = engine::host::scripted()->calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].method, "checkSendFlag_Again");

  engine::host::scripted()->clear();
  Service::SetNoHost(true);
  sim.world().time().setTimeScale(0);
  sim.loadScene("Main");
  EXPECT_TRUE(engine::host::scripted()->calls().empty());
  EXPECT_EQ(sim.world().time().timeScale(), 1.0f);  // still unpaused
}

TEST(ServicePay, OrdersPayTheirPackOnceOnAPositiveAnswer) {
  const std::pair<int, int> coinsByOrder[] = {{1, 500},   {2, 1000},  {3, 5000},
                                              {4, 10000}, {5, 20000}, {6, 50000}};
  for (auto [order, coins] : coinsByOrder) {
    SCOPED_TRACE(order);
    BridgeScene s;
    GlobalValue::SetCoin(10);
    Service::CallPay(4, order);
    auto pay = s.host().callsTo("SDKPay");
    ASSERT_EQ(pay.size(), 1u);
    EXPECT_EQ(pay[0].intArg(0), 4);
    EXPECT_EQ(pay[0].intArg(1), order);
    EXPECT_EQ(Service::order_num(), order);

    s.answer("GetPayCallback", "false");  // refused: still pending, nothing paid
    EXPECT_EQ(Service::order_num(), order);
    EXPECT_EQ(GlobalValue::Coin(), 10);
    s.answer("GetPayCallback", "true");  // and no later answer pays the refused request
    EXPECT_EQ(GlobalValue::Coin(), 10);

    Service::CallPay(4, order);  // asked again, and paid this time
    s.answer("GetPayCallback", "True");
    EXPECT_EQ(GlobalValue::Coin(), 10 + coins);
    EXPECT_EQ(Service::order_num(), 99);

    s.answer("GetPayCallback", "true");  // a repeat pays nothing
    EXPECT_EQ(GlobalValue::Coin(), 10 + coins);
    EXPECT_EQ(GlobalValue::Record(0), order == 1 ? 1 : 0);
  }
}

// A refused or cancelled payment leaves the journal at once: neither a later answer nor a
// restore pays it, and the pending order of another pack is untouched.
TEST(ServicePay, ARefusedOrCancelledOrderLeavesTheJournalAtOnce) {
  BridgeScene s;
  Service::CallPay4(1);
  Service::CallPay2(1);
  s.answer("GetPayCallback", "false");
  EXPECT_FALSE(PayJournal::Holds(2));
  EXPECT_TRUE(PayJournal::Holds(4)) << "an order the host never answered stays";
  s.answer("GetBudanCallback", "2");
  EXPECT_EQ(GlobalValue::Coin(), 0);
  s.answer("GetBudanCallback", "4");
  EXPECT_EQ(GlobalValue::Coin(), 10000);
  EXPECT_EQ(engine::store().getString("PayJournal"), "");
}

// A store that cannot write would lose a delivered pack at exit: nothing is sold, the host is
// never asked, and a toast says why.
TEST(ServicePay, NothingIsSoldWhileTheSettingsCannotBeSaved) {
  BridgeScene s;
  // A store whose folder cannot be made: it falls back to memory, and nothing reaches a disk.
  std::ofstream(s.sim.dataDir() / "blocker") << "a file where the folder should be";
  engine::setStore(engine::Store::open(s.sim.dataDir() / "blocker" / "data"));
  for (int order = 1; order <= 6; ++order) Service::CallPay(3, order);
  EXPECT_EQ(s.host().count("SDKPay"), 0);
  EXPECT_EQ(s.host().count("showToast"), 6);
  EXPECT_EQ(s.host().calls().back().textArg(0), engine::tr(Service::kCannotSaveToast));
  EXPECT_EQ(Service::order_num(), Service::kNone);
  EXPECT_TRUE(s.sim.logged("CallPay2: the settings cannot be saved, so nothing is sold now"));
  s.answer("GetPayCallback", "true");
  EXPECT_EQ(GlobalValue::Coin(), 0);
}

// The loop hangs each new object under the previous one, so after it "at" is the innermost object,
// "Buy1", at the end of the path from the canvas. That is the button which has to be inactive once
// order 1 is paid.
TEST(ServicePay, TheOneTimePackHidesItsBuyButtonWhenTheShopIsOpen) {
  BridgeScene s;
  engine::World& w = s.sim.world();
  engine::Object* canvas = w.createObject("Canvas");
  engine::Object* at = canvas;
  for (const char* n : {"MainMenuBackground", "Shop", "MainMenuShop(Clone)", "Commodity1", "Buy1"})
    at = w.createObject(n, &at->transform());
  Service::CallPay1(0);
  s.answer("GetPayCallback", "true");
  EXPECT_FALSE(at->activeSelf());
  EXPECT_EQ(GlobalValue::Coin(), 500);
  EXPECT_EQ(engine::store().getString("TheRecordNumber"), "1|0|0|0|0|0|0|0|0|0");
}

// The index passed in (20 to 25) is kept well apart from the order number (1 to 6), so swapped
// arguments would show: the third method must send 22 and then 3.
TEST(ServicePay, ThePayMethodsNumberTheirOrders) {
  BridgeScene s;
  void (*pays[])(int) = {&Service::CallPay1, &Service::CallPay2, &Service::CallPay3,
                         &Service::CallPay4, &Service::CallPay5, &Service::CallPay6};
  for (int i = 0; i < 6; ++i) {
    pays[i](20 + i);
    EXPECT_EQ(Service::order_num(), i + 1);
    EXPECT_EQ(s.host().calls().back().intArg(0), 20 + i);
    EXPECT_EQ(s.host().calls().back().intArg(1), i + 1);
  }
}

TEST(ServiceRestore, DeliversOnlyAJournalledOrderOnceAndKeepsAPaymentInProgress) {
  BridgeScene s;
  s.answer("GetBudanCallback", "0");  // nothing to restore
  EXPECT_EQ(GlobalValue::Coin(), 0);
  s.answer("GetBudanCallback", "4");  // never asked for: refused
  EXPECT_EQ(GlobalValue::Coin(), 0);
  EXPECT_TRUE(s.sim.logged("GetBudanCallback: order 4 was not asked for or is delivered already"));

  Service::CallPay4(1);
  Service::CallPay3(1);  // the pending payment now; order 4 stays journalled
  s.answer("GetBudanCallback", "4");
  EXPECT_EQ(GlobalValue::Coin(), 10000);
  EXPECT_EQ(Service::order_num(), 3);  // the payment still pays when its answer comes
  s.answer("GetBudanCallback", "4");   // delivered once
  EXPECT_EQ(GlobalValue::Coin(), 10000);
  s.answer("GetPayCallback", "true");
  EXPECT_EQ(GlobalValue::Coin(), 15000);

  Service::CallPay2(1);
  s.answer("GetBudanCallback", "2");  // restoring the pending order delivers it once
  EXPECT_EQ(Service::order_num(), 99);
  s.answer("GetPayCallback", "true");
  EXPECT_EQ(GlobalValue::Coin(), 16000);
  EXPECT_TRUE(s.sim.logged("GetPayCallback: no payment pending"));

  s.answer("GetBudanCallback", "seven");
  s.answer("GetBudanCallback", "9");
  EXPECT_EQ(GlobalValue::Coin(), 16000);
  EXPECT_TRUE(s.sim.logged("GetBudanCallback: 'seven' is not a whole number"));
  EXPECT_EQ(engine::store().getString("PayJournal"), "");
}

// An entry is stored as order, index and time in seconds, joined by commas, with a bar between
// entries. An optional fourth number is the balance noted before a credit; a request that is not
// being delivered has none.
TEST(ServicePay, TheJournalHoldsEachRequestInItsStoredFormUntilDelivered) {
  BridgeScene s;
  long long before = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  Service::CallPay3(7);
  Service::CallPay5(2);
  // The replaced entry moves to the end instead of keeping its place, so order 5 now comes first
  // and order 3 second, with index 8.
  Service::CallPay3(8);  // a new request of an order replaces its entry
  std::vector<PayJournal::Entry> entries = PayJournal::Entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].order, 5);
  EXPECT_EQ(entries[0].index, 2);
  EXPECT_EQ(entries[1].order, 3);
  EXPECT_EQ(entries[1].index, 8);
  // The clock was read just before the requests, so the stored time may be slightly later; five
  // seconds leaves room for a slow run.
  EXPECT_NEAR(double(entries[1].time), double(before), 5);
  EXPECT_FALSE(entries[1].coinsBefore.has_value());
  EXPECT_EQ(engine::store().getString("PayJournal"),
            "5,2," + std::to_string(entries[0].time) + "|3,8," + std::to_string(entries[1].time));
  s.answer("GetPayCallback", "true");  // delivers 3, the pending order
  EXPECT_EQ(GlobalValue::Coin(), 5000);
  EXPECT_EQ(engine::store().getString("PayJournal"), "5,2," + std::to_string(entries[0].time));
  EXPECT_FALSE(PayJournal::Holds(3));
  EXPECT_TRUE(PayJournal::Holds(5));
  // Text that is no entry is skipped with a line, never paid.
  for (const char* bad : {"", "3", "3,1", "3,1,x", "a,1,2", "3,1,2,3,4", "3,,2", "3,1,2,"})
    EXPECT_FALSE(PayJournal::ParseEntry(bad).has_value()) << bad;
  // The unreadable middle part must not cost its neighbours: the three-number entry before it and
  // the four-number entry after it are both still read, which gives 2.
  engine::store().setString("PayJournal", "6,1,17|junk|2,0,18,40");
  EXPECT_EQ(PayJournal::Entries().size(), 2u);
  EXPECT_TRUE(s.sim.logged("PayJournal: skipped an unreadable entry 'junk'"));
}

// Each block is one run of the program over the same data directory. Leaving the block destroys
// the Sim, so whatever the next run knows has to come from the stored files.
TEST(ServicePay, AnOrderPaidWhileTheProgramDiedIsRestoredOnceOnTheNextRun) {
  // The process id keeps test processes that run side by side out of each other's directory. The
  // directory is also removed first, since an id can be used again and old files would change the
  // starting balance.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("playbox-journal-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  engine::Sim::Options options;
  options.dataDir = dir;
  {
    engine::Sim sim(options);
    shelltest::registerBridgeScene("BridgeTest");
    sim.loadScene("BridgeTest");
    Service::CallPay3(0);
    Service::CallPay1(5);
    // Killed here: the host took both payments, the answers never came.
  }
  {
    engine::Sim sim(options);
    shelltest::registerBridgeScene("BridgeTest");
    sim.loadScene("BridgeTest");
    auto& host = *engine::host::scripted();
    // The journal outlives the first run but the pending order does not, so a pay answer has
    // nothing to settle here and the two payments can be claimed through restore alone.
    host.answer("GetPayCallback", "true");  // nothing pending in this run: refused
    sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), 0);
    host.answer("GetBudanCallback", "3");
    sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), 5000);
    // Opening the store again shows that the removed entry is gone from the stored data too, and
    // not just from memory; otherwise order 3 would pay a second time.
    sim.reopenStore();  // and again after the store was closed and opened
    host.answer("GetBudanCallback", "3");
    sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), 5000);
    host.answer("GetBudanCallback", "1");
    sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), 5500);
    EXPECT_EQ(GlobalValue::Record(0), 1);
  }
  {
    engine::Sim sim(options);  // a third run: the one-time pack is neither restored nor sold again
    shelltest::registerBridgeScene("BridgeTest");
    sim.loadScene("BridgeTest");
    auto& host = *engine::host::scripted();
    host.answer("GetBudanCallback", "1");
    sim.frame();
    host.clear();
    // The purchase mark in record field 0 was stored by the second run, so this request ends
    // before the host is called and adds no journal entry.
    Service::CallPay1(5);
    EXPECT_EQ(host.count("SDKPay"), 0);
    EXPECT_TRUE(sim.logged("CallPay1: the one-time pack was bought already"));
    EXPECT_EQ(GlobalValue::Coin(), 5500);
    EXPECT_EQ(engine::store().getString("PayJournal"), "");
  }
  std::filesystem::remove_all(dir);
}

// At start-up, once a run, the bridge asks the host what it sold that the game never took
// (nothing, with the no-host switch); a journalled order it names is delivered once.
TEST(ServiceRestore, TheFirstBridgeOfARunAsksOnceAndDeliversAJournalledOrder) {
  struct Case {
    bool noHost;
    int asked;
    int coins;
  };
  for (Case c : {Case{false, 1, 5000}, Case{true, 0, 0}}) {
    engine::Sim sim;
    shelltest::registerBridgeScene("BridgeTest");
    engine::store().setString("PayJournal", "3,0,1798000000");
    Service::SetNoHost(c.noHost);
    sim.loadScene("BridgeTest");
    sim.loadScene("BridgeTest");  // a later scene of the same run does not ask again
    auto& host = *engine::host::scripted();
    EXPECT_EQ(host.count("check_Budan_Now"), c.asked) << "no host: " << c.noHost;
    if (c.asked) host.answer("GetBudanCallback", "3");
    sim.frame();
    EXPECT_EQ(GlobalValue::Coin(), c.coins);
  }
}

// A credit and the removal of its entry are two steps, and a kill can fall between them. The cases
// set up the store as it would be on either side of the credit and then start a bridge on it.
TEST(ServicePay, ADeliveryCutShortByAKillIsFinishedOnceAtTheNextStart) {
  // The journal notes the balance before the credit; a bridge that starts with such a note
  // credits only when the balance still reads as noted, then clears the entry.
  struct Case {
    const char* name;
    int order;
    int coinsOnDisk;
    int coinsAfter;
    int record0After;
  };
  const Case cases[] = {
      {"killed before the credit", 3, 100, 5100, 0},
      {"killed after the credit", 3, 5100, 5100, 0},
      {"one-time pack, before the credit", 1, 40, 540, 1},
      {"one-time pack, after the credit", 1, 540, 540, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::Sim sim;
    engine::store().setInt("Coin", c.coinsOnDisk);
    // The noted balance is worked back from the expected result: for order 3, 5100 - 5000 = 100.
    // With 100 on disk the credit is still due; with 5100 on disk it has been made, so the bridge
    // just clears the entry.
    int noted = c.coinsAfter - Service::PayPackCoins(c.order);
    // The second entry, for order 6, carries no noted balance. It is an open request and not a
    // half-finished delivery, so the start must neither pay nor remove it.
    engine::store().setString("PayJournal", std::to_string(c.order) + ",4,1798000000," +
                                                std::to_string(noted) + "|6,0,1798000001");
    shelltest::registerBridgeScene("BridgeTest");
    sim.loadScene("BridgeTest");
    EXPECT_EQ(GlobalValue::Coin(), c.coinsAfter);
    EXPECT_EQ(GlobalValue::Record(0), c.record0After);
    EXPECT_EQ(engine::store().getString("PayJournal"), "6,0,1798000001") << "others stay";
    sim.loadScene("BridgeTest");  // the next bridge finds nothing left to finish
    EXPECT_EQ(GlobalValue::Coin(), c.coinsAfter);
  }
}

TEST(ServicePay, ForgedAnswersPayNothingAndEachRefusalLogsOneLine) {
  BridgeScene s;
  // A table of forged answers with nothing asked for, then a long random stream of them.
  const std::pair<const char*, const char*> forged[] = {
      {"GetPayCallback", "true"}, {"GetPayCallback", "TRUE"},  {"GetBudanCallback", "1"},
      {"GetBudanCallback", "2"},  {"GetBudanCallback", "3"},   {"GetBudanCallback", "4"},
      {"GetBudanCallback", "5"},  {"GetBudanCallback", "6"},   {"GetBudanCallback", "-1"},
      {"GetBudanCallback", "99"}, {"GetBudanCallback", "+6"},  {"GetBudanCallback", "2147483647"},
      {"GetPayCallback", "yes"},  {"GetBudanCallback", "1e3"}, {"GetBudanCallback", ""},
  };
  // Each refusal logs one line, until a flood of one kind is only counted (engine/core/log.h).
  int refusals = 0;
  auto send = [&](const std::string& method, const std::string& arg, bool counted) {
    size_t lines = s.sim.logLines().size();
    s.answer(method, arg);
    ++refusals;
    if (!counted)
      EXPECT_EQ(s.sim.logLines().size(), lines + 1) << method << " '" << arg << "'";
    else
      EXPECT_LE(s.sim.logLines().size(), lines + 1) << method << " '" << arg << "'";
  };
  for (auto [method, arg] : forged) send(method, arg, false);
  std::mt19937 rng(16);
  for (int i = 0; i < 20000; ++i) {
    bool pay = rng() % 2;
    std::string arg = pay ? (rng() % 2 ? "true" : "True") : std::to_string(int(rng() % 40) - 20);
    if (arg == "0") continue;  // "nothing to restore" is an answer, not a forgery
    send(pay ? "GetPayCallback" : "GetBudanCallback", arg, true);
  }
  EXPECT_EQ(GlobalValue::Coin(), 0);
  EXPECT_EQ(GlobalValue::Record(0), 0);
  // Every refusal is either a line of its own or in the count of those not written.
  engine::logging::reportDropped();
  long accounted = 0;
  for (const std::string& line : s.sim.logLines()) {
    long n = 0;
    if (std::sscanf(line.c_str(), "(%ld more line(s) like", &n) == 1)
      accounted += n;
    else if (line.rfind("GetPayCallback:", 0) == 0 || line.rfind("GetBudanCallback:", 0) == 0)
      ++accounted;
  }
  EXPECT_EQ(accounted, refusals);
}

// One reward id: what is stored before, what a watched video must change and call.
struct RewardCase {
  int id;
  std::vector<std::pair<std::string, std::string>> storedStrings;
  // Store key of the counter that the reward changes; when it is empty, walletAfter is not
  // checked.
  std::string wallet;  // starts at 7
  int walletAfter;
  std::string probeObject;
  std::string probeKey;  // the exposed text "Key" of the probe ("" for none)
  // Pairs of method name and argument in the order the probe must receive them, so a reward that
  // calls a method twice lists it twice.
  std::vector<std::pair<std::string, std::string>> expectedCalls;
};

TEST(ServiceVideo, EveryRewardIdReachesItsTarget) {
  const RewardCase cases[] = {
      {1, {}, "Coin", 507, "", "", {}},
      {2, {}, "Bill", 107, "", "", {}},
      {3, {}, "SPECIALPOINTS", 37, "", "", {}},
      {4, {}, "TARVIK_COINS", 37, "Scroller", "", {{"UpdateTotalCoins", ""}}},
      {5, {}, "", 0, "GamePlayManager", "", {{"ContinuePlay", ""}}},
      {6, {}, "apple", 107, "GeneralFunction", "", {{"UpdateApple", ""}, {"UpdateApple", ""}}},
      {7, {}, "", 0, "PlayerManager", "", {{"_Continue", ""}, {"relifeTimer", "-1"}}},
      {8, {}, "", 0, "GeneralFunction", "", {{"VideoUnlock", ""}}},
      {9, {}, "", 0, "ShopHandler", "", {{"selectedItem.VideoBuy", ""}}},
      {10, {{"characterName1", "Robo"}}, "Robo", 1, "", "", {}},
      {11, {{"UnClickBirdKey", "bird3"}}, "", 0, "Panel", "bird3", {{"VideoOnClick", "bird3"}}},
  };
  const std::vector<std::string> everyMethod = {
      "UpdateTotalCoins", "ContinuePlay", "UpdateApple",           "_Continue",
      "relifeTimer",      "VideoUnlock",  "selectedItem.VideoBuy", "VideoOnClick"};
  for (const RewardCase& c : cases) {
    SCOPED_TRACE(c.id);
    BridgeScene s;
    for (auto& [k, v] : c.storedStrings) engine::store().setString(k, v);
    if (!c.wallet.empty()) engine::store().setInt(c.wallet, 7);
    shelltest::Probe* probe = nullptr;
    if (!c.probeObject.empty()) probe = shelltest::addProbe(c.probeObject, everyMethod, c.probeKey);
    if (c.id == 4) Service::Find()->VodUdidCharacterScroller = probe;
    // Look-alikes elsewhere must not be called: the bridge picks the one target of each reward
    // (by object, by instance or by the panel's Key), so a game cannot forget to filter.
    shelltest::Probe* bystander = shelltest::addProbe(
        "Bystander", {"ContinuePlay", "_Continue", "VideoUnlock", "VideoOnClick"});
    shelltest::Probe* otherPanel = shelltest::addProbe("OtherPanel", {"VideoOnClick"}, "bird4");

    Service::CallVideo(c.id);
    EXPECT_EQ(s.host().callsTo("show_Inter_Video_Ad").at(0).intArg(0), c.id);
    s.answer("GetVideoCallback", "false");
    EXPECT_EQ(Service::rewardID(), c.id);
    if (probe) {
      EXPECT_TRUE(probe->calls.empty());
    }

    s.answer("GetVideoCallback", "true");
    EXPECT_EQ(Service::rewardID(), 99);
    if (!c.wallet.empty()) {
      EXPECT_EQ(engine::store().getInt(c.wallet), c.walletAfter);
    }
    if (probe) {
      EXPECT_EQ(probe->calls, c.expectedCalls);
    }
    EXPECT_TRUE(bystander->calls.empty());
    EXPECT_TRUE(otherPanel->calls.empty());

    s.answer("GetVideoCallback", "true");  // a repeat does nothing
    if (!c.wallet.empty()) {
      EXPECT_EQ(engine::store().getInt(c.wallet), c.walletAfter);
    }
    if (probe) {
      EXPECT_EQ(probe->calls.size(), c.expectedCalls.size());
    }
  }
}

TEST(ServiceVideo, MissingTargetsAndUnknownIdsDoNothing) {
  for (int id : {4, 5, 6, 7, 8, 9, 10, 11, 0, 12, -3}) {
    SCOPED_TRACE(id);
    BridgeScene s;
    GlobalValue::SetCoin(3);
    Service::CallVideo(id);
    s.answer("GetVideoCallback", "true");
    EXPECT_EQ(Service::rewardID(), 99);
    EXPECT_EQ(GlobalValue::Coin(), 3);
  }
  BridgeScene s;  // id 10 with no character named: no key "" is written
  Service::CallVideo(10);
  s.answer("GetVideoCallback", "true");
  EXPECT_FALSE(engine::store().hasKey(""));
}

// Starting at 2147483646 leaves room for one more unit, so even the smallest credit in the table,
// 30, would pass the maximum.
TEST(ServiceCounters, EveryCreditOfTheBridgeHoldsAtTheIntRange) {
  // A wallet one below the int maximum: the credit stops at the maximum instead of wrapping
  // negative, with one log line naming the key.
  struct Case {
    const char* name;
    std::string key;
    std::function<void()> request;
    const char* answer;
  };
  const Case cases[] = {
      {"pay pack 3", "Coin", [] { Service::CallPay3(0); }, "GetPayCallback"},
      {"reward 1", "Coin", [] { Service::CallVideo(1); }, "GetVideoCallback"},
      {"reward 2", "Bill", [] { Service::CallVideo(2); }, "GetVideoCallback"},
      {"reward 3", "SPECIALPOINTS", [] { Service::CallVideo(3); }, "GetVideoCallback"},
      {"reward 4", "TARVIK_COINS", [] { Service::CallVideo(4); }, "GetVideoCallback"},
      {"reward 6", "apple", [] { Service::CallVideo(6); }, "GetVideoCallback"},
      {"rating gift", "Coin", [] { Service::CallComment(1); }, "GetCmCallback"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BridgeScene s;
    engine::store().setInt(c.key, INT_MAX - 1);
    c.request();
    s.answer(c.answer, "true");
    EXPECT_EQ(engine::store().getInt(c.key), INT_MAX);
    EXPECT_TRUE(
        s.sim.logged("Settings: '" + c.key + "' held at 2147483647 instead of going past it"));
  }
}

TEST(ServiceRating, RatingRequestsUnlockAndGiftOnce) {
  struct Case {
    int num;
    int coins;
    int record6;
  };
  for (Case c : {Case{1, 5000, 1}, Case{2, 0, 1}, Case{3, 0, 0}}) {
    SCOPED_TRACE(c.num);
    BridgeScene s;
    s.host().clear();
    Service::CallComment(c.num);
    EXPECT_EQ(s.host().callsTo("show_Cm_Dialog").at(0).intArg(0), c.num);
    s.answer("GetCmCallback", "false");
    EXPECT_EQ(Service::order_num2(), c.num);
    EXPECT_EQ(GlobalValue::Record(6), 0);

    s.answer("GetCmCallback", "true");
    EXPECT_EQ(GlobalValue::Coin(), c.coins);
    EXPECT_EQ(GlobalValue::Record(6), c.record6);
    EXPECT_EQ(Service::order_num2(), 99);
    EXPECT_EQ(s.host().count("get_Show_Cm_Button"), 1);  // asked again

    s.answer("GetCmCallback", "true");
    EXPECT_EQ(GlobalValue::Coin(), c.coins);
    EXPECT_EQ(s.host().count("get_Show_Cm_Button"), 1);
  }
}

TEST(ServiceReports, AReportAnsweringAQuestionStoresOnlyTheValuesItMayTake) {
  struct Case {
    const char* message;
    void (*ask)();
    const char* key;
    // Needs at least two values, because the check for a second report picks a different one from
    // the first two.
    std::vector<int> allowed;
    std::vector<int> refused;
  };
  const Case cases[] = {
      {"GetValueOfVideoCallback",
       &Service::CallVideoAppeared,
       "videoAppear",
       {0, 1},
       {2, -1, INT_MIN, INT_MAX}},
      {"GetValueOfCommentCallback",
       &Service::CallCommentAppeared,
       "commentAppear",
       {1, 0},
       {-2147483648, 2, 99}},
      {"GetValueOfHutuiCallback", &Service::CallHutuiAppeared, "hutuiAppear", {1, 0}, {3, -1}},
      {"GetUIType", &Service::CallUIType, "uiTpyeAppear", {2, 1}, {0, 3, -1, INT_MAX}},
      {"GetPercentCallback",
       &Service::CallGetNoTest_BL,
       "getNoTest_BL",
       {0, 100, 37},
       {101, -1, INT_MIN}},
      {"GetShowAdsLevel",
       &Service::CallShowAdsLevel,
       "getShowAdsLevel",
       {0, 7, INT_MAX},
       {-1, INT_MIN}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    BridgeScene s;  // the bridge asks for videos and the rating when it starts, nothing else
    // These two questions are already open when the scene starts, so the first "1" is accepted
    // without a log line. For the other messages the same "1" must be refused as not asked for.
    bool askedAtStart =
        c.ask == &Service::CallVideoAppeared || c.ask == &Service::CallCommentAppeared;
    s.answer(c.message, "1");
    EXPECT_EQ(s.sim.logged(std::string(c.message) + ": '1' was not asked for"), !askedAtStart);
    for (int v : c.allowed) {
      c.ask();
      // A refused value logs one line and leaves the question open; the allowed value after the
      // loop is stored without asking again.
      for (int bad : c.refused) {
        size_t lines = s.sim.logLines().size();
        s.answer(c.message, std::to_string(bad));
        EXPECT_EQ(s.sim.logLines().size(), lines + 1) << bad;
      }
      s.answer(c.message, std::to_string(v));
      // The default of -5 is in none of the allowed lists, so a key that was not written cannot
      // pass as a match.
      EXPECT_EQ(engine::store().getInt(c.key, -5), v);
      // The question is answered: a second report of another value is a forgery.
      int other = v == c.allowed[0] ? c.allowed[1] : c.allowed[0];
      s.answer(c.message, std::to_string(other));
      EXPECT_EQ(engine::store().getInt(c.key, -5), v);
      EXPECT_TRUE(s.sim.logged(std::string(c.message) + ": '" + std::to_string(other) +
                               "' was not asked for"));
    }
    // Asking again means the bad text meets an open question, so it is the text itself that gets
    // refused. The store must keep the last allowed value, for example 37 for the percent report.
    c.ask();
    for (const char* bad : {"", "abc", "1.5", " 1", "1 ", "true", "99999999999", "0x1"}) {
      s.answer(c.message, bad);
      EXPECT_EQ(engine::store().getInt(c.key, -5), c.allowed.back()) << "'" << bad << "'";
    }
  }
  // No UI type question is open in this new scene, yet the line logged is about the text: the
  // number is parsed before the bridge looks at whether it asked.
  BridgeScene s;
  s.answer("GetUIType", "1.5");
  EXPECT_TRUE(s.sim.logged("GetUIType: '1.5' is not a whole number"));
}

TEST(ServiceReports, AForgedReportCannotLiftTheHubLock) {
  // The lock of hub "Main" shows while the rating is offered and not done; the host's report
  // only counts as the answer to the bridge's question.
  BridgeScene s;
  s.answer("GetValueOfCommentCallback", "1");  // the answer to the bridge's own question
  EXPECT_EQ(GlobalValue::CommentAppear(), 1);
  for (const char* forged : {"0", "0", "-2147483648", "2"})
    s.answer("GetValueOfCommentCallback", forged);
  EXPECT_EQ(GlobalValue::CommentAppear(), 1);
  EXPECT_TRUE(s.sim.logged("GetValueOfCommentCallback: '0' was not asked for"));
}

// All three requests stay open while the bad text arrives, so a loose reading of "yes" or "1"
// would show as coins or a cleared id. Order 2 alone would add 1000.
TEST(ServiceAnswers, BadTextAndUnknownMessagesChangeNothing) {
  BridgeScene s;
  Service::CallPay2(0);
  Service::CallVideo(1);
  Service::CallComment(1);
  for (const char* message : {"GetPayCallback", "GetVideoCallback", "GetCmCallback"})
    for (const char* bad : {"", "yes", "1", "truee", " true"}) s.answer(message, bad);
  s.answer("", "true");
  s.answer("GetCoins", "500");
  EXPECT_EQ(GlobalValue::Coin(), 0);
  EXPECT_EQ(Service::order_num(), 2);
  EXPECT_EQ(Service::rewardID(), 1);
  EXPECT_EQ(Service::order_num2(), 1);
  EXPECT_TRUE(s.sim.logged("GetPayCallback: 'yes' is not true or false"));
  EXPECT_TRUE(s.sim.logged("SendMessage GetCoins has no receiver on 'Main Camera'"));
}

TEST(ServiceCalls, EachOperationCallsItsHostMethod) {
  const std::pair<void (*)(), const char*> calls[] = {
      {&Service::CallShowAds, "show_Inter_Ad"},
      {&Service::CallUIType, "get_UI_Type"},
      {&Service::CallVideoAppeared, "get_Show_Video_Button"},
      {&Service::CallCommentAppeared, "get_Show_Cm_Button"},
      {&Service::CallCheckAgain, "checkSendFlag_Again"},
      {&Service::CallHutuiAppeared, "get_Show_Hutui_Button"},
      {&Service::CallHutui, "go_To_Hutui_App_Detail"},
      {&Service::OpenMoreGame, "JD_MoreGame"},
      {&Service::CallGetNoTest_BL, "get_NoTest_BL"},
      {&Service::CallShowAdsLevel, "get_Show_Ad_Level"},
      {&Service::CallBudan, "check_Budan_Now"},
      {&Service::CallInMenu, "in_Maps_Screen"},
      {&Service::CallInGame, "in_Game_Screen"},
      {&Service::Show_Need_Recording_Permission_Dialog, "show_Need_Recording_Permission_Dialog"},
  };
  BridgeScene s;
  for (auto [operation, method] : calls) {
    s.host().clear();
    operation();
    ASSERT_EQ(s.host().calls().size(), 1u) << method;
    EXPECT_EQ(s.host().calls()[0].method, method);
    EXPECT_TRUE(s.host().calls()[0].args.empty());
    EXPECT_NE(shell::hostProtocol().find(method), nullptr) << method;  // the hosts offer it
  }
  s.host().clear();
  Service::CallShowToast("金币不足");
  EXPECT_EQ(s.host().calls().at(0).method, "showToast");
  EXPECT_EQ(s.host().calls().at(0).textArg(0), "金币不足");
}

// The hub names are matched whole: "Main" and "Main1" may close the game, while a game scene such
// as "Snake" must not reach the host at all.
TEST(ServiceCalls, GameExitOnlyFromAHub) {
  for (const char* scene : {"Main", "Main1", "Snake", "BridgeTest"}) {
    SCOPED_TRACE(scene);
    BridgeScene s(scene);
    s.host().clear();
    Service::GameExit();
    bool hub = std::string(scene) == "Main" || std::string(scene) == "Main1";
    EXPECT_EQ(s.host().count("gameExit"), hub ? 1 : 0);
  }
}

TEST(ServiceCalls, OpenInfoShowsTheInformationPanelWhenThereIsOne) {
  BridgeScene s;
  Service::OpenInfo();  // no canvas: nothing
  engine::Object* canvas = s.sim.world().createObject("Canvas");
  engine::Object* info = s.sim.world().createObject("Information", &canvas->transform());
  // The panel starts hidden, so the active state checked at the end can come only from the second
  // OpenInfo call.
  info->setActive(false);
  Service::OpenInfo();
  EXPECT_TRUE(info->activeSelf());
}

}  // namespace
