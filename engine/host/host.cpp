// The process's host, the protocol table of the host activity, and the scripted and
// automatic hosts.
#include "engine/host/host.h"

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace engine::host {
namespace {

struct Slot {
  std::unique_ptr<Host> host = std::make_unique<ScriptedHost>();
};
// A process static: every new simulated process starts with a fresh scripted host.
Static<Slot> gSlot;

}  // namespace

int Call::intArg(size_t i) const {
  if (i >= args.size()) return 0;
  if (const int* v = std::get_if<int>(&args[i])) return *v;
  return 0;
}

std::string Call::textArg(size_t i) const {
  if (i >= args.size()) return "";
  if (const int* v = std::get_if<int>(&args[i])) return std::to_string(*v);
  return std::get<std::string>(args[i]);
}

Host& current() {
  if (!gSlot->host) gSlot->host = std::make_unique<ScriptedHost>();
  return *gSlot->host;
}

void set(std::unique_ptr<Host> host) {
  gSlot->host = host ? std::move(host) : std::make_unique<ScriptedHost>();
}

void call(std::string method, std::vector<Arg> args) {
  current().call(Call{std::move(method), std::move(args)});
}

bool backKeyPressed() {
  return world().input().actionDown(Action::Back);
}

void postAnswer(std::string method, std::string arg) {
  world().postMessage(std::string(kAnswerObject), std::move(method), std::move(arg));
}

const std::vector<Request>& requests() {
  static const std::vector<Request> table = {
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
      {"go_To_Hutui_App_Detail", "", AnswerKind::None, nullptr, Screen::Notice},
      {"JD_MoreGame", "", AnswerKind::None, nullptr, Screen::Notice},
      {"in_Maps_Screen", "", AnswerKind::None, nullptr, Screen::None},
      {"in_Game_Screen", "", AnswerKind::None, nullptr, Screen::None},
      {"show_Need_Recording_Permission_Dialog", "", AnswerKind::None, nullptr, Screen::Permission},
      {"gameExit", "", AnswerKind::None, nullptr, Screen::Exit},
  };
  return table;
}

const Request* findRequest(std::string_view method) {
  for (const Request& r : requests())
    if (r.method == method) return &r;
  return nullptr;
}

std::vector<Call> ScriptedHost::callsTo(std::string_view method) const {
  std::vector<Call> out;
  for (const Call& c : calls_)
    if (c.method == method) out.push_back(c);
  return out;
}

int ScriptedHost::count(std::string_view method) const {
  int n = 0;
  for (const Call& c : calls_)
    if (c.method == method) ++n;
  return n;
}

ScriptedHost* scripted() {
  return dynamic_cast<ScriptedHost*>(&current());
}

std::string automaticAnswer(const Request& request, const Reports& reports, bool positive) {
  switch (request.kind) {
    case AnswerKind::Confirm:
      return positive ? "true" : "false";
    case AnswerKind::Report:
      return std::to_string(reports.*request.report);
    case AnswerKind::Restore:
      return "0";  // nothing undelivered
    case AnswerKind::None:
      break;
  }
  return "";
}

void afterPositiveAnswer(const Request& request, Reports& reports) {
  // A player who has rated is not asked again, so the prompt is no longer offered.
  if (request.method == "show_Cm_Dialog") reports.rating = 0;
}

void AutoHost::call(const Call& call) {
  const Request* request = findRequest(call.method);
  if (!request) {
    log("Host: no method '" + call.method + "'");
    return;
  }
  if (request->screen == Screen::Exit) {
    application::quit();
    return;
  }
  if (mode_ == Mode::Silent || request->answer.empty()) return;
  // Posted now, delivered before the next frame.
  postAnswer(std::string(request->answer), automaticAnswer(*request, reports_, mode_ == Mode::Yes));
  if (mode_ == Mode::Yes) afterPositiveAnswer(*request, reports_);
}

}  // namespace engine::host
