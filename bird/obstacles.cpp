// Spawners, candies, cleaning zones, gates and the moving obstacle.
#include "bird/obstacles.h"

#include "engine/anim/animator.h"
#include "engine/core/random.h"
#include "engine/core/time.h"

namespace bird {

using engine::Object;

// --- spawners ------------------------------------------------------------------------------------

void SpawnerBase::start() {
  startRoutine(Loop());
}

void SpawnerBase::Spawn() {
  // Loop calls this on each tick, so a spawner without the turn simply tries again after its next
  // wait.
  if (GameStateManager::GameState() != SGameState::Playing || !myTurn()) return;
  if (SpawnObjects.empty()) return;
  // Relies on the integer range leaving out its upper bound: three templates give index 0, 1 or 2.
  const engine::Template& t =
      SpawnObjects[size_t(engine::random().range(0, int(SpawnObjects.size())))];
  const float offset = engine::random().range(-0.5f, offsetMax());
  engine::instantiate(t, transform().position() + engine::Vec3{0, offset, 0},
                      engine::Quat::identity());
  ++spawned_;
  // Giving up the turn now and passing it on 2 seconds later keeps the obstacles apart. After a
  // spawn at 10 s the other flag is set at 12 s; if that spawner next ticks at 13.4 s, it spawns
  // then.
  myTurn() = false;
  startRoutine(HandOver());
}

engine::Routine SpawnerBase::Loop() {
  for (;;) {
    Spawn();
    // A new wait is drawn each round, so the rhythm varies between timeMin and timeMax.
    co_await engine::wait::seconds(engine::random().range(timeMin, timeMax));
  }
}

engine::Routine SpawnerBase::HandOver() {
  co_await engine::wait::seconds(2);
  otherTurn() = true;
}

// --- candies -------------------------------------------------------------------------------------

void CandyScore::awake() {
  if (Candes.empty()) return;
  const engine::Template& t = Candes[size_t(engine::random().range(0, int(Candes.size())))];
  // Inside the group, so the group's removal takes its candies along.
  Object* candy = engine::instantiate(t, transform().position(), engine::Quat::identity());
  if (candy) candy->transform().setParent(transform().parent());
}

void CandyRotate::update() {
  // Speed is in degrees per second, since it is scaled by the frame time.
  transform().rotate({0, 0, Speed * engine::time().deltaTime()});
}

// --- cleaning zones ------------------------------------------------------------------------------

namespace {
void destroyIfTagged(Object* o, bool candy, bool effect) {
  if (!o) return;
  if ((candy && o->compareTag("CandyScore")) || (effect && o->compareTag("CandyScoreEffect")))
    engine::destroy(o);
}
}  // namespace

void CandyDestroyerScript::onTriggerEnter2D(const engine::Collision& c) {
  Object* o = c.other.get();
  if (!o) return;
  if (o->compareTag("CandyDie")) {
    engine::Transform* group = o->transform().parent();
    // Removing the parent clears the whole obstacle at once, including the candies that
    // CandyScore::awake put under it. A part with no parent is removed alone.
    engine::destroy(group ? &group->object() : o);
    return;
  }
  destroyIfTagged(o, true, true);
}

void CandyDestroyerScript1::onTriggerEnter2D(const engine::Collision& c) {
  destroyIfTagged(c.other.get(), true, true);
}

void CandyScoreDes::onTriggerEnter2D(const engine::Collision& c) {
  destroyIfTagged(c.other.get(), true, false);
}

// --- gates ---------------------------------------------------------------------------------------

void LockerBase::awake() {
  // With no poses or no lock template the gate simply gets no lock.
  if (Poses.empty() || !Lock.build) return;
  const engine::Ref<Object>& pose = Poses[size_t(engine::random().range(0, int(Poses.size())))];
  if (!pose) return;
  // The lock belongs to the group: it goes when the group is cleared, and it opens this gate.
  placed = engine::instantiate(Lock, pose->transform().position(), engine::Quat::identity(),
                               &transform());
}

void LockBase::awake() {
  // Looks up the gate once, through the locker above this lock in the hierarchy, which is why the
  // locker passes itself as parent when it creates the lock.
  if (LockerBase* locker = findLocker())
    gate = locker->object().getComponentInChildren<engine::Animator>(true);
}

LockerBase* Lock::findLocker() const {
  // The locker that placed this lock, else the first one in the scene.
  if (auto* own = object().getComponentInParent<Locker>()) return own;
  // Only a lock that was not placed under a locker gets here.
  return engine::world().findObjectOfType<Locker>();
}

LockerBase* Lock1::findLocker() const {
  if (auto* own = object().getComponentInParent<Locker1>()) return own;
  return engine::world().findObjectOfType<Locker1>();
}

void LockBase::onTriggerEnter2D(const engine::Collision& c) {
  if (c.otherTag != "Flappy") return;
  if (engine::Animator* a = gate.get()) a->setBool(flag(), true);
  if (Object* visible = Lo.get()) engine::destroy(visible);
  // opened_ limits the effect to the first touch, even if the bird enters the trigger again.
  if (EX.build && !opened_)
    engine::instantiate(EX, transform().position(), engine::Quat::identity());
  opened_ = true;
}

// --- Enemy ---------------------------------------------------------------------------------------

void Enemy::update() {
  engine::Vec3 p = transform().localPosition();
  // Speed is a distance per frame, not per second. With y1 = 1 and Speed = 0.25, a step from 0.75
  // reaches 1, the sign flips and the next step returns to 0.75. The start must lie between y2 and
  // y1: further outside, the sign could flip on every frame and the part would stay there.
  p.y += Speed;
  transform().setLocalPosition(p);
  if (p.y >= y1) Speed = -Speed;
  if (p.y <= y2) Speed = -Speed;
}

}  // namespace bird
