// KTimer: runs a task once after a delay of scaled game time, as a routine of a component. The
// task lives and dies with that component's object: destroyed or deactivated first, it never
// runs. There is no cancel; deactivate or destroy the owner instead.
//
//   kit::KTimer::Schedule(this, 1.0f, [self = engine::Ref<MyPanel>(this)] {
//     if (self) self->hideNow();
//   });
#pragma once

#include <functional>

#include "engine/core/object.h"

namespace kit {

class KTimer {
 public:
  using Task = std::function<void()>;

  /// Runs `task` once, `delay` seconds of scaled game time from now (paused while the time
  /// scale is 0), on `behaviour`. A null owner, an inactive owner or an empty task logs one
  /// line and schedules nothing.
  static void Schedule(engine::Component* behaviour, float delay, Task task);
  /// The same on real (unscaled) time: it runs while the game is paused too.
  static void ScheduleUnscaled(engine::Component* behaviour, float delay, Task task);
  /// The component on which the last task was scheduled (null once it is gone).
  static engine::Component* behaviour();
};

}  // namespace kit
