// The stored form of the owned-skins array "_UnlockSave": standard Base64 of a byte block whose
// byte 0 is the array type (1 = 32-bit ints) followed by each element as 4 little-endian bytes.
// Pure functions, so the format can be checked (and fuzzed) without a store or a scene.
#pragma once

#include <string>
#include <vector>

namespace snake::unlock_save {

/// Type byte of an int array; the other values name the writer's other array types.
inline constexpr unsigned char kIntArrayType = 1;

/// Base64 text of the type byte and the elements.
std::string Encode(const std::vector<int>& values);

struct Decoded {
  std::vector<int> values;  // empty when rejected
  std::string error;        // the log line of a rejection, empty when accepted
};

/// Reads a stored text back. A block whose length minus 1 is not a multiple of 4 (or text that
/// is not Base64 at all) gives "Corrupt preference file for <key>"; a type byte other than 1
/// gives "<key> is not a Int32 array". Both give an empty array.
Decoded Decode(const std::string& key, const std::string& text);

/// Plain Base64 (standard alphabet, '=' padding), the two halves of the format.
std::string Base64Encode(const std::vector<unsigned char>& bytes);
/// False for a character outside the alphabet or a length that is not a multiple of 4.
bool Base64Decode(const std::string& text, std::vector<unsigned char>& out);

}  // namespace snake::unlock_save
