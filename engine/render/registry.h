// Per-world lists of what the renderer draws: cameras, renderers and lights register while
// enabled, so a frame walks short lists instead of every component of the world.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/world.h"

namespace engine {

class Camera;
class Light;
class Renderer;

/// Entries keep their registration order (draw-order ties stay stable); a removal leaves a hole
/// that a later compaction closes.
template <class T>
class Registry {
 public:
  void add(T* item, size_t& slot) {
    slot = items_.size();
    items_.push_back(Ref<T>(item));
  }
  void remove(size_t slot) {
    if (slot >= items_.size()) return;
    items_[slot].reset();
    if (++holes_ > 16 && holes_ * 2 > items_.size()) compact();
  }
  /// Live entries, and null ones where something left; check each.
  const std::vector<Ref<T>>& items() const { return items_; }

 private:
  void compact() {
    size_t out = 0;
    for (size_t i = 0; i < items_.size(); ++i)
      if (T* t = items_[i].get()) {
        t->registrySlot_ = out;
        items_[out++] = items_[i];
      }
    items_.resize(out);
    holes_ = 0;
  }
  std::vector<Ref<T>> items_;
  size_t holes_ = 0;
};

class RenderRegistry : public System {
 public:
  Registry<Camera> cameras;
  Registry<Renderer> renderers;
  Registry<Light> lights;
};

/// The registry of an object's world.
RenderRegistry& renderRegistry(World& world);

}  // namespace engine
