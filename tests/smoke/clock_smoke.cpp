// The windowed loop's clock: after a stall the game clock takes at most a third of a second
// and the real clock the whole stall.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"

using namespace engine;

int main() {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::printf("No DISPLAY: the window test is skipped\n");
    return 77;
  }
  World w;
  setWorld(&w);
  // Stalls of these lengths before frames 3 and 6 (a hitch, a breakpoint).
  struct Stall {
    int beforeFrame;
    double seconds;
  };
  const Stall stalls[] = {{3, 0.3}, {6, 0.6}};
  const float cap = w.time().maximumDeltaTime();
  int frame = 0;
  bool ok = true;
  platform::WindowedRunOptions o;
  o.maxFrames = 8;
  o.beforeFrame = [&] {
    ++frame;
    for (const Stall& s : stalls)
      if (s.beforeFrame == frame)
        std::this_thread::sleep_for(std::chrono::duration<double>(s.seconds));
  };
  o.afterFrame = [&](const render::FrameStats&) {
    const Time& t = w.time();
    for (const Stall& s : stalls) {
      if (s.beforeFrame != frame) continue;
      // The real frame is the stall and a little more (the frame's own work); the game frame
      // is the same, up to the cap.
      const float want = std::min(float(s.seconds), cap);
      const bool game = t.deltaTime() >= want - 1e-4f && t.deltaTime() <= cap + 1e-6f;
      const bool real = t.unscaledDeltaTime() >= s.seconds;
      if (!game || !real) {
        std::fprintf(stderr, "Stall of %.1f s: game frame %.3f s (want %.3f..%.3f), real %.3f s\n",
                     s.seconds, t.deltaTime(), want, cap, t.unscaledDeltaTime());
        ok = false;
      }
    }
  };
  if (platform::runWindowed(w, o) != 0) return 1;
  std::printf(ok ? "The clock caps stalls once, at a third of a second\n" : "Clock wrong\n");
  return ok ? 0 : 1;
}
