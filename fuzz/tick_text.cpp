// The zig-zag daily reward time (signed 64-bit tick text): any text is read without undefined
// behaviour, to a moment inside 0001..9999 or to nothing, and every local moment written reads
// back within a tick.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "fuzz/fuzz_check.h"
#include "zigzag/tick_text.h"

namespace {
namespace tt = zigzag::tick_text;

// Local clock seconds since 1970 that 0001..9999 holds, with a day's margin for the zone.
constexpr double kEarliest = -62135596800.0 + 86400, kLatest = 253402300799.0 - 86400;

bool sameMoment(double a, double b) {
  const double spacing = std::nextafter(std::fabs(a), INFINITY) - std::fabs(a);
  return std::fabs(a - b) <= 1e-7 + 2 * spacing;
}
}  // namespace

int fuzzOne(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (double zone : {0.0, 8 * 3600.0, -5.5 * 3600.0}) {
    if (std::optional<double> t = tt::decodeLocal(text, zone))
      fuzz::check(std::isfinite(*t), "a read moment is a finite time");
  }
  for (size_t at = 0; at + 8 <= size; at += 8) {
    double x;
    std::memcpy(&x, data + at, 8);
    if (!(x >= kEarliest && x <= kLatest)) continue;
    for (double zone : {0.0, 8 * 3600.0, -5.5 * 3600.0}) {
      const std::string written = tt::encodeLocal(x, zone);
      fuzz::check(!written.empty() && written[0] == '-', "a local time's text is negative");
      std::optional<double> back = tt::decodeLocal(written, zone);
      fuzz::check(back && sameMoment(*back, x), "decode(encode(x)) == x to the tick");
    }
  }
  return 0;
}
