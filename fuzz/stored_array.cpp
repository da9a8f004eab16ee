// The delimited arrays of the stored settings: any stored text is read without undefined
// behaviour, and every array written reads back equal (floats bit for bit, strings when no
// element holds the separator).
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/store/store.h"
#include "fuzz/fuzz_check.h"
#include "shell/stored_array_codec.h"

namespace {

using shell::StoredArrayCodec;

template <class T>
std::vector<T> pieces(const unsigned char* data, size_t size) {
  // Leftover bytes are dropped: with a 4-byte T, 10 bytes make 2 elements. The copy also avoids
  // reading through a misaligned pointer, as the input starts at an arbitrary offset.
  std::vector<T> out(size / sizeof(T));
  if (!out.empty()) std::memcpy(out.data(), data, out.size() * sizeof(T));
  return out;
}

bool sameFloat(float a, float b) {
  // Comparing bits tells 0 from -0, which == would not. NaNs match whatever their payload.
  return std::isnan(a) ? std::isnan(b) : std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

}  // namespace

int fuzzOne(const unsigned char* data, size_t size) {
  static bool quiet = (engine::logging::setStderr(false), true);
  (void)quiet;
  if (size == 0) return 0;
  // The separator byte is also rest[0]. The string array case skips it, while the other cases read
  // it as ordinary data.
  const unsigned char op = data[0] % 6, sep = size > 1 ? data[1] : '|';
  const unsigned char* rest = data + 1;
  const size_t n = size - 1;
  engine::Store& store = engine::store();
  switch (op) {
    case 0: {  // any stored text, read every way
      store.setString("k", std::string(reinterpret_cast<const char*>(rest), n));
      // The results are dropped on purpose: arbitrary text has no expected value, so these calls
      // just have to return without crashing.
      StoredArrayCodec::GetIntArray("k");
      StoredArrayCodec::GetIntArray("k", 7, 3);
      StoredArrayCodec::GetFloatArray("k");
      StoredArrayCodec::GetBoolArray("k");
      StoredArrayCodec::GetVector3("k");
      StoredArrayCodec::GetStringArray("k");
      StoredArrayCodec::GetStringArray("k", char(sep));
      StoredArrayCodec::GetStringArray("k", char(sep), "d", 2);
      break;
    }
    case 1: {
      std::vector<int> v = pieces<int>(rest, n);
      bool stored = StoredArrayCodec::SetIntArray("k", v);
      fuzz::check(stored == !v.empty(), "an int array is stored unless empty");
      if (stored) fuzz::check(StoredArrayCodec::GetIntArray("k") == v, "int arrays read back");
      break;
    }
    case 2: {
      // Raw bytes can form NaNs, infinities and denormals, so the elements are compared with
      // sameFloat() rather than ==.
      std::vector<float> v = pieces<float>(rest, n);
      if (!StoredArrayCodec::SetFloatArray("k", v)) {
        fuzz::check(v.empty(), "a float array is stored unless empty");
        break;
      }
      std::vector<float> back = StoredArrayCodec::GetFloatArray("k");
      // Has to come before the loop: check() aborts on a mismatch, which keeps back[i] within
      // bounds.
      fuzz::check(back.size() == v.size(), "float arrays keep their length");
      for (size_t i = 0; i < v.size(); ++i)
        fuzz::check(sameFloat(back[i], v[i]), "floats read back bit for bit");
      break;
    }
    case 3: {
      std::vector<bool> v;
      // One element per byte, taken from its lowest bit, so lengths that are not a multiple of 8
      // occur too.
      for (size_t i = 0; i < n; ++i) v.push_back(rest[i] & 1);
      bool stored = StoredArrayCodec::SetBoolArray("k", v);
      if (stored) fuzz::check(StoredArrayCodec::GetBoolArray("k") == v, "bool arrays read back");
      break;
    }
    case 4: {
      // Elements are the runs between separator bytes, so none holds the separator.
      std::vector<std::string> v(1);
      // Starts at 1 to step over the separator byte. With ',' as separator, ",a,,b" gives "a", ""
      // and "b"; with nothing after the separator, v is a single empty string.
      for (size_t i = 1; i < n; ++i) {
        if (rest[i] == sep)
          v.emplace_back();
        else
          v.back() += char(rest[i]);
      }
      bool stored = StoredArrayCodec::SetStringArray("k", char(sep), v);
      if (stored)
        fuzz::check(StoredArrayCodec::GetStringArray("k", char(sep)) == v,
                    "string arrays read back");
      break;
    }
    default: {
      std::vector<float> f = pieces<float>(rest, n);
      // Pads with zeros or cuts to exactly three, so short input still makes a vector: 7 bytes
      // give one float and two zeros.
      f.resize(3, 0.0f);
      engine::Vec3 v{f[0], f[1], f[2]};
      StoredArrayCodec::SetVector3("k", v);
      engine::Vec3 back = StoredArrayCodec::GetVector3("k");
      fuzz::check(sameFloat(back.x, v.x) && sameFloat(back.y, v.y) && sameFloat(back.z, v.z),
                  "vectors read back bit for bit");
      break;
    }
  }
  return 0;
}
