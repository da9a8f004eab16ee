// The host activity's methods, as the Android activity offers them.
#include "shell/protocol.h"

namespace shell {

// Holds the one table that ties a host method to its answer message, the kind of answer, the
// Reports member that receives the value and the simulator screen.
const engine::host::Protocol& hostProtocol() {
  using engine::host::AnswerKind;
  using engine::host::Reports;
  using engine::host::Screen;
  // Built on the first call and shared from then on, so the returned reference stays valid. The
  // columns depend on each other: a row without an answer message has kind None, and a Reports
  // member is named only in Report rows, with nullptr elsewhere. Method and message names are
  // plain strings that must match the activity's letter for letter, because the compiler cannot
  // check them.
  static const engine::host::Protocol protocol({
      {"SDKPay", "GetPayCallback", AnswerKind::Confirm, nullptr, Screen::Pay},
      {"show_Inter_Video_Ad", "GetVideoCallback", AnswerKind::Confirm, nullptr, Screen::Video},
      {"show_Cm_Dialog", "GetCmCallback", AnswerKind::Confirm, nullptr, Screen::Rating},
      {"show_Inter_Ad", "", AnswerKind::None, nullptr, Screen::Interstitial},
      {"showToast", "", AnswerKind::None, nullptr, Screen::Toast},
      {"get_UI_Type", "GetUIType", AnswerKind::Report, &Reports::uiType, Screen::None},
      {"get_Show_Video_Button", "GetValueOfVideoCallback", AnswerKind::Report, &Reports::videos,
       Screen::None},
      {"get_Show_Cm_Button", "GetValueOfCommentCallback", AnswerKind::Report, &Reports::rating,
       Screen::None},
      {"get_Show_Hutui_Button", "GetValueOfHutuiCallback", AnswerKind::Report, &Reports::crossPromo,
       Screen::None},
      {"get_NoTest_BL", "GetPercentCallback", AnswerKind::Report, &Reports::percent, Screen::None},
      {"get_Show_Ad_Level", "GetShowAdsLevel", AnswerKind::Report, &Reports::adsLevel,
       Screen::None},
      {"check_Budan_Now", "GetBudanCallback", AnswerKind::Restore, nullptr, Screen::None},
      {"checkSendFlag_Again", "", AnswerKind::None, nullptr, Screen::None},
      {"go_To_Hutui_App_Detail", "", AnswerKind::None, nullptr, Screen::Promo},
      {"JD_MoreGame", "", AnswerKind::None, nullptr, Screen::MoreGames},
      {"in_Maps_Screen", "", AnswerKind::None, nullptr, Screen::None},
      {"in_Game_Screen", "", AnswerKind::None, nullptr, Screen::None},
      {"show_Need_Recording_Permission_Dialog", "", AnswerKind::None, nullptr, Screen::Permission},
      {"gameExit", "", AnswerKind::None, nullptr, Screen::Exit},
  });
  return protocol;
}

}  // namespace shell
