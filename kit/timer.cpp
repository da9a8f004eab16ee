// KTimer: one routine per scheduled task.
#include "kit/timer.h"

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace kit {
namespace {

engine::Static<engine::Ref<engine::Component>> lastBehaviour;

// Parameters are copied into the coroutine frame, so the task outlives this call safely.
engine::Routine runLater(float delay, bool unscaled, KTimer::Task task) {
  if (unscaled)
    co_await engine::wait::realSeconds(delay);
  else
    co_await engine::wait::seconds(delay);
  task();
}

void schedule(engine::Component* behaviour, float delay, bool unscaled, KTimer::Task task) {
  if (!behaviour || !task) {
    engine::log("KTimer.Schedule: no component or no task");
    return;
  }
  if (!behaviour->object().activeInHierarchy() || behaviour->markedForDestroy()) {
    engine::log("KTimer.Schedule: '" + behaviour->name() + "' is inactive; the task never runs");
    return;
  }
  if (!(delay >= 0)) delay = 0;  // negative or NaN: as soon as possible
  *lastBehaviour = behaviour;
  behaviour->startRoutine(runLater(delay, unscaled, std::move(task)));
}

}  // namespace

void KTimer::Schedule(engine::Component* behaviour, float delay, Task task) {
  schedule(behaviour, delay, false, std::move(task));
}

void KTimer::ScheduleUnscaled(engine::Component* behaviour, float delay, Task task) {
  schedule(behaviour, delay, true, std::move(task));
}

engine::Component* KTimer::behaviour() {
  return lastBehaviour->get();
}

}  // namespace kit
