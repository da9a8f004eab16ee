// The daily reward time's stored text.
#include "zigzag/tick_text.h"

#include <charconv>
#include <cmath>

namespace zigzag::tick_text {

namespace {
// Converts between local clock seconds and the stored tick text, packing the kind into the top two
// bits and the ticks below them. Encoding clamps the ticks to the valid range, while decoding
// rejects what lies outside it.
constexpr uint64_t kTicksMask = (uint64_t(1) << 62) - 1;
constexpr uint64_t kLocalBit = uint64_t(1) << 63;
constexpr uint64_t kUtcBit = uint64_t(1) << 62;

int64_t ticksFromSeconds(double seconds) {
  // Whole ticks since 1970 first, then the epoch added exactly in integers.
  double since = std::round(seconds * double(kTicksPerSecond));
  // Written as a negated comparison so that NaN also ends here and gives 0.
  if (!(since > -double(kUnixEpochTicks))) return 0;
  if (since > double(kMaxTicks - kUnixEpochTicks)) return kMaxTicks;
  return kUnixEpochTicks + int64_t(since);
}

double secondsFromTicks(int64_t ticks) {
  // Subtracting as integers first keeps precision: near 6.2e17 a double can only step by 128
  // ticks.
  return double(ticks - kUnixEpochTicks) / double(kTicksPerSecond);
}
}  // namespace

std::optional<int64_t> parse(std::string_view text) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if (begin != end && *begin == '+') ++begin;
  int64_t v = 0;
  auto [stop, ec] = std::from_chars(begin, end, v);
  // "12x" stops before the x, and a number too large for int64 sets ec; both are refused.
  if (begin == end || ec != std::errc() || stop != end) return std::nullopt;
  return v;
}

Kind kindOf(int64_t binary) {
  return Kind((uint64_t(binary) >> 62) & 3u);
}

int64_t ticksOf(int64_t binary) {
  return int64_t(uint64_t(binary) & kTicksMask);
}

std::string encodeLocal(double localSeconds, double zoneOffsetSeconds) {
  uint64_t utcTicks = uint64_t(ticksFromSeconds(localSeconds - zoneOffsetSeconds));
  // kMaxTicks is below bit 62, so the kind bits are free. 1970 at offset 0 gives
  // -8602016068854775808.
  return std::to_string(int64_t(utcTicks | kLocalBit));
}

std::optional<double> decodeLocal(std::string_view text, double zoneOffsetSeconds) {
  std::optional<int64_t> binary = parse(text);
  if (!binary) return std::nullopt;
  int64_t ticks = ticksOf(*binary);
  if (ticks > kMaxTicks) return std::nullopt;
  switch (kindOf(*binary)) {
    case Kind::Local:
    case Kind::Utc:
      return secondsFromTicks(ticks) + zoneOffsetSeconds;
    case Kind::Unspecified:
      return secondsFromTicks(ticks);
  }
  return std::nullopt;  // both top bits set names no kind
}

}  // namespace zigzag::tick_text
