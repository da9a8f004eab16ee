// Input scripts from any bytes: refused with a message or parsed into events whose times are
// finite and in order and whose points lie in the window.
#include <cmath>
#include <string>

#include "app/input_script.h"
#include "engine/core/log.h"
#include "fuzz/fuzz_check.h"

int fuzzOne(const unsigned char* data, size_t size) {
  static bool quiet = (engine::logging::setStderr(false), true);
  (void)quiet;
  using Kind = playbox::ScriptEvent::Kind;
  playbox::ParsedScript s =
      playbox::parseInputScript(std::string(reinterpret_cast<const char*>(data), size));
  fuzz::check(s.ok() || s.events.empty(), "a refused script keeps no events");
  fuzz::check(s.ok() || s.error.rfind("line ", 0) == 0, "a refusal names its line");
  double last = 0;
  for (const playbox::ScriptEvent& e : s.events) {
    fuzz::check(std::isfinite(e.seconds) && e.seconds >= last, "times are finite and in order");
    last = e.seconds;
    if (e.kind == Kind::Tap || e.kind == Kind::Down || e.kind == Kind::Move || e.kind == Kind::Up)
      fuzz::check(e.x >= 0 && e.x <= 1 && e.y >= 0 && e.y <= 1, "points lie in the window");
    if (e.kind == Kind::Key) fuzz::check(engine::keyFromName(e.name) != engine::Key::None, "keys");
    if (e.kind == Kind::Host || e.kind == Kind::Click) fuzz::check(!e.name.empty(), "names");
  }
  return 0;
}
