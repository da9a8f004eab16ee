// The stored text of the daily reward time: a signed 64-bit integer in decimal whose low 62 bits
// count 100 ns ticks since 0001-01-01 00:00 and whose top two bits give the kind (10 local, 01
// UTC, 00 without zone). A local time keeps its UTC ticks, so the text of every local time is
// negative. Pure functions, so a fuzzer can call them without a game around them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zigzag::tick_text {

enum class Kind { Unspecified = 0, Utc = 1, Local = 2 };

/// Ticks at 1970-01-01 00:00 and per second.
inline constexpr int64_t kUnixEpochTicks = 621355968000000000LL;
inline constexpr int64_t kTicksPerSecond = 10000000LL;
/// The largest tick count the low 62 bits may hold (9999-12-31 23:59:59.9999999).
inline constexpr int64_t kMaxTicks = 3155378975999999999LL;

/// A whole decimal int64 (optional sign, nothing else); nullopt otherwise.
std::optional<int64_t> parse(std::string_view text);
/// The kind in the top two bits and the ticks in the low 62.
Kind kindOf(int64_t binary);
int64_t ticksOf(int64_t binary);

/// The text of a local moment given as local clock seconds since 1970, with the zone's offset
/// from UTC in seconds (local = UTC + offset).
std::string encodeLocal(double localSeconds, double zoneOffsetSeconds);
/// The moment a text names, as local clock seconds since 1970. Local and UTC times move by the
/// zone offset; a time without zone is taken as it stands. Nullopt for text that is not a
/// decimal int64 or whose ticks lie outside 0001..9999.
std::optional<double> decodeLocal(std::string_view text, double zoneOffsetSeconds);

}  // namespace zigzag::tick_text
