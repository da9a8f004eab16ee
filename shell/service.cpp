// The host bridge: requests, answers and the rewards of the reward-id table.
#include "shell/service.h"

#include <charconv>
#include <climits>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/strings/strings.h"
#include "kit/game.h"
#include "shell/exposed.h"
#include "shell/global_value.h"
#include "shell/pay_journal.h"

namespace shell {
namespace {

// The reward-id table is made of the rows each game's descriptor brings (kit/game.h).
using Target = kit::Reward::Target;

// --- value reports -------------------------------------------------------------------------------

struct ReportRule {
  const char* message;
  int lowest, highest;
  void (*store)(int);
};
// In the order of Service::Report.
constexpr ReportRule kReportRules[] = {
    {"GetValueOfVideoCallback", 0, 1, &GlobalValue::SetVideoAppear},
    {"GetValueOfCommentCallback", 0, 1, &GlobalValue::SetCommentAppear},
    {"GetValueOfHutuiCallback", 0, 1, &GlobalValue::SetHutuiAppear},
    {"GetUIType", 1, 2, &GlobalValue::SetUITpyeAppear},
    {"GetPercentCallback", 0, 100, &GlobalValue::SetGetNoTest_BL},
    {"GetShowAdsLevel", 0, INT_MAX, &GlobalValue::SetGetShowAdsLevel},
};
// More unanswered questions than this are not counted (a host that never answers).
constexpr int kMaxAsked = 1000;

void hostCall(const char* method, std::vector<engine::host::Arg> args = {}) {
  engine::host::call(method, std::move(args));
}

std::optional<bool> boolArg(const char* message, const std::string& arg) {
  std::optional<bool> v = Service::ParseBool(arg);
  if (!v) engine::log(std::string(message) + ": '" + arg + "' is not true or false");
  return v;
}

std::optional<int> intArg(const char* message, const std::string& arg) {
  std::optional<int> v = Service::ParseInt(arg);
  if (!v) engine::log(std::string(message) + ": '" + arg + "' is not a whole number");
  return v;
}

}  // namespace

std::optional<bool> Service::ParseBool(std::string_view text) {
  std::string lower;
  for (char c : text) lower += char(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

std::optional<int> Service::ParseInt(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;  // "+3" is decimal text too
  int v = 0;
  auto [stop, ec] = std::from_chars(begin, end, v);
  if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
  return v;
}

Service* Service::Find() {
  engine::Object* o = engine::world().find(engine::host::kAnswerObject);
  return o ? o->getComponent<Service>() : nullptr;
}

void Service::awake() {
  expose("GetPayCallback", [this](const std::string& a) { GetPayCallback(a); });
  expose("GetBudanCallback", [this](const std::string& a) { GetBudanCallback(a); });
  expose("GetVideoCallback", [this](const std::string& a) { GetVideoCallback(a); });
  expose("GetCmCallback", [this](const std::string& a) { GetCmCallback(a); });
  expose("GetValueOfVideoCallback", [this](const std::string& a) { GetValueOfVideoCallback(a); });
  expose("GetValueOfCommentCallback",
         [this](const std::string& a) { GetValueOfCommentCallback(a); });
  expose("GetValueOfHutuiCallback", [this](const std::string& a) { GetValueOfHutuiCallback(a); });
  expose("GetUIType", [this](const std::string& a) { GetUIType(a); });
  expose("GetPercentCallback", [this](const std::string& a) { GetPercentCallback(a); });
  expose("GetShowAdsLevel", [this](const std::string& a) { GetShowAdsLevel(a); });

  GlobalValue::LoadRecordNumber();
  // A delivery that a kill cut short is finished before anything else can pay.
  PayJournal::Recover([](int order) { creditPay(order); }, [](int order) { afterPay(order); });
  engine::world().time().setTimeScale(1);  // every scene starts unpaused
  if (NoHost()) return;
  if (engine::world().activeSceneName() == "Main") CallCheckAgain();
  CallVideoAppeared();
  CallCommentAppeared();
  // Once a run: the host may have been paid for an order while the program died before
  // it took the answer (the journal decides what is delivered). Asked even with nothing
  // journalled, so the host forgets what it still holds before anything new is bought.
  if (!state->restoreAsked) {
    state->restoreAsked = true;
    CallBudan();
  }
}

int Service::PayPackCoins(int order) {
  // Pack 6 is sold in the shop too, so it delivers coins like the others.
  static constexpr int kCoins[] = {0, 500, 1000, 5000, 10000, 20000, 50000};
  return order >= 1 && order <= 6 ? kCoins[order] : 0;
}

// --- requests ------------------------------------------------------------------------------------

void Service::CallPay(int index, int order) {
  if (order == 1 && GlobalValue::Record(0) == 1) {
    // The one-time pack is delivered already: the player must not be charged for it again.
    engine::log("CallPay1: the one-time pack was bought already");
    return;
  }
  // Journalled before the host is asked, so a payment made while the program dies is known;
  // a store that cannot write would lose the coins at exit, so nothing is sold then.
  if (PayPackCoins(order) > 0 && !PayJournal::TryRecord(order, index)) {
    engine::log("CallPay" + std::to_string(order) +
                ": the settings cannot be saved, so nothing is sold now");
    CallShowToast(engine::tr(kCannotSaveToast));
    return;
  }
  order_num() = order;
  hostCall("SDKPay", {index, order});
}

void Service::CallVideo(int rewardId) {
  rewardID() = rewardId;
  hostCall("show_Inter_Video_Ad", {rewardId});
}

void Service::CallComment(int num) {
  order_num2() = num;
  hostCall("show_Cm_Dialog", {num});
}

void Service::CallShowAds() {
  hostCall("show_Inter_Ad");
}
void Service::CallShowToast(const std::string& str0) {
  hostCall("showToast", {str0});
}
void Service::CallUIType() {
  askReport(UITypeReport, "get_UI_Type");
}
void Service::CallVideoAppeared() {
  askReport(VideoReport, "get_Show_Video_Button");
}
void Service::CallCommentAppeared() {
  askReport(CommentReport, "get_Show_Cm_Button");
}
void Service::CallCheckAgain() {
  hostCall("checkSendFlag_Again");
}
void Service::CallHutuiAppeared() {
  askReport(HutuiReport, "get_Show_Hutui_Button");
}
void Service::CallHutui() {
  hostCall("go_To_Hutui_App_Detail");
}
void Service::OpenMoreGame() {
  hostCall("JD_MoreGame");
}
void Service::CallGetNoTest_BL() {
  askReport(PercentReport, "get_NoTest_BL");
}
void Service::CallShowAdsLevel() {
  askReport(AdsLevelReport, "get_Show_Ad_Level");
}
void Service::CallBudan() {
  hostCall("check_Budan_Now");
}
void Service::CallInMenu() {
  hostCall("in_Maps_Screen");
}
void Service::CallInGame() {
  hostCall("in_Game_Screen");
}
void Service::Show_Need_Recording_Permission_Dialog() {
  state->recordingAsked = true;
  hostCall("show_Need_Recording_Permission_Dialog");
}

void Service::GameExit() {
  const std::string& scene = engine::world().activeSceneName();
  if (scene == "Main" || scene == "Main1") hostCall("gameExit");
}

void Service::OpenInfo() {
  engine::Object* canvas = engine::world().find("Canvas");
  if (!canvas) return;
  if (engine::Transform* info = canvas->transform().find("Information"))
    info->object().setActive(true);
}

// --- answers -------------------------------------------------------------------------------------

void Service::creditPay(int order) {
  if (int coins = PayPackCoins(order)) GlobalValue::AddCoin(coins);
}

void Service::afterPay(int order) {
  if (order == 1) {
    GlobalValue::SetRecord(0, 1);
    if (engine::Object* canvas = engine::world().find("Canvas"))
      if (engine::Transform* buy = canvas->transform().find(
              "MainMenuBackground/Shop/MainMenuShop(Clone)/Commodity1/Buy1"))
        buy->object().setActive(false);
  }
}

bool Service::deliverPay(int order, const char* message) {
  if (PayJournal::Deliver(
          order, [order] { creditPay(order); }, [order] { afterPay(order); }))
    return true;
  engine::log(std::string(message) + ": order " + std::to_string(order) +
              " was not asked for or is delivered already");
  return false;
}

void Service::GetPayCallback(const std::string& arg) {
  std::optional<bool> ok = boolArg("GetPayCallback", arg);
  if (!ok) return;
  if (!*ok) {
    // Refused or cancelled: the request stays pending, but nothing will ever pay it now.
    if (order_num() != kNone) PayJournal::Drop(order_num());
    return;
  }
  if (order_num() == kNone) {
    engine::log("GetPayCallback: no payment pending");
    return;
  }
  deliverPay(order_num(), "GetPayCallback");
  order_num() = kNone;
}

void Service::GetBudanCallback(const std::string& arg) {
  std::optional<int> order = intArg("GetBudanCallback", arg);
  if (!order || *order == 0) return;  // 0: nothing to restore
  // An order paid but not delivered, perhaps in an earlier run: only one the journal holds, and
  // without dropping a different payment that is pending now.
  if (deliverPay(*order, "GetBudanCallback") && order_num() == *order) order_num() = kNone;
}

void Service::applyReward(int id) {
  const kit::Reward* r = kit::rewardOf(id);
  if (!r) return;
  engine::Store& store = engine::store();
  if (!r->wallet.empty()) {
    std::string key(r->wallet);
    if (key == GlobalValue::apple)
      GlobalValue::AddApple(r->amount);
    else
      store.addInt(key, r->amount);
  }
  std::string arg = r->argKey.empty() ? "" : store.getString(std::string(r->argKey), "");
  switch (r->target) {
    case Target::None:
      break;
    case Target::Object:
      callOn(r->object, r->method, arg);
      if (!r->then.empty()) callOn(r->object, r->then, std::string(r->thenArg));
      break;
    case Target::Scroller:
      callOn(VodUdidCharacterScroller.get(), r->method, arg);
      break;
    case Target::Every:
      callOnEvery(r->method, arg);
      break;
    case Target::Matching:
      if (arg.empty()) {
        engine::log("Reward " + std::to_string(id) + ": no " + std::string(r->argKey) + " stored");
        break;
      }
      callOnEveryWhere(r->method, r->property, arg, arg);
      break;
    case Target::FlagKey:
      if (arg.empty()) {
        engine::log("Reward " + std::to_string(id) + ": no " + std::string(r->argKey) + " stored");
        break;
      }
      store.setInt(arg, 1);
      store.save();
      break;
  }
}

void Service::GetVideoCallback(const std::string& arg) {
  std::optional<bool> ok = boolArg("GetVideoCallback", arg);
  if (!ok || !*ok) return;  // not watched: the request stays
  if (rewardID() == kNone) {
    engine::log("GetVideoCallback: no video pending");
    return;
  }
  int id = rewardID();
  rewardID() = kNone;  // before the effect, so a reward that asks again keeps its new request
  applyReward(id);
}

void Service::GetCmCallback(const std::string& arg) {
  std::optional<bool> ok = boolArg("GetCmCallback", arg);
  if (!ok || !*ok) return;
  if (order_num2() == kNone) {
    engine::log("GetCmCallback: no rating pending");
    return;
  }
  if (order_num2() == 1) GlobalValue::AddCoin(5000);
  if (order_num2() == 1 || order_num2() == 2) GlobalValue::SetRecord(6, 1);
  order_num2() = kNone;
  CallCommentAppeared();
}

bool Service::ReportAllows(Report report, int value) {
  const ReportRule& rule = kReportRules[report];
  return value >= rule.lowest && value <= rule.highest;
}

void Service::askReport(Report report, const char* method) {
  int& asked = state->reportsAsked[report];
  if (asked < kMaxAsked) ++asked;
  hostCall(method);
}

void Service::acceptReport(Report report, const std::string& arg) {
  const ReportRule& rule = kReportRules[report];
  std::optional<int> v = intArg(rule.message, arg);
  if (!v) return;
  int& asked = state->reportsAsked[report];
  if (asked == 0) {
    engine::log(std::string(rule.message) + ": '" + arg + "' was not asked for");
    return;
  }
  if (!ReportAllows(report, *v)) {
    engine::log(std::string(rule.message) + ": " + arg + " is not a value it may take (" +
                std::to_string(rule.lowest) + " to " + std::to_string(rule.highest) + ")");
    return;
  }
  --asked;
  rule.store(*v);
}

void Service::GetValueOfVideoCallback(const std::string& arg) {
  acceptReport(VideoReport, arg);
}
void Service::GetValueOfCommentCallback(const std::string& arg) {
  acceptReport(CommentReport, arg);
}
void Service::GetValueOfHutuiCallback(const std::string& arg) {
  acceptReport(HutuiReport, arg);
}
void Service::GetUIType(const std::string& arg) {
  acceptReport(UITypeReport, arg);
}
void Service::GetPercentCallback(const std::string& arg) {
  acceptReport(PercentReport, arg);
}
void Service::GetShowAdsLevel(const std::string& arg) {
  acceptReport(AdsLevelReport, arg);
}

}  // namespace shell
