// The ball and its camera.
#include "zigzag/player.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/anim/particles.h"
#include "engine/core/input.h"
#include "engine/core/scene_instance.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "zigzag/characters.h"
#include "zigzag/services.h"
#include "zigzag/y_game_manager.h"

namespace zigzag {

using engine::Quat;
using engine::Vec3;
namespace wait = engine::wait;
namespace mathf = engine::mathf;

namespace {
float dt() {
  return engine::time().deltaTime();
}
// Fast at first, then slowing: 0.5 gives 0.875. The clamp holds the result at 1 when a frame runs
// past the end.
float easeOutCubic(float f) {
  f = mathf::clamp01(f) - 1;
  return f * f * f + 1;
}
// Euler angles read back in 0..360; a hair under 360 is a whole turn.
Vec3 tidyAngles(Vec3 a) {
  // Without this, a blend from 359.9999 to 90 would swing back through almost a whole turn.
  for (int i = 0; i < 3; ++i)
    if (a[i] > 359.999f) a[i] = 0;
  return a;
}
// Normalised linear blend of two rotations, the shorter way round.
Quat nlerp(Quat a, Quat b, float t) {
  t = mathf::clamp01(t);
  // A rotation and its negative are the same turn; a negative dot means that the blend would take
  // the long way, so one side is flipped.
  if (Quat::dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
         a.w + (b.w - a.w) * t};
  // A linear blend of two unit quaternions comes out shorter than 1, so it is scaled back.
  return q.normalized();
}
}  // namespace

// --- CameraController -----------------------------------------------------------------------

void CameraController::awake() {
  // The gap in z at creation is what lateUpdate later tries to keep; the ball reference must be
  // set by then.
  if (engine::Object* b = ball.get())
    originalZDistance =
        std::fabs(std::fabs(transform().position().z) - std::fabs(b->transform().position().z));
}

void CameraController::lateUpdate() {
  YGameManager* game = YGameManager::Instance();
  engine::Object* b = ball.get();
  if (!game || !b || game->GameState() != GameState::Playing) return;
  Vec3 cam = transform().position();
  Vec3 at = b->transform().position();
  float dx = at.x - cam.x;
  float dz = at.z - cam.z;
  // x aims at the ball, y stays, and z makes up the lost distance: with a gap of 10 at the start
  // and the ball now 12 ahead, the target is 2 further on.
  Vec3 target = cam + Vec3{dx, 0, std::fabs(originalZDistance - std::fabs(dz))};
  transform().setPosition(
      mathf::smoothDamp(cam, target, velocity, smoothTime, mathf::kInfinity, dt()));
}

void CameraController::MoveToCenter() {
  startRoutine(MovingToCenter());
}

engine::Routine CameraController::MovingToCenter() {
  YGameManager* game = YGameManager::Instance();
  float seconds = game ? game->moveToCenterTime : 1.0f;
  float startX = transform().position().x;
  for (float t = 0; t < seconds;) {
    t += dt();
    // The position is read afresh each frame and only x is changed, so other moves in y and z are
    // kept.
    Vec3 p = transform().position();
    p.x = mathf::lerp(startX, 0, seconds > 0 ? t / seconds : 1);
    transform().setPosition(p);
    co_await wait::nextFrame();
  }
}

// --- YPlayerController: lifecycle -----------------------------------------------------------

void YPlayerController::awake() {
  YPlayerController* old = engine::SceneInstance<YPlayerController>::claim(this);
  if (old && old != this) engine::world().destroyImmediate(&old->object());
}

void YPlayerController::onDestroy() {
  engine::SceneInstance<YPlayerController>::release(this);
}

void YPlayerController::onEnable() {
  listener_ = YGameManager::statics->GameStateChanged.subscribe([this](GameState s) {
    if (s == GameState::Prepare) PlayerPrepare();
    if (s == GameState::Playing) PlayerLiving();
  });
}

void YPlayerController::onDisable() {
  YGameManager::statics->GameStateChanged.unsubscribe(listener_);
}

void YPlayerController::SetPlayerState(zigzag::PlayerState s) {
  // Setting the same state again raises no event, so listeners hear changes only.
  if (s == playerState_) return;
  playerState_ = s;
  statics->PlayerStateChanged.raise(s);
}

void YPlayerController::PlayerPrepare() {
  SetPlayerState(zigzag::PlayerState::Prepare);
  if (JCharacterManager* reg = JCharacterManager::Instance()) {
    const std::vector<Character>& list = reg->characters;
    if (!list.empty()) {
      // The stored index is clamped to the list; with an empty list the ball keeps the mesh and
      // materials it has.
      int index = mathf::clamp(reg->SelectedIndex(), 0, int(list.size()) - 1);
      const Character& c = list[size_t(index)];
      if (engine::MeshFilter* f = meshFilter.get()) f->setSharedMesh(c.mesh);
      if (engine::MeshRenderer* r = meshRenderer.get()) r->setSharedMaterials(c.materials);
    }
  }
  bouncingUpSpeed = firstBouncingUpSpeed;
  bouncingDownSpeed = firstBouncingDownSpeed;
  // This is the resting height that PlayerLiving and ForcePlayerFallDown return to, so the ball
  // must be at rest when Prepare is announced.
  originalYPos = transform().position().y;
}

// Starts a run, also after a death, so it first undoes what dying changed: the hidden mesh, the
// free body and the solid collider. The state is set first because the routines loop only while
// living() holds.
void YPlayerController::PlayerLiving() {
  SetPlayerState(zigzag::PlayerState::Living);
  dying_ = false;
  dragging_ = false;
  if (engine::MeshRenderer* r = meshRenderer.get()) r->setEnabled(true);
  if (engine::Rigidbody* b = body.get()) {
    b->setIsKinematic(true);
    b->setVelocity(Vec3::zero());
  }
  if (engine::SphereCollider* s = sphere.get()) s->setIsTrigger(true);
  // z goes to the nearest whole number, so 24.97 becomes 25; an exact half goes to the even
  // neighbour.
  float z = mathf::roundHalfEven(transform().position().z);
  transform().setPosition({0, originalYPos, z});
  transform().setRotation(Quat::identity());
  // The routines share one transform without clashing: MoveForward changes z, Bouncing y, Rotating
  // the rotation, and steering x.
  startRoutine(MoveForward());
  startRoutine(Bouncing());
  startRoutine(Rotating());
  startRoutine(IncreaseBouncingSpeed());
}

// Seconds for one upward leg: a distance of 5 at speed 10 takes 0.5. It is worked out anew for
// each leg, so a speed increase takes effect from the next leg. Without a game manager it is 0.
float YPlayerController::UpTime() const {
  YGameManager* g = YGameManager::Instance();
  return std::fabs(g ? g->GroundBottomPosition() : 0) / bouncingUpSpeed;
}

float YPlayerController::DownTime() const {
  YGameManager* g = YGameManager::Instance();
  return std::fabs(g ? g->GroundBottomPosition() : 0) / bouncingDownSpeed;
}

// --- movement routines ----------------------------------------------------------------------

engine::Routine YPlayerController::Bouncing() {
  float startY = transform().position().y;
  while (living()) {
    float up = UpTime();
    for (float t = 0; t < up;) {
      if (playerState_ == zigzag::PlayerState::Die) co_return;
      t += dt();
      Vec3 p = transform().position();
      // The rise slows towards the top: from 0 to a limitTop of 4, half the time already reaches
      // 3.5. The fall below is linear.
      p.y = startY + (limitTop - startY) * easeOutCubic(up > 0 ? t / up : 1);
      transform().setPosition(p);
      co_await wait::nextFrame();
    }
    float down = DownTime();
    for (float t = 0; t < down;) {
      if (playerState_ == zigzag::PlayerState::Die) co_return;
      t += dt();
      Vec3 p = transform().position();
      p.y = mathf::lerp(limitTop, startY, down > 0 ? t / down : 1);
      transform().setPosition(p);
      co_await wait::nextFrame();
    }
    // MoveForward and Rotating also wait one extra frame per bounce; dropping it in one of them
    // would put it out of step with the others. It also lets a frame pass when both legs take 0
    // seconds.
    co_await wait::nextFrame();
  }
}

engine::Routine YPlayerController::MoveForward() {
  YGameManager* game = YGameManager::Instance();
  // Each leg covers half of pathSpace, so one bounce covers all of it: 2.5 up and 2.5 down for 5.
  float half = float(game ? game->pathSpace : 5) * 0.5f;
  while (living()) {
    for (int leg = 0; leg < 2; ++leg) {
      float seconds = leg == 0 ? UpTime() : DownTime();
      float fromZ = transform().position().z;
      for (float t = 0; t < seconds;) {
        if (playerState_ == zigzag::PlayerState::Die) co_return;
        t += dt();
        Vec3 p = transform().position();
        p.z = mathf::lerp(fromZ, fromZ + half, seconds > 0 ? t / seconds : 1);
        transform().setPosition(p);
        co_await wait::nextFrame();
      }
    }
    co_await wait::nextFrame();
    // The landing is judged once per bounce, after the downward leg. The state is tested again
    // because the ball may have died during the wait.
    if (living()) CheckFallDown();
  }
}

engine::Routine YPlayerController::Rotating() {
  float b = 1;
  // One pass is two bounces, four quarter turns through 90, 180, 90 and back to 0. b changes sign
  // each pass, so passes alternate between positive yaw, blended as angles, and negative yaw,
  // blended as rotations.
  while (living()) {
    float old = b;
    b = -b;
    static constexpr float kYaw[4] = {90, 180, 90, 0};
    for (int bounce = 0; bounce < 2; ++bounce) {
      for (int leg = 0; leg < 2; ++leg) {
        float seconds = leg == 0 ? UpTime() : DownTime();
        float yaw = kYaw[bounce * 2 + leg];
        Vec3 startAngles = tidyAngles(transform().eulerAngles());
        Quat startRotation = transform().rotation();
        Quat target = Quat::euler(0, -yaw, 0);
        for (float t = 0; t < seconds;) {
          if (playerState_ == zigzag::PlayerState::Die) co_return;
          t += dt();
          float f = seconds > 0 ? t / seconds : 1;
          if (old > 0)
            transform().setEulerAngles(Vec3::lerp(startAngles, {0, yaw, 0}, f));
          else
            transform().setRotation(nlerp(startRotation, target, f));
          co_await wait::nextFrame();
        }
      }
      co_await wait::nextFrame();
    }
  }
}

engine::Routine YPlayerController::IncreaseBouncingSpeed() {
  while (living()) {
    co_await wait::seconds(bouncingSpeedIncreaseDuration);
    // The run may have ended during the wait, and a dead ball must not speed up.
    if (!living()) co_return;
    // The limit is tested before the increase, so the speed can end above it by less than one
    // step: 19.5 under a limit of 20 with a step of 1 becomes 20.5.
    if (bouncingDownSpeed < limitBouncingDown) bouncingDownSpeed += bouncingSpeedIncreaseFactor;
    if (bouncingUpSpeed < limitBouncingUp) bouncingUpSpeed += bouncingSpeedIncreaseFactor;
  }
}

// --- landings, falls and obstacles ----------------------------------------------------------

void YPlayerController::CheckFallDown() {
  if (dying_) return;
  YGameManager* game = YGameManager::Instance();
  // The ray starts half a unit above the ball's position and is 2 long, so it finds ground down to
  // 1.5 below that position.
  Vec3 origin = transform().position() + Vec3{0, 0.5f, 0};
  std::optional<engine::physics3d::RaycastHit> hit =
      engine::physics3d::raycast(origin, Vec3::down(), 2, ~0u, true);
  if (!hit || !hit->object) {
    TarvikGames::playSound(&TarvikGames::SoundManager::fallDown);
    // The state turns to Die only a frame later, so this flag keeps an obstacle or a second
    // landing check from starting another death meanwhile.
    dying_ = true;
    startRoutine(SetGamestate());
    // The collider turns solid and the body is freed, so physics takes over the fall.
    if (engine::SphereCollider* s = sphere.get()) s->setIsTrigger(false);
    if (engine::Rigidbody* b = body.get()) b->setIsKinematic(false);
    startRoutine(ForcePlayerFallDown(transform().position().z));
    return;
  }
  engine::Object* hitObject = hit->object.get();
  auto colourOf = [](engine::Object* o) {
    auto* r = o ? o->getComponent<engine::MeshRenderer>() : nullptr;
    const engine::Material* m = r ? r->materialFor(0) : nullptr;
    return m ? m->color() : engine::Color::white();
  };
  if (hit->tag == "CenterPoint") {
    engine::Transform* parent = hitObject->transform().parent();
    // The centre disc is a child of its piece, so the colour comes from the parent. It is read
    // before ChangeGroundsColor can alter it.
    engine::Color colour = colourOf(parent ? &parent->object() : nullptr);
    TarvikGames::playSound(&TarvikGames::SoundManager::hitCenterPoint);
    if (auto* s = TarvikGames::ScoreManager::Instance()) s->AddScore(2);
    if (PathController* piece = parent ? parent->object().getComponent<PathController>() : nullptr)
      piece->FadeCenterPoint();
    if (game) {
      game->CreateFadingGround(hitObject->transform().position(), colour, game->centerGrowingScale);
      ++centerPointCount;
      // Centre landings are counted in total, not in a row: a plain landing leaves the count as it
      // is. Reaching the game's number recolours the ground and starts again from 0.
      if (centerPointCount == game->centerPointCount) {
        game->ChangeGroundsColor();
        centerPointCount = 0;
      }
    }
  } else {
    engine::Color colour = colourOf(hitObject);
    TarvikGames::playSound(&TarvikGames::SoundManager::hitGround);
    if (auto* s = TarvikGames::ScoreManager::Instance()) s->AddScore(1);
    if (game)
      game->CreateFadingGround(hitObject->transform().position(), colour, game->normalGrowingScale);
  }
  // Every landing that hits something asks for more path; a fall returns before this.
  if (game) game->CreatePath();
}

void YPlayerController::onTriggerEnter(const engine::Collision& c) {
  // Only obstacles tagged "Finish" kill, and only once, as dying_ is set right below.
  if (c.otherTag != "Finish" || !living() || dying_) return;
  dying_ = true;
  TarvikGames::playSound(&TarvikGames::SoundManager::explode);
  startRoutine(SetGamestate());
  if (explosionTemplate.build) {
    engine::Object* fx =
        engine::instantiate(explosionTemplate, transform().position(), Quat::identity());
    float life = 1;
    if (auto* ps = fx->getComponent<engine::ParticleSystem>()) {
      ps->play();
      // The effect is kept for its longest particle lifetime, or 1 second when it has no particle
      // system.
      life = ps->startLifetime.max;
    }
    engine::destroy(fx, life);
  }
  // The ball is hidden, not destroyed, so PlayerLiving can show it again.
  if (engine::MeshRenderer* r = meshRenderer.get()) r->setEnabled(false);
}

engine::Routine YPlayerController::SetGamestate() {
  co_await wait::nextFrame();
  // Die is announced before the game ends, and the movement routines stop when they see it.
  SetPlayerState(zigzag::PlayerState::Die);
  if (YGameManager* g = YGameManager::Instance()) g->GameOver();
}

// Pushes the falling ball down, lets it drop for a second, then parks it hidden and kinematic at
// its resting height. Keeping the z it fell from lets PlayerLiving start again at that place.
engine::Routine YPlayerController::ForcePlayerFallDown(float lastZPos) {
  co_await wait::fixedStep();
  if (engine::Rigidbody* b = body.get()) b->addForce({0, -1000, 0});
  co_await wait::seconds(1);
  if (engine::Rigidbody* b = body.get()) {
    b->setIsKinematic(true);
    b->setVelocity(Vec3::zero());
  }
  if (engine::MeshRenderer* r = meshRenderer.get()) r->setEnabled(false);
  transform().setPosition({0, originalYPos, lastZPos});
  transform().setRotation(Quat::identity());
}

// --- steering -------------------------------------------------------------------------------

void YPlayerController::SteerBy(float fingerDx) {
  // The move is scaled by thresholdSpeed and frame time, as a drag is; a caller wanting an exact
  // distance divides by both first.
  if (!living()) return;
  Vec3 p = transform().position();
  p.x += fingerDx * thresholdSpeed * dt();
  transform().setPosition(p);
}

// Gives the world x under a screen point at depth 10 from the camera; without a main camera the
// screen x is returned unchanged.
float YPlayerController::fingerWorldX(engine::Vec2 screen) const {
  engine::Camera* cam = engine::Camera::main();
  if (!cam) return screen.x;
  return cam->screenToWorldPoint({screen.x, screen.y, 10}).x;
}

void YPlayerController::update() {
  if (!living()) return;
  engine::Input& in = engine::input();
  if (in.getKeyDown(engine::Key::O)) {
    if (YGameManager* g = YGameManager::Instance()) g->GameOver();
    return;
  }
  float step = 0;
  if (in.getMouseButtonDown(0)) {
    firstX = fingerWorldX({in.mousePosition().x, in.mousePosition().y});
    dragging_ = true;
  } else if (dragging_ && in.getMouseButton(0)) {
    float x = fingerWorldX({in.mousePosition().x, in.mousePosition().y});
    step = std::fabs(std::fabs(x) - std::fabs(firstX)) * thresholdSpeed * dt();
    if (!(x > firstX)) step = -step;
    firstX = x;
  } else {
    dragging_ = false;
  }
  // A held steering key moves the ball at a steady speed: one frame's share of it, so the
  // speed does not follow the frame rate as the drag's formula does.
  float axis = in.steerAxis();
  if (axis != 0 && !dragging_) step = axis * keySteerSpeed * dt();
  if (step != 0) {
    Vec3 p = transform().position();
    p.x += step;
    transform().setPosition(p);
  }
}

// --- BallShadow ------------------------------------------------------------------------------

void BallShadow::lateUpdate() {
  YPlayerController* b = ball.get();
  engine::MeshRenderer* look = b ? b->meshRenderer.get() : nullptr;
  const Vec3 at = b ? b->transform().position() : Vec3{};
  // Solid pieces only (coins and obstacles are triggers); colliders holding the origin are not
  // hit, so the ray can start at the ball's middle.
  std::optional<engine::physics3d::RaycastHit> hit;
  // A hidden ball casts no ray, so its shadow fades out as it does over a gap.
  if (look && look->isActiveAndEnabled())
    hit = engine::physics3d::raycast(at, Vec3::down(), 30, ~0u, false);
  if (hit && !hit->object) hit.reset();
  const float step = fadeRate * dt();
  // Strength moves by fadeRate a second and stays within 0 and 1: a rate of 4 takes a quarter of a
  // second from nothing to full.
  strength_ = hit ? std::min(1.0f, strength_ + step) : std::max(0.0f, strength_ - step);
  float fade = strength_;
  if (hit) {
    // On the piece's top, under its centre disc's collider when the ray meets that first.
    float surface = hit->point.y;
    engine::Transform* parent = hit->object->transform().parent();
    if (hit->tag == "CenterPoint" && parent) surface = parent->position().y + pieceTop;
    // lift is 0 at resting height and 1 from five units above it. Halfway, the disc shrinks to
    // 0.775 of its size and its strength to 0.8.
    const float lift = mathf::clamp01((at.y - surface - restHeight) / 5);
    const float size = 1 - 0.45f * lift;
    transform().setPosition({at.x, surface + surfaceLift, at.z});
    transform().setLocalScale({size, 1, size});
    fade *= 1 - 0.4f * lift;
  }
  // Stops at the shorter list, so a disc without an alpha is left as it is.
  for (size_t i = 0; i < discs.size() && i < discAlphas.size(); ++i) {
    engine::MeshRenderer* r = discs[i].get();
    if (!r || !r->sharedMaterial()) continue;
    r->sharedMaterial()->setColor(r->sharedMaterial()->color().withAlpha(discAlphas[i] * fade));
    r->setEnabled(fade > 0.01f);
  }
}

}  // namespace zigzag
