// What a physics world keeps that does not depend on the library underneath (internal to the
// 2D and 3D physics modules): the layer collision matrix, record lists and the step skeleton.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/physics/internal/contacts.h"

namespace engine::physics_detail {

constexpr int kLayerCount = 32;

/// The matrix row of an object's layer: layers outside 0..31 count as layer 0.
inline int layerIndex(int layer) {
  return layer >= 0 && layer < kLayerCount ? layer : 0;
}

inline bool isFinite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
inline bool isFinite(Vec3 v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

/// Which pairs of layers meet; all of them until told otherwise.
class LayerMatrix {
 public:
  LayerMatrix() {
    for (uint32_t& row : collides_) row = ~0u;
  }
  /// Layers outside 0..31 log one line naming `caller` and change nothing.
  void setIgnore(const char* caller, int layerA, int layerB, bool ignore);
  /// False for layers outside 0..31.
  bool ignored(int layerA, int layerB) const;
  /// For layers already passed through layerIndex.
  bool meet(int a, int b) const { return (collides_[a] >> b) & 1u; }
  /// Changes with every setIgnore, so worlds can tell when to judge their pairs anew.
  uint32_t version() const { return version_; }

 private:
  uint32_t collides_[kLayerCount];
  uint32_t version_ = 1;
};

/// Process-wide settings of one physics module: gravity and the layer matrix.
template <class V>
struct Settings {
  V gravity;
  LayerMatrix layers;
};

/// Sets gravity unless a component is not finite, which logs one line naming `caller`.
template <class V>
void setGravity(Settings<V>& settings, V gravity, const char* caller) {
  if (!isFinite(gravity)) {
    log(std::string(caller) + ": gravity must be finite");
    return;
  }
  settings.gravity = gravity;
}

/// Records live in a vector in no particular order; each knows its slot, so removal swaps
/// the last record into the gap.
template <class Record>
void eraseSlot(std::vector<std::unique_ptr<Record>>& records, Record* record) {
  size_t slot = record->slot;
  std::swap(records[slot], records.back());
  records[slot]->slot = slot;
  records.pop_back();
}

template <class Record>
Record* appendSlot(std::vector<std::unique_ptr<Record>>& records, std::unique_ptr<Record> record) {
  record->slot = records.size();
  records.push_back(std::move(record));
  return records.back().get();
}

/// The step both worlds take: bring the library in line with the transforms, solve, write the
/// poses back, then list the touching pairs and send their callbacks once the step is whole.
class PhysicsWorldBase : public System {
 public:
  explicit PhysicsWorldBase(Dimension dimension) : contacts_(dimension) {}

  void physicsStep(float dt) final {
    if (dt <= 0) return;
    prepare(dt);
    solve(dt);
    collectContacts();
    contacts_.dispatch();
  }

 protected:
  virtual void prepare(float dt) = 0;
  virtual void solve(float dt) = 0;
  virtual void collectContacts() = 0;

  ContactTracker contacts_;
  uint32_t nextColliderId_ = 1;
  uint32_t matrixVersion_ = 0;
  bool ownersDirty_ = true;  // a body came or went: colliders look for their body again
};

}  // namespace engine::physics_detail
