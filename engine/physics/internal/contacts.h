// Contact bookkeeping shared by the 2D and 3D physics modules (internal to them).
//
// After each physics step a module lists every collider pair that touches, and the tracker
// compares that list with the previous step's: a new pair sends enter, a kept pair stay, a
// vanished pair exit. Comparing whole lists rather than listening to the library's begin/end
// events gives exactly one enter and one exit per touch, also for pairs the library never
// sees (non-dynamic pairs found by the module itself) and for colliders that are disabled or
// destroyed while touching.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"

namespace engine::physics_detail {

/// One collider of a touching pair, as the callbacks report it.
struct ContactSide {
  Ref<Component> collider;
  Ref<Object> colliderObject;
  Ref<Object> bodyObject;  // the object of the collider's rigid body, or null when static
  Vec3 velocity;           // of its body before the step
};

struct TouchingPair {
  uint64_t key = 0;
  bool trigger = false;
  ContactSide a, b;  // a has the lower collider id
  std::vector<Vec3> points;
  Vec3 normal;  // from a towards b
};

/// Key of a pair of collider ids, independent of their order.
inline uint64_t pairKey(uint32_t idA, uint32_t idB) {
  if (idA > idB) std::swap(idA, idB);
  return (uint64_t(idA) << 32) | idB;
}

enum class Dimension { Two, Three };

class ContactTracker {
 public:
  explicit ContactTracker(Dimension dimension) : dimension_(dimension) {}

  /// Starts listing the pairs of a new step.
  void beginStep();
  /// The entry for this pair in the current step; `isNew` tells whether it was just added
  /// (several shapes of one collider pair add into one entry).
  TouchingPair& touch(uint64_t key, bool& isNew);
  /// Compares with the previous step and sends enter, stay and exit callbacks. Callbacks may
  /// destroy objects or add colliders: the tracker holds only weak handles while it sends.
  void dispatch();
  /// Forgets every pair without callbacks (the world is going away).
  void clear();

 private:
  enum class Phase { Enter, Stay, Exit };
  void send(Phase phase, const TouchingPair& pair);
  void sendTo(Phase phase, bool trigger, const ContactSide& self, const ContactSide& other,
              const Collision& collision);

  Dimension dimension_;
  std::vector<TouchingPair> current_, previous_;
  std::unordered_map<uint64_t, size_t> currentIndex_, previousIndex_;
};

}  // namespace engine::physics_detail
