// The stored double text: any text reads as a number or NaN without undefined behaviour, and
// every double written reads back bit for bit (NaN as NaN).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "engine/core/log.h"
#include "fuzz/fuzz_check.h"
#include "kit/utils.h"

namespace {

void roundTrip(double x) {
  double back = kit::KCUtils::StringToDouble(kit::KCUtils::DoubleToString(x));
  if (std::isnan(x))
    fuzz::check(std::isnan(back), "NaN reads back as NaN");
  else
    fuzz::check(std::bit_cast<uint64_t>(back) == std::bit_cast<uint64_t>(x),
                "decode(encode(x)) == x");
}

}  // namespace

int fuzzOne(const unsigned char* data, size_t size) {
  static bool quiet = (engine::logging::setStderr(false), true);
  (void)quiet;
  // As text, the way a stored value comes back.
  std::string text(reinterpret_cast<const char*>(data), size);
  double v = kit::KCUtils::StringToDouble(text);
  if (!std::isnan(v)) roundTrip(v);
  // As the bits of a double, the way a caller hands one in.
  for (size_t at = 0; at + 8 <= size; at += 8) {
    double x;
    std::memcpy(&x, data + at, 8);
    roundTrip(x);
  }
  return 0;
}
