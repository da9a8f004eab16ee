/*
 * Turns UTF-8 bytes into code points one sequence at a time. decodeUtf8 walks the string by
 * letting nextCodepoint advance the shared position, which moves at least one byte per call, so
 * the loop ends on any input.
 */
#include "engine/text/utf8.h"

namespace engine::text {

char32_t nextCodepoint(std::string_view s, std::size_t& pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos++);
  if (lead < 0x80) return lead;

  int need = 0;
  char32_t cp = 0;
  // The second byte's range also rules out overlongs, surrogates and values past U+10FFFF.
  unsigned char lo = 0x80, hi = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
    cp = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    cp = lead & 0x0F;
    if (lead == 0xE0) lo = 0xA0;
    if (lead == 0xED) hi = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    cp = lead & 0x07;
    if (lead == 0xF0) lo = 0x90;
    if (lead == 0xF4) hi = 0x8F;
  } else {
    return kReplacementChar;
  }

  for (int i = 0; i < need; ++i) {
    if (pos >= s.size()) return kReplacementChar;
    const unsigned char b = byte(pos);
    if (b < lo || b > hi) return kReplacementChar;
    // Only the second byte has a narrowed range.
    lo = 0x80;
    hi = 0xBF;
    // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
    cp = (cp << 6) | (b & 0x3F);
    ++pos;
  }
  return cp;
}

std::u32string decodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t pos = 0; pos < s.size();) out.push_back(nextCodepoint(s, pos));
  return out;
}

}  // namespace engine::text
