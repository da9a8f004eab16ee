// The base of everything the cameras draw in the scene: sprites, meshes and world-space text.
// A renderer draws while it is enabled and its object is active.
#pragma once

#include <cstddef>

#include "engine/core/object.h"
#include "engine/render/bounds.h"

namespace engine {

class Renderer : public Component {
 public:
  enum class Kind { Sprite, Mesh, Text };
  explicit Renderer(Kind kind) : kind_(kind) {}
  /// What sort of renderer this is (the GL renderer switches on it instead of casting).
  Kind kind() const { return kind_; }

  /// Draw order among see-through renderers: higher draws later (on top); equal orders draw
  /// far to near.
  int sortingOrder() const { return sortingOrder_; }
  void setSortingOrder(int order) { sortingOrder_ = order; }

  /// The world-space box around what it draws.
  virtual Bounds bounds() const = 0;

  void onEnable() override;
  void onDisable() override;

 private:
  template <class T>
  friend class Registry;
  Kind kind_;
  int sortingOrder_ = 0;
  size_t registrySlot_ = 0;
  bool registered_ = false;
};

}  // namespace engine
