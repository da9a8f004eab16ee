// The snake skins' stored block ("_UnlockSave", Base64 of a type byte and little-endian ints):
// any text decodes without undefined behaviour, to either an array or one rejection line, and
// every int array written reads back as itself.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_check.h"
#include "snake/unlock_save.h"

int fuzzOne(const unsigned char* data, size_t size) {
  namespace us = snake::unlock_save;
  const std::string text(reinterpret_cast<const char*>(data), size);
  const us::Decoded read = us::Decode("_UnlockSave", text);
  fuzz::check(read.error.empty() || read.values.empty(), "a rejected block gives no array");
  if (read.error.empty()) {
    fuzz::check(us::Decode("_UnlockSave", us::Encode(read.values)).values == read.values,
                "an accepted block writes back to the same array");
  }
  std::vector<int> values(size / 4);
  if (!values.empty()) std::memcpy(values.data(), data, values.size() * 4);
  const std::string written = us::Encode(values);
  const us::Decoded back = us::Decode("_UnlockSave", written);
  fuzz::check(back.error.empty() && back.values == values, "decode(encode(x)) == x");
  std::vector<unsigned char> bytes(data, data + size), raw;
  fuzz::check(us::Base64Decode(us::Base64Encode(bytes), raw) && raw == bytes,
              "Base64 reads back what it wrote");
  return 0;
}
