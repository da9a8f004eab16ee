// Process-wide statics that reset when a new (simulated) process starts.
//
// Games keep state in class statics that outlive scenes. Declare them as
//   inline engine::Static<MyState> state;     // use as state->field
// and every engine::resetProcessStatics() (each new Sim) assigns a fresh MyState{}.
#pragma once

#include <functional>

namespace engine {

/// Registers a reset action run by resetProcessStatics(). Lives for the whole program.
void registerProcessReset(std::function<void()> reset);
/// Runs every registered reset: all statics start fresh, as in a new process.
void resetProcessStatics();

template <class T>
class Static {
 public:
  Static() {
    registerProcessReset([this] { value_ = T{}; });
  }
  Static(const Static&) = delete;
  Static& operator=(const Static&) = delete;
  T* operator->() { return &value_; }
  const T* operator->() const { return &value_; }
  T& operator*() { return value_; }
  T& get() { return value_; }

 private:
  T value_{};
};

}  // namespace engine
