// UTF-8 decoding that never fails: every ill-formed sequence becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::text {

inline constexpr char32_t kReplacementChar = 0xFFFD;

/// Decodes the code point starting at `pos` and moves `pos` past it. At an ill-formed
/// sequence it returns U+FFFD and skips only its longest valid prefix (at least one byte), so
/// the byte that broke it starts the next code point. Overlong forms, surrogates and values
/// above U+10FFFF are ill-formed. Precondition: pos < s.size().
char32_t nextCodepoint(std::string_view s, std::size_t& pos);

/// The whole string decoded.
std::u32string decodeUtf8(std::string_view s);

}  // namespace engine::text
