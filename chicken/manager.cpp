// The hen: touches, eggs, the three-stage hop, the cluck, the counters and the back button.
#include "chicken/manager.h"

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/render/camera.h"
#include "engine/ui/number_label.h"
#include "shell/navigation.h"
#include "shell/service.h"

namespace chicken {

using engine::Object;
using engine::Ref;
using engine::Vec3;

// Runs the hen. A touch moves her to that point and lays an egg in the egg group; once she has
// been left alone for long enough, she makes one hop of three chained tweens: up, right, down.
// Separately, Cluck repeats for as long as update keeps restarting it, opening the beak and
// putting back the picture saved here. HopShadow reads the hen's position and isComplete to keep
// the shadow on the ground.
void Manager::awake() {
  if (engine::SpriteRenderer* beak = mouth.get()) mouthOld = beak->picture();
}

void Manager::update() {
  engine::Input& input = engine::input();
  if (input.getMouseButtonDown(0) && !IsBackBtnDown) {
    if (engine::Camera* camera = engine::Camera::main())
      Touched(camera->screenToWorldPoint(input.mousePosition()));
    else
      engine::log("Chicken: no camera to place the touch");
  } else if (input.actionDown(engine::Action::Tap)) {
    // From the keyboard she lays where she stands.
    if (Object* hen = Chicken.get()) Touched(hen->transform().position());
  }

  coldTime += engine::time().deltaTime();
  // Touched sets isDown and zeroes coldTime, so each touch earns at most one hop, and a new touch
  // restarts the wait. isComplete stays true while the hop is running, not after it.
  if (coldTime > cold && isDown && !isComplete) {
    HopUp();
    isDown = false;
    isComplete = true;
  }

  // Counts the children in the group now, while countEgg shows a running total that never drops.
  if (EggGroup) engine::ui::setCount(TimeCount.get(), EggGroup->transform().childCount());

  // IsSound lets one Cluck run at a time; the routine clears it at its end, and the next update
  // starts another.
  if (!IsSound) {
    IsSound = true;
    startRoutine(Cluck());
  }
}

void Manager::Touched(Vec3 worldPoint) {
  // A hop still under way would pull her off the touched point. isComplete is cleared here too, as
  // a hop cut short may not reach the end of HopDown.
  tweenerTop.kill();
  tweenerRight.kill();
  tweenerDown.kill();
  isComplete = false;
  coldTime = 0;
  isDown = true;

  Object* hen = Chicken.get();
  if (hen) hen->transform().setPosition({worldPoint.x, worldPoint.y, 0});
  if (audioGroup.size() > 1) engine::audio::playClipAtPoint(audioGroup[1], transform().position());

  ++count;
  engine::ui::setCount(countEgg.get(), count);

  if (!hen || !EggGroup) {
    engine::log("Chicken: no hen or egg group to lay an egg in");
    return;
  }
  // Read after the move, so the egg appears below the touched point.
  const Vec3 at = hen->transform().position();
  engine::world().instantiate(Egg, {at.x, at.y - kEggBelowHen, kEggDepth}, engine::Quat::identity(),
                              &EggGroup->transform());
}

// Each stage starts from where the hen is when the previous one ends.
void Manager::HopUp() {
  // The callback tests this Ref instead of using a bare this, because the manager may be gone when
  // the tween ends.
  Ref<Manager> self(this);
  tweenerTop = engine::tween::moveY(&object(), transform().position().y + kHopUp, kHopSeconds)
                   .onComplete([self] {
                     if (self) self->HopRight();
                   });
}

void Manager::HopRight() {
  Ref<Manager> self(this);
  tweenerRight = engine::tween::moveX(&object(), transform().position().x + kHopRight, kHopSeconds)
                     .onComplete([self] {
                       if (self) self->HopDown();
                     });
}

void Manager::HopDown() {
  Ref<Manager> self(this);
  // Undoes the rise of HopUp, as HopRight changes only x; she lands at her old height, kHopRight
  // further along.
  tweenerDown = engine::tween::moveY(&object(), transform().position().y - kHopUp, kHopSeconds)
                    .onComplete([self] {
                      if (self) self->isComplete = false;
                    });
}

engine::Routine Manager::Cluck() {
  co_await engine::wait::seconds(kCluckEverySeconds);
  if (engine::AudioSource* source = audiosource.get()) {
    if (!audioGroup.empty()) source->setClip(audioGroup[0]);
    source->play();
  }
  engine::SpriteRenderer* beak = mouth.get();
  if (beak && mouthOpen) beak->setPicture(mouthOpen);
  co_await engine::wait::seconds(kBeakOpenSeconds);
  // The beak is fetched again because it may have been destroyed during the wait.
  if ((beak = mouth.get()) && mouthOld) beak->setPicture(mouthOld);
  IsSound = false;
}

void Manager::OnBackBtnClick() {
  // The host's answer is not awaited: the layout stored now decides.
  shell::Service::CallUIType();
  shell::LoadStoredHub();
}

void ChickenBack::onPointerDown(const engine::ui::PointerEvent&) {
  if (Manager* manager = ChickenMain.get()) manager->UpdateIsBackBtnDown();
}

void ChickenBack::onPointerUp(const engine::ui::PointerEvent&) {
  if (Manager* manager = ChickenMain.get()) manager->UpdateIsBackBtnUP();
}

void HopShadow::start() {
  restLocal_ = transform().localPosition();
  restScale_ = transform().localScale();
  if (Manager* m = hen.get()) groundY_ = m->transform().position().y;
}

void HopShadow::lateUpdate() {
  Manager* m = hen.get();
  if (!m) return;
  const float y = m->transform().position().y;
  // During a hop groundY_ keeps its last value, which makes the difference below her height above
  // the ground.
  if (!m->isComplete) groundY_ = y;  // not hopping: she stands on the ground
  const float height = std::max(0.0f, y - groundY_);
  const float parentScale = m->transform().lossyScale().y;
  if (parentScale <= 0) return;
  // Cancels the hen's rise in her own scale: at height 1 and scale 0.5 the shadow drops 2 local
  // units, which is 1 in the world.
  transform().setLocalPosition({restLocal_.x, restLocal_.y - height / parentScale, restLocal_.z});
  // Never below 0.4 of the rest size: with shrinkPerUnit at 0.5, height 1 gives 0.5 and height 2
  // gives 0.4.
  const float size = std::max(0.4f, 1 - shrinkPerUnit * height);
  transform().setLocalScale({restScale_.x * size, restScale_.y * size, restScale_.z});
}

}  // namespace chicken
