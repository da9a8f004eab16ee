// The process's xoshiro128** generator and its ranges.
#include "engine/core/random.h"

#include <cmath>

#include "engine/core/statics.h"

namespace engine {
namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}
// k must stay within 1 to 31: a shift by 32 is undefined.
uint32_t rotl(uint32_t x, int k) {
  return (x << k) | (x >> (32 - k));
}
}  // namespace

void Random::setSeed(uint64_t seed) {
  uint64_t x = seed;
  // Each call advances x, and splitmix maps distinct inputs to distinct outputs, so a and b can't
  // both be zero; an all-zero state would yield zeros forever.
  uint64_t a = splitmix(x), b = splitmix(x);
  s_[0] = uint32_t(a);
  s_[1] = uint32_t(a >> 32);
  s_[2] = uint32_t(b);
  s_[3] = uint32_t(b >> 32);
}

uint32_t Random::nextU32() {
  uint32_t result = rotl(s_[1] * 5, 7) * 9;
  uint32_t t = s_[1] << 9;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 11);
  return result;
}

int Random::range(int lo, int hi) {
  // An empty range draws nothing, so the sequence doesn't advance.
  if (hi <= lo) return lo;
  uint32_t span = uint32_t(int64_t(hi) - int64_t(lo));
  // Rejection keeps every value equally likely.
  uint32_t limit = UINT32_MAX - UINT32_MAX % span;
  // For span 10 the limit is 4294967290, so the top six values are redrawn.
  uint32_t r;
  do r = nextU32();
  while (r >= limit);
  return int(int64_t(lo) + int64_t(r % span));
}

float Random::value() {
  // 24 bits fit a float exactly; dividing by 2^24 - 1 makes 1 reachable.
  return float(nextU32() >> 8) / float((1u << 24) - 1);
}

float Random::range(float lo, float hi) {
  return lo + (hi - lo) * value();
}

Vec3 Random::insideUnitSphere() {
  for (;;) {
    // Braces fix the draw order as x, y, z, which a seed's replay relies on.
    Vec3 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

Vec3 Random::onUnitSphere() {
  for (;;) {
    Vec3 p = insideUnitSphere();
    float l = p.length();
    // Redraws points too near the centre to normalise well.
    if (l > 1e-3f) return p / l;
  }
}

Vec2 Random::insideUnitCircle() {
  for (;;) {
    Vec2 p{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (p.sqrLength() <= 1.0f) return p;
  }
}

namespace {
Static<Random> gRandom;
}
Random& random() {
  return *gRandom;
}

}  // namespace engine
