// Stepping legs, and chicks that chirp once and walk away.
#include "chicken/c_game_manager.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/render/camera.h"

namespace chicken {

bool CGameManager::isChick() const {
  // The name alone decides this, so renaming a chick stops its walk and its removal.
  return object().name() == kChickName;
}

void CGameManager::awake() {
  // Kept after completing, so each step can play the same tween forward and back again.
  if (left) {
    tweenLeft = engine::tween::localMoveY(left, kLeftLegDownY, kLegTweenSeconds).setAutoKill(false);
    tweenLeft.pause();
  }
  if (right) {
    tweenRight =
        engine::tween::localMoveY(right, kRightLegDownY, kLegTweenSeconds).setAutoKill(false);
    tweenRight.pause();
  }
  if (isChick()) {
    // The closed beak must be remembered before the routine starts, as the routine replaces the
    // picture.
    if (engine::SpriteRenderer* beak = mouth.get()) mouthOld = beak->picture();
    startRoutine(OpenBeakOnce());
  }
}

void CGameManager::update() {
  stepLeg(countTimeLeft, coldTimeLeft, tweenLeft);
  stepLeg(countTimeRight, coldTimeRight, tweenRight);
  if (!isChick()) return;
  transform().translate({-kChickSpeed * engine::time().deltaTime(), 0, 0});
  if (outOfView()) engine::destroy(&object());
}

void CGameManager::stepLeg(float& sinceStep, float interval, const engine::Tween& leg) {
  // The interval is tested before the frame time is added, so a step falls on the frame after the
  // interval is reached. The count then restarts from 0 and any excess is dropped.
  if (sinceStep < interval) {
    sinceStep += engine::time().deltaTime();
    return;
  }
  leg.playForward();
  // The leg turns back after 0.2 s of a tween that lasts 1 s, so it dips only part of the way to
  // its lower height.
  startRoutine(LegBack(leg));
  sinceStep = 0;
}

// The tween is taken by value because the routine goes on after stepLeg has returned, when a
// reference might no longer be valid.
engine::Routine CGameManager::LegBack(engine::Tween leg) {
  co_await engine::wait::seconds(kLegBackAfterSeconds);
  leg.playBackwards();
}

engine::Routine CGameManager::OpenBeakOnce() {
  engine::SpriteRenderer* beak = mouth.get();
  if (beak && mouthOpen) beak->setPicture(mouthOpen);
  co_await engine::wait::seconds(kBeakOpenSeconds);
  // The mouth is looked up again because it may have gone during the wait.
  if ((beak = mouth.get()) && mouthOld) beak->setPicture(mouthOld);
}

// Entirely past the left edge of the main camera's view.
bool CGameManager::outOfView() const {
  const engine::Camera* camera = engine::Camera::main();
  // With no camera there is no edge to pass, so the chick is kept.
  if (!camera) return false;
  const float leftEdge = camera->viewportToWorldPoint({0, 0.5f, 0}).x;
  float rightmost = transform().position().x;
  // While the chick's own position is still in view, the search through its sprites is skipped.
  // Past the edge, the rightmost sprite decides, so a chick does not vanish with its tail still
  // showing.
  if (rightmost >= leftEdge) return false;
  for (const engine::SpriteRenderer* sprite :
       object().getComponentsInChildren<engine::SpriteRenderer>())
    rightmost = std::max(rightmost, sprite->bounds().max().x);
  return rightmost < leftEdge;
}

}  // namespace chicken
