// The layer collision matrix shared by the physics modules.
#include "engine/physics/internal/common.h"

#include <string>

#include "engine/core/log.h"

namespace engine::physics_detail {

namespace {
// Edits and queries the layer matrix, one row of 32 bits per layer, with validLayer keeping bad
// numbers away from the array index and the shift.
bool validLayer(int layer) {
  return layer >= 0 && layer < kLayerCount;
}
}  // namespace

void LayerMatrix::setIgnore(const char* caller, int a, int b, bool ignore) {
  if (!validLayer(a) || !validLayer(b)) {
    log(std::string(caller) + ": layers are 0 to 31, not " + std::to_string(a) + " and " +
        std::to_string(b));
    return;
  }
  // Both rows change together so that meet(a, b) equals meet(b, a): ignoring 3 and 5 clears bit 5
  // of row 3 and bit 3 of row 5.
  if (ignore) {
    collides_[a] &= ~(1u << b);
    collides_[b] &= ~(1u << a);
  } else {
    collides_[a] |= 1u << b;
    collides_[b] |= 1u << a;
  }
  ++version_;
}

bool LayerMatrix::ignored(int a, int b) const {
  if (!validLayer(a) || !validLayer(b)) return false;
  return !meet(a, b);
}

}  // namespace engine::physics_detail
