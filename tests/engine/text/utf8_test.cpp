/*
 * Feeds byte strings to the UTF-8 decoder and compares the code points, then steps through a
 * string with nextCodepoint() to check where each one ends. Malformed input never fails: it yields
 * replacement characters and decoding carries on.
 */
#include "engine/text/utf8.h"

#include <gtest/gtest.h>

namespace engine::text {
namespace {

constexpr char32_t R = kReplacementChar;

struct DecodeCase {
  const char* name;
  std::string_view bytes;
  std::u32string expected;
};

TEST(Utf8, DecodesWellFormedAndReplacesIllFormed) {
  using namespace std::string_view_literals;
  // One replacement stands for the longest start of a valid sequence, so "\xE4\xB8" before "A"
  // gives one. In "\xE0\x80\xAF" the second byte is already out of range after E0, so all three
  // bytes are replaced singly. The sv suffix keeps the NUL in "\0\x7F".
  const DecodeCase cases[] = {
      {"empty", ""sv, U""},
      {"ascii", "Az 9~"sv, U"Az 9~"},
      {"nul and del", "\0\x7F"sv, {U'\0', U'\x7F'}},
      {"two-byte", "\xC3\xA9\xDF\xBF"sv, U"\u00E9\u07FF"},
      {"smallest two-byte", "\xC2\x80"sv, U"\u0080"},
      {"three-byte", "\xE4\xB8\xAD\xEF\xBC\x9A"sv, U"中："},
      {"three-byte bounds", "\xE0\xA0\x80\xEF\xBF\xBF"sv, U"\u0800\uFFFF"},
      {"four-byte", "\xF0\x9F\x98\x80"sv, U"\U0001F600"},
      {"four-byte bounds", "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"sv, U"\U00010000\U0010FFFF"},
      {"mixed", "关卡 12"sv, U"关卡 12"},
      {"lone continuation", "a\x80z"sv, {U'a', R, U'z'}},
      {"invalid lead bytes", "\xFF\xFE\xC0\xC1\xF5"sv, {R, R, R, R, R}},
      {"overlong two-byte", "\xC0\xAF"sv, {R, R}},
      {"overlong three-byte", "\xE0\x80\xAF"sv, {R, R, R}},
      {"overlong four-byte", "\xF0\x8F\xBF\xBF"sv, {R, R, R, R}},
      {"surrogate", "\xED\xA0\x80"sv, {R, R, R}},
      {"above U+10FFFF", "\xF4\x90\x80\x80"sv, {R, R, R, R}},
      {"truncated three-byte then ascii",
       "\xE4\xB8"
       "A"sv,
       {R, U'A'}},
      {"truncated four-byte at end", "\xF0\x9F\x98"sv, {R}},
      {"lead interrupted by lead", "\xE4\xE4\xB8\xAD"sv, {R, U'中'}},
      {"two continuations in a row", "\xC3\xA9\xA9"sv, {U'\u00E9', R}},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeUtf8(c.bytes), c.expected) << c.name;
}

TEST(Utf8, NextCodepointAdvancesByTheBytesItConsumed) {
  const std::string_view s = "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xE4\xB8";
  // Sequences of 1, 2, 3 and 4 bytes, then a truncated one whose 2 bytes are consumed together: 10
  // + 2 = 12.
  const std::size_t expectedEnds[] = {1, 3, 6, 10, 12};
  std::size_t pos = 0;
  for (std::size_t end : expectedEnds) {
    ASSERT_LT(pos, s.size());
    nextCodepoint(s, pos);
    EXPECT_EQ(pos, end);
  }
  EXPECT_EQ(pos, s.size());
}

}  // namespace
}  // namespace engine::text
