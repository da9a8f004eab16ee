// Typed weak handles. A Ref<T> names a live object or component by slot and generation; once
// the target is destroyed its slot's generation moves on and every Ref to it reads as null.
// Hold a Ref across frames, never a raw pointer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace engine {

class Live;
class Object;
class Component;

namespace handles {
/// Claims a slot for `live`; returns its index and writes the generation.
uint32_t acquire(Live* live, uint32_t& generation);
/// Frees a slot: every handle to it reads as null from now on.
void release(uint32_t index);
Live* lookup(uint32_t index, uint32_t generation);
}  // namespace handles

/// Base of everything a handle can name (objects and components).
class Live {
 public:
  Live() { index_ = handles::acquire(this, generation_); }
  virtual ~Live() { handles::release(index_); }
  Live(const Live&) = delete;
  Live& operator=(const Live&) = delete;
  uint32_t handleIndex() const { return index_; }
  uint32_t handleGeneration() const { return generation_; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) {
    if (p) {
      const Live* live = static_cast<const Live*>(p);
      index_ = live->handleIndex();
      generation_ = live->handleGeneration();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : Ref(static_cast<T*>(other.get())) {}

  /// The target, or null once it has been destroyed.
  T* get() const {
    if (generation_ == 0) return nullptr;
    Live* live = handles::lookup(index_, generation_);
    return live ? static_cast<T*>(live) : nullptr;
  }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(std::nullptr_t) const { return get() == nullptr; }
  void reset() { generation_ = 0; }

 private:
  uint32_t index_ = 0;
  uint32_t generation_ = 0;  // 0 never names a live slot
};

}  // namespace engine
