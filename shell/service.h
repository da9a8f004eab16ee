// Service: the game's one point of contact with the host activity. It sits on the scene
// object "Main Camera" of every scene. Requests are host calls by method name; each records
// what was asked in a pending field (99 = nothing pending) and returns. The host's answers
// arrive as messages to "Main Camera" between frames and are applied to what is pending.
//
// Reward ids (CallVideo) and what a watched video does (the rows come from the game
// descriptors, kit/game.h); targets in other games are reached by name through methods their
// components expose (Component::expose), and nothing happens when no such target is in the
// scene:
//   1  "Coin" + 500
//   2  stored "Bill" + 100
//   3  stored "SPECIALPOINTS" + 30
//   4  stored "TARVIK_COINS" + 30, then "UpdateTotalCoins" of VodUdidCharacterScroller
//   5  "ContinuePlay" on the object "GamePlayManager"
//   6  Apple + 100, then "UpdateApple" on the object "GeneralFunction"
//   7  "_Continue" on the object "PlayerManager", then "relifeTimer" with "-1" (a field set by
//      the bridge is exposed as a method of the field's name taking the value as text)
//   8  "VideoUnlock" on the object "GeneralFunction" (the knife shop's one instance)
//   9  "selectedItem.VideoBuy" on every component exposing it (the gun shop handler, which
//      runs VideoBuy on its selected item)
//   10 the stored int named by the string "characterName1" set to 1, then the store saved
//   11 "VideoOnClick" (with the stored string "UnClickBirdKey" as argument) on each component
//      exposing it whose exposed text "Key" equals that string: the bridge picks the bird-shop
//      panel, so no panel has to filter for itself
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/object.h"
#include "engine/core/statics.h"

namespace shell {

class Service : public engine::Component {
 public:
  static constexpr int kNone = 99;
  /// The key of the toast of a purchase refused because the settings cannot be saved.
  static constexpr const char* kCannotSaveToast = "shell.toast.cannot_buy";

  /// The host's value reports, each the answer to one question.
  enum Report {
    VideoReport,
    CommentReport,
    HutuiReport,
    UITypeReport,
    PercentReport,
    AdsLevelReport,
    kReportCount
  };

  /// Process state, kept across scene loads.
  struct State {
    int order_num = kNone;   // pay order in progress, 1..6
    int rewardID = kNone;    // rewarded video in progress, 1..11
    int order_num2 = kNone;  // rating request in progress: 1 coin gift, 2 unlock a game
    bool noHost = false;     // no host queries on creation; games skip interstitials
    int reportsAsked[kReportCount] = {};  // questions sent and not yet answered, per report
    bool restoreAsked = false;            // the start-up restore check was sent
    bool recordingAsked = false;  // the microphone asked for in this visit of the voice game
  };
  static inline engine::Static<State> state;
  static int& order_num() { return state->order_num; }
  static int& rewardID() { return state->rewardID; }
  static int& order_num2() { return state->order_num2; }
  static bool NoHost() { return state->noHost; }
  static void SetNoHost(bool on) { state->noHost = on; }
  /// Whether the microphone permission was asked for since the last ForgetRecordingAsked (the
  /// hub asks on the way into the voice game, which then need not ask again).
  static bool RecordingAsked() { return state->recordingAsked; }
  static void ForgetRecordingAsked() { state->recordingAsked = false; }

  /// The zig-zag character scroller (set in that scene), for reward id 4.
  engine::Ref<engine::Component> VodUdidCharacterScroller;

  /// Coins a delivered pay order adds (0 for an order that does not exist).
  static int PayPackCoins(int order);

  /// The bridge on "Main Camera" of the current scene, or null.
  static Service* Find();

  // --- requests --------------------------------------------------------------------------------
  static void CallPay1(int index) { CallPay(index, 1); }
  static void CallPay2(int index) { CallPay(index, 2); }
  static void CallPay3(int index) { CallPay(index, 3); }
  static void CallPay4(int index) { CallPay(index, 4); }
  static void CallPay5(int index) { CallPay(index, 5); }
  static void CallPay6(int index) { CallPay(index, 6); }
  /// "SDKPay" with (index, order); the order is pending until a positive answer and journalled
  /// (PayJournal) until delivered or refused. The one-time pack 1, once delivered, is not sold
  /// again; nothing is sold while the settings cannot be saved (a toast says so).
  static void CallPay(int index, int order);
  static void CallVideo(int rewardId);
  static void CallComment(int num);
  static void CallShowAds();
  static void CallShowToast(const std::string& str0);
  static void CallUIType();
  static void CallVideoAppeared();
  static void CallCommentAppeared();
  static void CallCheckAgain();
  static void CallHutuiAppeared();
  static void CallHutui();
  static void OpenMoreGame();
  static void CallGetNoTest_BL();
  static void CallShowAdsLevel();
  static void CallBudan();
  static void CallInMenu();
  static void CallInGame();
  static void Show_Need_Recording_Permission_Dialog();
  /// Asks the host to close the app; only in the hubs "Main" and "Main1".
  static void GameExit();
  /// Shows the child "Information" of "Canvas" when there is one.
  static void OpenInfo();

  // --- answers (also exposed under these names for host messages) ------------------------------
  void GetPayCallback(const std::string& arg);
  void GetBudanCallback(const std::string& arg);
  void GetVideoCallback(const std::string& arg);
  void GetCmCallback(const std::string& arg);
  void GetValueOfVideoCallback(const std::string& arg);
  void GetValueOfCommentCallback(const std::string& arg);
  void GetValueOfHutuiCallback(const std::string& arg);
  void GetUIType(const std::string& arg);
  void GetPercentCallback(const std::string& arg);
  void GetShowAdsLevel(const std::string& arg);
  /// The values a report may take (a switch 0 or 1, the layout 1 or 2, a percentage 0..100,
  /// the advert level 0 or more). A report that was not asked for, or with any other value,
  /// is refused with one log line and changes nothing.
  static bool ReportAllows(Report report, int value);

  /// "true"/"false" in any letter case.
  static std::optional<bool> ParseBool(std::string_view text);
  /// A whole decimal int (optional sign, no spaces, in range).
  static std::optional<int> ParseInt(std::string_view text);

  /// Bridge creation: loads TheRecordNumber, finishes a delivery a kill cut short, unpauses,
  /// asks the host what it offers and, once a run while orders are journalled, what it sold
  /// but the game never took ("check_Budan_Now").
  void awake() override;

 private:
  static void creditPay(int order);  // the pack's coins
  static void afterPay(int order);   // the one-time pack's flag and buy button
  /// Delivers a journalled order once; anything else is refused with one log line.
  static bool deliverPay(int order, const char* message);
  static void askReport(Report report, const char* method);
  static void acceptReport(Report report, const std::string& arg);
  void applyReward(int id);
};

}  // namespace shell
