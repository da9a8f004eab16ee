/*
 * Turns text scripts into timed input events, plays them into a world, and writes live input back
 * out in the same format. Parsing checks every line up front and yields either the whole list in
 * time order or an error with no events. The player relies on that order: it keeps one position in
 * the list and, on each call, hands over what has come due, after releasing what the previous call
 * pressed. The recorder mirrors the player's coordinate conversion, so its fractions are in the
 * form the parser accepts.
 */
#include "app/input_script.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/files.h"
#include "engine/core/log.h"

namespace playbox {
namespace {

// The largest script anyone writes or records is far below this; a bigger file is not a script.
constexpr std::uintmax_t kMaxScriptBytes = 16u << 20;

// Succeeds only if the whole word is a number: "0.5x" stops after 3 of its 4 characters and is
// refused. A word with no number, or one out of float's range, makes stof throw and ends in the
// catch. The output is written on success only.
bool parseFraction(const std::string& s, float& out) {
  try {
    size_t used = 0;
    float v = std::stof(s, &used);
    // Written so that NaN, which fails every comparison, fails this one too.
    if (used != s.size() || !(v >= 0 && v <= 1)) return false;
    out = v;
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

ParsedScript parseInputScript(const std::string& text) {
  ParsedScript out;
  std::istringstream in(text);
  std::string line;
  int number = 0;
  // Starting at 0 fits the rule that times are not negative.
  double last = 0;
  while (std::getline(in, line)) {
    ++number;
    // The cut is made wherever the '#' stands, so no name or argument can contain one. Blank and
    // comment lines still count in the line number.
    if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
    std::istringstream words(line);
    std::string stamp, verb;
    if (!(words >> stamp)) continue;  // blank or comment
    // Drops the events read so far, so a refused script is never half played, and returns a copy
    // of the result for the caller to pass on.
    auto refuse = [&](const std::string& why) {
      out.error = "line " + std::to_string(number) + ": " + why;
      out.events.clear();
      return out;
    };
    ScriptEvent e;
    try {
      size_t used = 0;
      e.seconds = std::stod(stamp, &used);
      // A NaN time would compare as neither before nor after any other and stall the script.
      if (used != stamp.size() || !std::isfinite(e.seconds) || e.seconds < 0)
        return refuse("bad time '" + stamp + "'");
    } catch (...) {
      return refuse("bad time '" + stamp + "'");
    }
    // Equal times are allowed and keep their order in the file. A step backwards is refused
    // because the player stops at the first event not yet due, which would hold back an earlier
    // one behind it.
    if (e.seconds < last) return refuse("time goes backwards");
    last = e.seconds;
    if (!(words >> verb)) return refuse("missing event");
    std::vector<std::string> args;
    // Words are split at white space with no quoting, so a click on a name with a space in it
    // arrives as two arguments and is refused.
    for (std::string w; words >> w;) args.push_back(w);
    if (verb == "tap" || verb == "down" || verb == "move" || verb == "up") {
      if (args.size() != 2) return refuse(verb + " needs X and Y");
      if (!parseFraction(args[0], e.x) || !parseFraction(args[1], e.y))
        return refuse(verb + " needs X and Y between 0 and 1");
      e.kind = verb == "tap"    ? ScriptEvent::Kind::Tap
               : verb == "down" ? ScriptEvent::Kind::Down
               : verb == "move" ? ScriptEvent::Kind::Move
                                : ScriptEvent::Kind::Up;
    } else if (verb == "key" || verb == "keydown" || verb == "keyup") {
      // Unknown names are refused here, so the player can convert the name again without a check
      // of its own.
      if (args.size() != 1 || engine::keyFromName(args[0]) == engine::Key::None)
        return refuse(verb + " needs one known key name");
      e.kind = verb == "key"       ? ScriptEvent::Kind::Key
               : verb == "keydown" ? ScriptEvent::Kind::KeyDown
                                   : ScriptEvent::Kind::KeyUp;
      e.name = args[0];
    } else if (verb == "host") {
      if (args.empty() || args.size() > 2) return refuse("host needs METHOD and an optional ARG");
      e.kind = ScriptEvent::Kind::Host;
      e.name = args[0];
      e.argument = args.size() > 1 ? args[1] : "";
    } else if (verb == "click") {
      if (args.size() != 1) return refuse("click needs one object name or path");
      e.kind = ScriptEvent::Kind::Click;
      e.name = args[0];
    } else {
      return refuse("unknown event '" + verb + "'");
    }
    out.events.push_back(std::move(e));
  }
  return out;
}

ParsedScript loadInputScript(const std::string& path) {
  ParsedScript out;
  // Only a plain file, checked on the file opened: a folder reads as empty, a device or pipe
  // may never end (and is never waited on).
  std::string why;
  std::optional<std::string> text =
      engine::files::readRegular(path, kMaxScriptBytes, &why, engine::files::Links::Follow);
  // The cause is told apart by the wording of the reason, so these texts must stay in step with
  // the ones readRegular gives.
  if (!text && why.rfind("it is larger than", 0) == 0)
    out.error = "larger than " + std::to_string(kMaxScriptBytes >> 20) + " MB; not an input script";
  else if (!text && (why == "it is a folder" || why == "it is not a regular file"))
    out.error = "not a plain file";
  else if (!text)
    out.error = "cannot read " + path;
  return text ? parseInputScript(*text) : out;
}

ScriptPlayer::ScriptPlayer(std::vector<ScriptEvent> events, UiCentreFinder finder)
    : events_(std::move(events)), finder_(std::move(finder)) {}

void ScriptPlayer::feed(engine::World& world, double now) {
  engine::Input& input = world.input();
  // Releases come before new events, so a tap or key press made in one call stays down for the
  // frame between the two calls.
  for (engine::Vec2 p : pendingUps_) input.pointerUp(p);
  pendingUps_.clear();
  for (engine::Key k : pendingKeyUps_) input.keyUp(k);
  pendingKeyUps_.clear();
  const engine::Screen& screen = world.screen();
  auto toScreen = [&](float fx, float fy) {
    // Scripts measure y from the top and the screen from the bottom. On a 540 x 960 screen the
    // fractions 0.25, 0.25 become 135, 720.
    return engine::Vec2{fx * float(screen.width), (1.0f - fy) * float(screen.height)};
  };
  // The small margin keeps rounding in the frame clock from pushing an event to the next frame. If
  // the clock jumps, all the events passed over are fed in this one call.
  while (next_ < events_.size() && events_[next_].seconds <= now + 1e-9) {
    const ScriptEvent& e = events_[next_++];
    switch (e.kind) {
      case ScriptEvent::Kind::Tap:
        input.pointerDown(toScreen(e.x, e.y));
        pendingUps_.push_back(toScreen(e.x, e.y));
        break;
      case ScriptEvent::Kind::Down:
        input.pointerDown(toScreen(e.x, e.y));
        break;
      case ScriptEvent::Kind::Move:
        input.pointerMove(toScreen(e.x, e.y));
        break;
      case ScriptEvent::Kind::Up:
        input.pointerUp(toScreen(e.x, e.y));
        break;
      case ScriptEvent::Kind::Key: {
        engine::Key k = engine::keyFromName(e.name);
        input.keyDown(k);
        pendingKeyUps_.push_back(k);
        break;
      }
      case ScriptEvent::Kind::KeyDown:
        input.keyDown(engine::keyFromName(e.name));
        break;
      case ScriptEvent::Kind::KeyUp:
        input.keyUp(engine::keyFromName(e.name));
        break;
      case ScriptEvent::Kind::Host:
        world.postMessage("Main Camera", e.name, e.argument);
        break;
      case ScriptEvent::Kind::Click: {
        // The object is looked up when the click is due, not when the script is read, so it may
        // belong to a scene loaded meanwhile. A missing object, an empty finder or no centre skips
        // the click and the script goes on.
        engine::Object* o = world.find(e.name);
        std::optional<engine::Vec2> centre;
        if (o && finder_) centre = finder_(*o);
        if (!centre) {
          engine::log("Input script: click " + e.name + " matches no active UI object; skipped");
          break;
        }
        input.pointerDown(*centre);
        pendingUps_.push_back(*centre);
        break;
      }
    }
  }
}

ScriptRecorder::ScriptRecorder(const std::string& path) : path_(path) {
  // Empties an earlier recording at once and shows whether the path can be written; if not, record
  // does nothing for the rest of the run.
  std::ofstream f(path, std::ios::trunc);
  ok_ = bool(f);
  if (ok_) f << "# recorded input: <seconds> <event> <args>\n";
  if (!ok_) engine::log("Cannot write the input recording " + path);
}

void ScriptRecorder::record(const engine::World& world, double now) {
  const auto& events = const_cast<engine::World&>(world).input().frameEvents();
  if (!ok_ || events.empty()) return;
  // Opened again for each frame that has events and closed on return, so earlier frames' lines do
  // not wait in a buffer of this program.
  std::ofstream f(path_, std::ios::app);
  const engine::Screen& screen = const_cast<engine::World&>(world).screen();
  char buf[160];
  for (const auto& e : events) {
    using K = engine::Input::EventKind;
    if (e.finger != 0) continue;  // scripts carry the primary pointer
    float fx = e.position.x / float(screen.width);
    float fy = 1.0f - e.position.y / float(screen.height);
    // A pointer outside the picture would give a fraction the parser refuses, and one such line
    // would make the whole recording unusable. At 600 on a width of 540, x becomes 1.
    fx = fx < 0 ? 0 : (fx > 1 ? 1 : fx);
    fy = fy < 0 ? 0 : (fy > 1 ? 1 : fy);
    switch (e.kind) {
      case K::PointerDown:
        std::snprintf(buf, sizeof buf, "%.4f down %.4f %.4f\n", now, fx, fy);
        break;
      case K::PointerMove:
        std::snprintf(buf, sizeof buf, "%.4f move %.4f %.4f\n", now, fx, fy);
        break;
      case K::PointerUp:
        std::snprintf(buf, sizeof buf, "%.4f up %.4f %.4f\n", now, fx, fy);
        break;
      case K::KeyDown:
      case K::KeyUp: {
        const std::string n = engine::keyName(e.key);
        // A key without a name cannot be written as a script line, so it is left out.
        if (n.empty()) continue;
        std::snprintf(buf, sizeof buf, "%.4f %s %s\n", now,
                      e.kind == K::KeyDown ? "keydown" : "keyup", n.c_str());
        break;
      }
    }
    f << buf;
  }
}

}  // namespace playbox
