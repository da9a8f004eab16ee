// Cracking and hatching eggs, and the timer that makes them hatch.
#include "chicken/egg_manager.h"

#include <cmath>
#include <numbers>

#include "engine/core/log.h"
#include "engine/core/random.h"

namespace chicken {

using engine::Object;

void EggManager::awake() {
  egg_broke = engine::picture("egg_broke");
}

void EggManager::BrokeEgg() {
  if (broken_) return;
  broken_ = true;
  // A missing picture or sound is passed over and the egg hatches all the same.
  if (engine::SpriteRenderer* picture = shell.get(); picture && egg_broke)
    picture->setPicture(egg_broke);
  if (audioGroup.size() > 2) engine::audio::playClipAtPoint(audioGroup[2], transform().position());
  startRoutine(Hatch());
}

engine::Routine EggManager::Hatch() {
  co_await engine::wait::seconds(kHatchSeconds);
  // The chick takes the egg's position, so it is made before the egg is removed.
  engine::world().instantiate(Chicken, transform().position(), engine::Quat::identity());
  if (audioGroup.size() > 3) engine::audio::playClipAtPoint(audioGroup[3], transform().position());
  engine::destroy(&object());
}

void HatchTimer::start() {
  startRoutine(Run());
}

engine::Routine HatchTimer::Run() {
  co_await engine::wait::seconds(engine::random().range(minSeconds, maxSeconds));
  EggManager* egg = getComponent<EggManager>();
  if (!egg) {
    engine::log("HatchTimer: no egg to hatch");
    co_return;
  }
  // Rocks the shell from side to side, swinging wider as it goes on.
  engine::Ref<engine::Object> rocking = rocker;
  // With neither a rocker nor a shell nothing moves, but the loop still waits out its time before
  // the egg breaks.
  if (!rocking && egg->shell) rocking = &egg->shell->object();
  for (float t = 0; t < rockSeconds; t += engine::time().deltaTime()) {
    if (Object* r = rocking.get()) {
      const float swing = std::sin(2 * std::numbers::pi_v<float> * rocksPerSecond * t);
      // With the defaults, the widest swing grows from 12 x 0.5 = 6 degrees at the start to nearly
      // 12 x 1.5 = 18 at the end, over 3 x 0.6 = 1.8 rocks.
      r->transform().setLocalEulerAngles({0, 0, rockDegrees * swing * (0.5f + t / rockSeconds)});
    }
    co_await engine::wait::nextFrame();
  }
  // The rocking can stop in mid-swing, so the shell is set upright before it cracks.
  if (Object* r = rocking.get()) r->transform().setLocalEulerAngles({0, 0, 0});
  // The egg is fetched again because the earlier pointer may be out of date after so many frames.
  if ((egg = getComponent<EggManager>())) egg->BrokeEgg();
}

}  // namespace chicken
