// The process's host, lookups in the host activity's protocol, and the scripted and automatic
// hosts.
#include "engine/host/host.h"

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"

namespace engine::host {
namespace {

// Routes calls made by method name to the one installed host, and queues that host's answers as
// messages in the world. The free call() packs the name and arguments into a Call for current();
// AutoHost finds the name in the protocol table and posts the text automaticAnswer builds, while
// ScriptedHost only records. The slot starts with a ScriptedHost, and both set() and current() put
// one in place of null, so callers can use the reference unchecked.
struct Slot {
  std::unique_ptr<Host> host = std::make_unique<ScriptedHost>();
};
// A process static: every new simulated process starts with a fresh scripted host.
Static<Slot> gSlot;

}  // namespace

// Text is not parsed: the string "7" gives 0, the same as a missing argument.
int Call::intArg(size_t i) const {
  if (i >= args.size()) return 0;
  if (const int* v = std::get_if<int>(&args[i])) return *v;
  return 0;
}

// Arg holds either an int or a string, so std::get cannot throw once the int test has failed; a
// third alternative in Arg would break that.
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
  // The assignment destroys the former host, so a reference taken earlier from current() must not
  // be used afterwards.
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

const Request* Protocol::find(std::string_view method) const {
  for (const Request& r : requests_)
    if (r.method == method) return &r;
  return nullptr;
}

const Request* Protocol::firstOf(AnswerKind kind) const {
  for (const Request& r : requests_)
    if (r.kind == kind) return &r;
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
      // The table entry's member pointer picks the field, so a Report entry needs a non-null one:
      // with &Reports::percent and default reports the answer is "100".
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
  if (request.screen == Screen::Rating) reports.rating = 0;
}

void AutoHost::call(const Call& call) {
  const Request* request = protocol_->find(call.method);
  if (!request) {
    log("Host: no method '" + call.method + "'");
    return;
  }
  // Tested before the mode, so an exit request quits even under Silent.
  if (request->screen == Screen::Exit) {
    application::quit();
    return;
  }
  if (mode_ == Mode::Silent || request->answer.empty()) return;
  // Posted now, delivered before the next frame.
  postAnswer(std::string(request->answer), automaticAnswer(*request, reports_, mode_ == Mode::Yes));
  // Runs once the answer text is built, so an accepted rating changes only later reports: a rating
  // of 1 is reported as 0 from then on.
  if (mode_ == Mode::Yes) afterPositiveAnswer(*request, reports_);
}

}  // namespace engine::host
