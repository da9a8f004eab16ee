// The one seedable generator of a process. Int ranges exclude the upper bound; float ranges
// include both ends. The algorithm is fixed (xoshiro128**) so a seed replays on any machine.
#pragma once

#include <cstdint>

#include "engine/math/vec.h"

namespace engine {

class Random {
 public:
  explicit Random(uint64_t seed = 1) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint32_t nextU32();
  /// lo <= result < hi; returns lo when hi <= lo.
  int range(int lo, int hi);
  /// lo <= result <= hi.
  float range(float lo, float hi);
  /// 0 <= result <= 1.
  float value();
  Vec3 insideUnitSphere();
  Vec3 onUnitSphere();
  Vec2 insideUnitCircle();

 private:
  uint32_t s_[4];
};

/// The process's generator (seeded by --seed or by the simulator).
Random& random();

}  // namespace engine
