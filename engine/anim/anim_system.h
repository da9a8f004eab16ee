// The per-world module that advances animations, animators and particle systems once a frame,
// after the frame steps. Components register themselves when they wake and leave when destroyed.
#pragma once

#include <vector>

#include "engine/core/world.h"

namespace engine {

class Animation;
class Animator;
class ParticleSystem;

class AnimSystem : public System {
 public:
  void add(Animation* a);
  void add(Animator* a);
  void add(ParticleSystem* p);
  void update() override;
  /// Every particle system that has woken, in that order (a destroyed one reads null until the
  /// next update drops it); the renderer draws from this list.
  const std::vector<Ref<ParticleSystem>>& particleSystems() const { return particles_; }

 private:
  std::vector<Ref<Animation>> animations_;
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<ParticleSystem>> particles_;
};

}  // namespace engine
