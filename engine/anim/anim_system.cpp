// Advances every registered animation, animator and particle system once a frame.
#include "engine/anim/anim_system.h"

#include "engine/anim/animation.h"
#include "engine/anim/animator.h"
#include "engine/anim/particles.h"

namespace engine {

void AnimSystem::add(Animation* a) {
  animations_.push_back(a);
}
void AnimSystem::add(Animator* a) {
  animators_.push_back(a);
}
void AnimSystem::add(ParticleSystem* p) {
  particles_.push_back(p);
}

namespace {

// Steps each live, active and enabled component; drops the destroyed ones. Components added
// during the pass wait for the next frame.
template <class T, class Step>
void advanceAll(std::vector<Ref<T>>& list, Step step) {
  size_t n = list.size();
  for (size_t i = 0; i < n; ++i) {
    Ref<T> ref = list[i];
    T* c = ref.get();
    if (c && c->isActiveAndEnabled()) step(*c);
  }
  std::erase_if(list, [](const Ref<T>& r) { return !r.get(); });
}

}  // namespace

void AnimSystem::update() {
  Time& time = engine::world().time();
  const float dt = time.deltaTime(), realDt = time.unscaledDeltaTime();
  advanceAll(animators_, [dt](Animator& a) { a.advance(dt); });
  advanceAll(animations_, [dt](Animation& a) { a.advance(dt); });
  advanceAll(particles_,
             [dt, realDt](ParticleSystem& p) { p.advance(p.useUnscaledTime ? realDt : dt); });
}

}  // namespace engine
