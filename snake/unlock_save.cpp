// Base64 and the packed int block of "_UnlockSave".
#include "snake/unlock_save.h"

#include <cstdint>

namespace snake::unlock_save {

namespace {
// Turns a list of ints into Base64 text and back. Encode lays out the byte block and passes it to
// Base64Encode; Decode runs the same path backwards and reports a rejection in the result's error
// field. The functions share no state, so they can be called in any order.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Gives -1 for '=' too, so Base64Decode has to deal with padding before it calls this.
int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string Base64Encode(const std::vector<unsigned char>& bytes) {
  std::string out;
  // Rounds up to whole groups of three: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t chunk = uint32_t(bytes[i]) << 16;
    if (i + 1 < bytes.size()) chunk |= uint32_t(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) chunk |= uint32_t(bytes[i + 2]);
    out += kAlphabet[(chunk >> 18) & 63];
    out += kAlphabet[(chunk >> 12) & 63];
    // Absent bytes count as zero bits in the chunk, and '=' marks them: the single byte 1 becomes
    // "AQ==".
    out += i + 1 < bytes.size() ? kAlphabet[(chunk >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kAlphabet[chunk & 63] : '=';
  }
  return out;
}

bool Base64Decode(const std::string& text, std::vector<unsigned char>& out) {
  out.clear();
  if (text.size() % 4 != 0) return false;
  for (size_t i = 0; i < text.size(); i += 4) {
    int v[4];
    int padding = 0;
    for (int k = 0; k < 4; ++k) {
      char c = text[i + size_t(k)];
      // Padding only at the end of the last quad, and never in its first two places.
      if (c == '=' && i + 4 == text.size() && k >= 2) {
        v[k] = 0;
        ++padding;
        continue;
      }
      // Refuses a character after padding, as in "AB=C".
      if (padding > 0) return false;
      v[k] = sextet(c);
      if (v[k] < 0) return false;
    }
    uint32_t chunk =
        uint32_t(v[0]) << 18 | uint32_t(v[1]) << 12 | uint32_t(v[2]) << 6 | uint32_t(v[3]);
    out.push_back(static_cast<unsigned char>(chunk >> 16));
    if (padding < 2) out.push_back(static_cast<unsigned char>(chunk >> 8));
    if (padding < 1) out.push_back(static_cast<unsigned char>(chunk));
  }
  return true;
}

std::string Encode(const std::vector<int>& values) {
  std::vector<unsigned char> block;
  block.reserve(1 + values.size() * 4);
  block.push_back(kIntArrayType);
  for (int v : values) {
    // Unsigned, so that the shifts also work for negatives: -2 is stored as FE FF FF FF.
    const uint32_t u = static_cast<uint32_t>(v);
    for (int b = 0; b < 4; ++b) block.push_back(static_cast<unsigned char>(u >> (8 * b)));
  }
  return Base64Encode(block);
}

Decoded Decode(const std::string& key, const std::string& text) {
  Decoded d;
  std::vector<unsigned char> block;
  // Empty text is valid Base64 of no bytes, so it needs its own refusal before block[0] is read. A
  // lone type byte passes and gives an empty array without an error.
  if (!Base64Decode(text, block) || block.empty() || (block.size() - 1) % 4 != 0) {
    d.error = "Corrupt preference file for " + key;
    return d;
  }
  if (block[0] != kIntArrayType) {
    d.error = key + " is not a Int32 array";
    return d;
  }
  for (size_t i = 1; i + 3 < block.size(); i += 4) {
    uint32_t u = uint32_t(block[i]) | uint32_t(block[i + 1]) << 8 | uint32_t(block[i + 2]) << 16 |
                 uint32_t(block[i + 3]) << 24;
    d.values.push_back(static_cast<int>(u));
  }
  return d;
}

}  // namespace snake::unlock_save
