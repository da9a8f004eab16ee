// The host activity around the game: outgoing calls by method name with int or string
// arguments, answers posted back as messages (method, one string) to the scene object
// "Main Camera". One host serves the process; engine::host::current() is never null.
//
// Implementations:
//   ScriptedHost  records every call; a test posts the answers (the default of every new
//                 simulated process, so each engine::testing::Sim starts with a fresh one)
//   AutoHost      answers every request on the next frame: Yes positively, No negatively,
//                 Silent never (value queries are answered with the reports in Yes and No)
//   DesktopHost   a phone host simulated over the game (engine/host/desktop_host.h)
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace engine::host {

using Arg = std::variant<int, std::string>;

struct Call {
  std::string method;
  std::vector<Arg> args;
  /// The argument at `i` as an int (0 when missing or a string).
  int intArg(size_t i) const;
  /// The argument at `i` as text (ints in decimal; empty when missing).
  std::string textArg(size_t i) const;
};

/// What the host reports when asked (the command line of the desktop program sets them).
struct Reports {
  int videos = 1;      // rewarded videos offered
  int rating = 1;      // rating prompt offered
  int uiType = 1;      // hub layout
  int crossPromo = 0;  // cross-promotion button offered
  int percent = 100;
  int adsLevel = 0;
};

class Host {
 public:
  virtual ~Host() = default;
  /// One call on the host activity. Never throws; unknown methods are ignored by the host.
  virtual void call(const Call& call) = 0;
  /// True while a screen of the host covers the game (the pointer and keys then belong to it).
  virtual bool covering() const { return false; }
};

/// The host of the running process (a ScriptedHost until one is set).
Host& current();
/// Replaces the host; null installs a fresh ScriptedHost.
void set(std::unique_ptr<Host> host);
/// Short form: current().call({method, args}).
void call(std::string method, std::vector<Arg> args = {});
/// The back key was pressed this frame and is the game's. A host screen captures the keys
/// (Input::setCaptured), so a press under it, or the one that closed it, is never the game's,
/// whichever of the host's overlay and the scene steps first. Every back handler asks this.
bool backKeyPressed();

/// The scene object that receives every answer.
inline constexpr std::string_view kAnswerObject = "Main Camera";
/// Queues an answer for delivery before the next frame of the process's world.
void postAnswer(std::string method, std::string arg);

// --- the activity's protocol -------------------------------------------------------------------
// The method names themselves are the shell's (shell/protocol.h); a host is given the table.
/// How the host answers a request.
enum class AnswerKind {
  None,     // no answer message
  Confirm,  // "true" or "false": payment, rewarded video, rating
  Report,   // a decimal value from Reports
  Restore,  // a decimal order number to deliver again, "0" for none
};
/// What the desktop simulator shows for a request (MoreGames and Promo: a notice that the
/// desktop has no store to open).
enum class Screen {
  None,
  Video,
  Pay,
  Rating,
  Permission,
  Interstitial,
  Toast,
  MoreGames,
  Promo,
  Exit
};

struct Request {
  std::string_view method;
  std::string_view answer;  // answer message, empty when none
  AnswerKind kind;
  int Reports::*report;  // for AnswerKind::Report
  Screen screen;
};
class Protocol {
 public:
  explicit Protocol(std::vector<Request> requests) : requests_(std::move(requests)) {}
  /// The request of that host method, or null for a method the host does not offer.
  const Request* find(std::string_view method) const;
  /// The first request answered as `kind`, or null when none is.
  const Request* firstOf(AnswerKind kind) const;
  const std::vector<Request>& requests() const { return requests_; }

 private:
  std::vector<Request> requests_;
};

// --- implementations ---------------------------------------------------------------------------
class ScriptedHost : public Host {
 public:
  void call(const Call& call) override { calls_.push_back(call); }
  const std::vector<Call>& calls() const { return calls_; }
  /// Calls of one method, oldest first.
  std::vector<Call> callsTo(std::string_view method) const;
  int count(std::string_view method) const;
  void clear() { calls_.clear(); }
  /// Posts an answer to "Main Camera", as the host would between frames.
  void answer(std::string method, std::string arg) {
    postAnswer(std::move(method), std::move(arg));
  }

 private:
  std::vector<Call> calls_;
};
/// The current host as a ScriptedHost, or null when another kind is installed.
ScriptedHost* scripted();

class AutoHost : public Host {
 public:
  enum class Mode { Yes, No, Silent };
  /// `protocol` must outlive the host.
  AutoHost(Mode mode, Reports reports, const Protocol& protocol)
      : mode_(mode), reports_(reports), protocol_(&protocol) {}
  void call(const Call& call) override;

 private:
  Mode mode_;
  Reports reports_;
  const Protocol* protocol_;
};

/// The answer text AutoHost::Mode::Yes or No gives for a request (empty when none is sent).
std::string automaticAnswer(const Request& request, const Reports& reports, bool positive);
/// What a host reports differently once a request was answered positively (after a rating,
/// the prompt is no longer offered).
void afterPositiveAnswer(const Request& request, Reports& reports);

}  // namespace engine::host
