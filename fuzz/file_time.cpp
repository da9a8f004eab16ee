// The gift's stored file time (100 ns ticks since 1601, as text): any text is read without
// undefined behaviour, and every time in the range of file times reads back within a tick.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "engine/core/log.h"
#include "fuzz/fuzz_check.h"
#include "knife/game2_manager.h"

namespace {

// The text carries UTC; local time is added on reading. One fixed zone keeps a run repeatable.
bool fixedZone() {
  setenv("TZ", "UTC", 1);
  tzset();
  engine::logging::setStderr(false);
  return true;
}

// Seconds since 1970 that a file time can hold: from 1601 to the year 30828 (the largest
// tick count); times are written up to the year 30000.
constexpr double kEarliest = -11644473600.0, kLargest = 910692730086.0, kLatest = 884000000000.0;

// A time this large as a double of seconds is itself only so exact: half a tick, plus the
// spacing of doubles around it.
bool sameTime(double a, double b) {
  double spacing = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
  return std::fabs(a - b) <= 5.1e-8 + 2 * spacing;
}

}  // namespace

int fuzzOne(const unsigned char* data, size_t size) {
  static bool ready = fixedZone();
  (void)ready;
  using knife::Game2Manager;
  std::string text(reinterpret_cast<const char*>(data), size);
  if (std::optional<double> t = Game2Manager::fromFileTimeText(text)) {
    fuzz::check(std::isfinite(*t) && *t >= kEarliest && *t <= kLargest, "read times are in range");
    if (*t <= kLatest) {
      std::optional<double> again =
          Game2Manager::fromFileTimeText(Game2Manager::toFileTimeText(*t));
      fuzz::check(again && sameTime(*again, *t), "a read time writes back to the same time");
    }
  }
  for (size_t at = 0; at + 8 <= size; at += 8) {
    double x;
    std::memcpy(&x, data + at, 8);
    if (!(x >= kEarliest && x <= kLatest)) continue;
    std::optional<double> back = Game2Manager::fromFileTimeText(Game2Manager::toFileTimeText(x));
    fuzz::check(back && sameTime(*back, x), "decode(encode(x)) == x to the tick");
  }
  return 0;
}
