// keepOnRealTime: the gap between real and scaled frame time, given to an animator.
#include "kit/real_time.h"

#include "engine/core/world.h"

namespace kit {

void keepOnRealTime(engine::Animator* animator) {
  if (!animator || !animator->isActiveAndEnabled()) return;
  const engine::Time& time = engine::world().time();
  float heldBack = time.unscaledDeltaTime() - time.deltaTime();
  if (heldBack > 0) animator->advance(heldBack);
}

}  // namespace kit
