// Input scripts: one event a line, "<seconds> <event> <args>", '#' starts a comment.
//   tap X Y | down X Y | move X Y | up X Y   (X, Y: fractions of the picture from its top-left)
//   key NAME                                  (press, release on the next frame: Escape, Space,
//                                              Return, Left, Right, Up, Down, F1..F4, A..Z, 0..9)
//   keydown NAME | keyup NAME                 (hold a key until its keyup)
//   host METHOD ARG                           (a host answer posted to "Main Camera")
//   click NAME                                (a click at the centre of that active UI object)
// The same script with the same seed replays a headless run exactly.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/world.h"

namespace playbox {

struct ScriptEvent {
  enum class Kind { Tap, Down, Move, Up, Key, KeyDown, KeyUp, Host, Click };
  double seconds = 0;
  Kind kind = Kind::Tap;
  float x = 0, y = 0;    // fractions, top-left origin
  std::string name;      // key name, host method or UI object
  std::string argument;  // host answer text
};

struct ParsedScript {
  std::vector<ScriptEvent> events;  // in time order
  std::string error;                // "line N: ..." when the script was refused
  bool ok() const { return error.empty(); }
};

ParsedScript parseInputScript(const std::string& text);
ParsedScript loadInputScript(const std::string& path);

/// Finds the screen centre of a UI object for "click" (set by the UI module when linked).
using UiCentreFinder = std::function<std::optional<engine::Vec2>(const engine::Object&)>;

/// Feeds a script into a world as its clock reaches each event.
class ScriptPlayer {
 public:
  ScriptPlayer(std::vector<ScriptEvent> events, UiCentreFinder finder);
  /// Feeds every event due at `now` seconds (call before each frame).
  void feed(engine::World& world, double now);
  bool finished() const { return next_ >= events_.size() && pendingUps_.empty(); }

 private:
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  UiCentreFinder finder_;
  std::vector<engine::Vec2> pendingUps_;  // taps release on the following frame
  std::vector<engine::Key> pendingKeyUps_;
};

/// Writes the player's input of each frame as script lines (keys as keydown / keyup, so a held
/// key replays held).
class ScriptRecorder {
 public:
  explicit ScriptRecorder(const std::string& path);
  bool ok() const { return ok_; }
  void record(const engine::World& world, double now);

 private:
  std::string path_;
  bool ok_ = false;
};

}  // namespace playbox
