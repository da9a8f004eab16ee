// YGameManager and the lane's pieces.
#include "zigzag/y_game_manager.h"

#include <algorithm>

#include "engine/anim/particles.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/math/mathf.h"
#include "engine/render/light.h"
#include "engine/render/mesh_renderer.h"
#include "zigzag/player.h"
#include "zigzag/services.h"

namespace zigzag {

using engine::Color;
using engine::Object;
using engine::Vec3;
namespace wait = engine::wait;

namespace {
float dt() {
  return engine::time().deltaTime();
}
// Seconds between neighbouring pieces of a colour sweep, and of the re-centring.
constexpr float kSweepStagger = 0.08f;
constexpr float kCentringStagger = 0.08f;
}  // namespace

// --- YGameManager ---------------------------------------------------------------------------

void YGameManager::awake() {
  // The newest manager wins; an older one's object goes at once.
  YGameManager* old = engine::SceneInstance<YGameManager>::claim(this);
  if (old && old != this) engine::world().destroyImmediate(&old->object());
}

void YGameManager::onDestroy() {
  engine::SceneInstance<YGameManager>::release(this);
}

// The score is reset before PrepareGame because, on a restart, PrepareGame goes straight on into
// PlayGame and a fresh run must not begin with the last run's score.
void YGameManager::start() {
  engine::time().setTargetFrameRate(60);
  if (TarvikGames::ScoreManager* s = TarvikGames::ScoreManager::Instance()) s->Reset();
  PrepareGame();
}

// The new state is stored before it is announced, so a listener that asks GameState() already gets
// it. Setting the current state again announces nothing. As gameState_ starts out as GameOver, the
// first Prepare counts as a change and is raised.
void YGameManager::SetGameState(zigzag::GameState s) {
  if (s == gameState_) return;
  gameState_ = s;
  statics->GameStateChanged.raise(s);
}

// The lane is laid before the restart check, since PlayGame starts routines that work on the
// pieces and on xPathDistance. Without a restart the state stays at Prepare until something calls
// PlayGame.
void YGameManager::PrepareGame() {
  SetGameState(GameState::Prepare);
  isRevived_ = false;
  layStart();
  if (isRestart()) PlayGame();
}

// Reached both for a new run and at the end of a continue. isRevived_ tells them apart: a
// continued run keeps its ground colour, a new one starts a sweep.
void YGameManager::PlayGame() {
  SetGameState(GameState::Playing);
  if (!isRevived_) ChangeGroundsColor();
  startRoutine(IncreaseXPathDistance());
}

void YGameManager::Revive() {
  SetGameState(GameState::Revive);
}

void YGameManager::GameOver() {
  // The test comes before SetGameState, so a repeated call in the same run logs nothing more.
  if (gameState_ != GameState::GameOver) {
    // One diagnostic line a run, for long autoplayed sessions.
    auto* score = TarvikGames::ScoreManager::Instance();
    auto* wallet = TarvikGames::CoinManager::Instance();
    engine::log("Zig-zag run over: score " + std::to_string(score ? score->Score : 0) + ", best " +
                std::to_string(score ? score->BestScore1 : 0) + ", coins " +
                std::to_string(wallet ? wallet->Coins() : 0));
  }
  SetGameState(GameState::GameOver);
  // The flag lives in the class's statics rather than in this object, so the next manager's
  // PrepareGame can read it and skip the wait in Prepare. It is set after the announcement, so
  // GameOver listeners still see the old value.
  isRestart() = true;
}

// Clears the lane and re-centres it. The state is not touched here: MovePathToCenter calls
// PlayGame when its wait is over, and isRevived_ has to be set by then. Switching coins and
// obstacles off also puts them back in their pools.
void YGameManager::SetContinueGame() {
  isRevived_ = true;
  for (CoinController* c : engine::world().findObjectsOfType<CoinController>())
    c->object().setActive(false);
  for (ObstacleController* o : engine::world().findObjectsOfType<ObstacleController>())
    o->object().setActive(false);
  if (YPlayerController* p = YPlayerController::Instance())
    if (CameraController* cam = p->camControl.get()) cam->MoveToCenter();
  startRoutine(MovePathToCenter());
}

void YGameManager::LoadScene(const std::string& sceneName, float delay) {
  startRoutine(LoadingScene(sceneName, delay));
}

// The name is taken by value because the routine goes on after LoadScene has returned, when a
// reference to the caller's string could be dangling.
engine::Routine YGameManager::LoadingScene(std::string sceneName, float delay) {
  co_await wait::seconds(delay);
  engine::world().loadScene(sceneName);
}

// --- laying the lane ------------------------------------------------------------------------

void YGameManager::layStart() {
  xPathDistance = originalXPathDistance;
  Object* first = firstGround.get();
  if (!first) {
    engine::log("YGameManager: no first ground");
    return;
  }
  groundBottomPosition_ = first->transform().position().y;
  currentZPos = first->transform().position().z;
  PathController* firstPiece = first->getComponent<PathController>();
  // The first ground comes from the scene, not from the template. Listing it lets it be reused
  // like the others once it is recycled; the search keeps it from being listed twice.
  if (firstPiece &&
      std::none_of(listPathControl.begin(), listPathControl.end(),
                   [&](const engine::Ref<PathController>& r) { return r.get() == firstPiece; }))
    listPathControl.push_back(firstPiece);
  for (int i = 0; i < groundNumber; ++i) {
    PathController* p = GetPathControl();
    if (!p) return;
    // Each piece goes pathSpace beyond the last, at x = 0. With the first ground at z = 0 and the
    // defaults, the ten pieces land at 5, 10 and so on up to 50. The piece must be switched on
    // before the next pass, or GetPathControl would hand out the same one again.
    p->transform().setPosition({0, groundBottomPosition_, currentZPos + float(pathSpace)});
    p->object().setActive(true);
    currentZPos = p->transform().position().z;
  }
}

// Adds one piece at the far end, shifted sideways by at most xPathDistance, and may dress it with
// a coin or obstacles. The piece is moved first because the side points' positions are read
// afterwards, and it is switched on last, when its dressing is in place.
void YGameManager::CreatePath() {
  float x = engine::random().range(-xPathDistance, xPathDistance);
  PathController* piece = GetPathControl();
  if (!piece) return;
  piece->transform().setPosition({x, groundBottomPosition_, currentZPos + float(pathSpace)});
  currentZPos = piece->transform().position().z;

  // Two independent draws. With the defaults of 0.5 and 0.2, about 40% of pieces get only a coin,
  // 10% only obstacles, 10% both and 40% neither.
  float r1 = engine::random().value();
  float r2 = engine::random().value();
  bool coin = r1 <= coinFrequency;
  bool obstacle = r2 <= obstacleFrequency;
  auto place = [](Object* thing, const engine::Ref<Object>& at) {
    // If the side point is unset, the thing stays inactive and so remains free in its pool.
    if (!thing || !at) return;
    thing->transform().setPosition(at->transform().position());
    thing->setActive(true);
  };
  auto coinAt = [&](const engine::Ref<Object>& at) {
    CoinController* c = GetCoinControl();
    place(c ? &c->object() : nullptr, at);
  };
  auto obstacleAt = [&](const engine::Ref<Object>& at) { place(GetObstacle(), at); };
  if (coin || obstacle) {
    bool low = engine::random().value() <= 0.5f;
    // With both, they take opposite sides, so a coin never shares its point with an obstacle. An
    // obstacle draw alone gives either both sides or just the right one, at even odds.
    if (coin && obstacle) {
      coinAt(low ? piece->leftPoint : piece->rightPoint);
      obstacleAt(low ? piece->rightPoint : piece->leftPoint);
    } else if (coin) {
      coinAt(low ? piece->leftPoint : piece->rightPoint);
    } else if (low) {
      obstacleAt(piece->leftPoint);
      // This second call gets a different obstacle only because the first was switched on when it
      // was placed.
      obstacleAt(piece->rightPoint);
    } else {
      obstacleAt(piece->rightPoint);
    }
  }
  piece->object().setActive(true);
}

// --- pools ----------------------------------------------------------------------------------

Object* YGameManager::takeFree(std::vector<engine::Ref<Object>>& pool, const engine::Template& t) {
  for (const engine::Ref<Object>& r : pool)
    if (Object* o = r.get(); o && !o->activeSelf()) return o;
  if (!t.build) return nullptr;
  Object* made = engine::instantiate(t, Vec3::zero(), engine::Quat::identity());
  if (!made) return nullptr;
  pool.push_back(made);
  made->setActive(false);
  return made;
}

template <class T>
static T* takeFreeComponent(std::vector<engine::Ref<T>>& pool, const engine::Template& t) {
  // Same rule as takeFree, but the pool holds the component, so a template whose object lacks a T
  // yields null and is not pooled.
  for (const engine::Ref<T>& r : pool)
    if (T* c = r.get(); c && !c->object().activeSelf()) return c;
  if (!t.build) return nullptr;
  Object* made = engine::instantiate(t, Vec3::zero(), engine::Quat::identity());
  T* c = made ? made->getComponent<T>() : nullptr;
  if (!c) return nullptr;
  pool.push_back(c);
  made->setActive(false);
  return c;
}

PathController* YGameManager::GetPathControl() {
  return takeFreeComponent(listPathControl, pathTemplate);
}
FadingGroundController* YGameManager::GetFadingGround() {
  return takeFreeComponent(listFadingGroundControl, fadingGroundTemplate);
}
CoinController* YGameManager::GetCoinControl() {
  return takeFreeComponent(listCoinControl, coinTemplate);
}
Object* YGameManager::GetObstacle() {
  return takeFree(listObstacle, obstacleTemplate);
}
Object* YGameManager::GetCoinExplode() {
  return takeFree(listCoinExplode, coinExplodeTemplate);
}

// The object is switched on before its fade starts. The fade switches it off at the end, which
// frees it for the next landing.
void YGameManager::CreateFadingGround(Vec3 pos, Color color, float scaleFactor) {
  FadingGroundController* f = GetFadingGround();
  if (!f) return;
  f->object().setActive(true);
  f->transform().setPosition(pos);
  f->FadingGround(color, scaleFactor);
}

void YGameManager::PlayCoinExplode(Vec3 pos) {
  startRoutine(PlayingCoinExplodeEffect(pos));
}

engine::Routine YGameManager::PlayingCoinExplodeEffect(Vec3 pos) {
  // Held as a Ref because the effect may be destroyed during the wait below; it is tested again
  // before it is switched off.
  engine::Ref<Object> effect = GetCoinExplode();
  if (!effect) co_return;
  effect->transform().setPosition(pos);
  effect->setActive(true);
  float life = 1;
  if (auto* ps = effect->getComponent<engine::ParticleSystem>()) {
    ps->play();
    // The longest particle lifetime is used so that no particle is cut short; without a particle
    // system the effect stays for 1 second.
    life = ps->startLifetime.max;
  }
  co_await wait::seconds(life);
  if (effect) effect->setActive(false);
}

// Selection sort by z, nearest end of the lane first, so that sweeps and re-centring run along the
// lane. The cost grows with the square of the piece count, which is fine for a short lane but not
// for calls in each frame.
std::vector<PathController*> YGameManager::ArrangedList() const {
  std::vector<PathController*> rest = engine::world().findObjectsOfType<PathController>();
  std::vector<PathController*> out;
  out.reserve(rest.size());
  while (!rest.empty()) {
    size_t best = 0;
    for (size_t i = 1; i < rest.size(); ++i)
      if (rest[i]->transform().position().z < rest[best]->transform().position().z) best = i;
    out.push_back(rest[best]);
    rest.erase(rest.begin() + long(best));
  }
  return out;
}

// --- timed routines -------------------------------------------------------------------------

void YGameManager::ChangeGroundsColor() {
  // Counted on request, so a sweep that then stops for lack of colours is included.
  ++sweepsStarted_;
  startRoutine(ChangingGroundColor());
}

engine::Routine YGameManager::ChangingGroundColor() {
  co_await wait::nextFrame();
  int count = int(groundColors.size());
  if (count < 2) {
    // A sweep needs a colour other than the last one.
    engine::log("YGameManager: fewer than two ground colours; no sweep");
    co_return;
  }
  // Draws until the index differs from the last one; with a single colour this would never end,
  // hence the check above. With three colours and a previous index of 0, the result is 1 or 2.
  int index = previousColorIndex;
  while (index == previousColorIndex) index = engine::random().range(0, count);
  previousColorIndex = index;
  Color colour = groundColors[size_t(index)];
  if (pathSharedMaterial) pathSharedMaterial->setColor(colour);
  // The raw pointers are turned into Refs because the sweep spans many frames and a piece may be
  // gone by its turn.
  std::vector<engine::Ref<PathController>> pieces;
  for (PathController* p : ArrangedList()) pieces.push_back(p);
  for (const engine::Ref<PathController>& p : pieces) {
    if (p) p->ChangeGroundColor(colour);
    co_await wait::seconds(kSweepStagger);
  }
}

// With the defaults the band goes from 1 to 4 in steps of 0.1 a second, so one routine needs about
// 30 seconds. The limit is tested before the step, so the last step may end slightly above it.
engine::Routine YGameManager::IncreaseXPathDistance() {
  while (xPathDistance < maxXPathDistance) {
    co_await wait::seconds(xPathDistanceIncreaseDuration);
    xPathDistance += xPathDistanceIncreaseFactor;
  }
}

engine::Routine YGameManager::MovePathToCenter() {
  std::vector<engine::Ref<PathController>> pieces;
  for (PathController* p : ArrangedList()) pieces.push_back(p);
  for (const engine::Ref<PathController>& p : pieces) {
    if (p) p->MoveToCenter();
    co_await wait::seconds(kCentringStagger);
  }
  // Waits out what the staggered starts have left of moveToCenterTime. With 11 pieces and 1
  // second, 0.88 s have passed and 0.12 s remain; from 13 pieces on nothing remains and play
  // resumes on the next frame.
  float rest = moveToCenterTime - kCentringStagger * float(pieces.size());
  if (rest > 0)
    co_await wait::seconds(rest);
  else
    co_await wait::nextFrame();
  PlayGame();
}

// --- PathController -------------------------------------------------------------------------

void PathController::awake() {
  if (auto* r = getComponent<engine::MeshRenderer>()) {
    groundRender = r->material();
    groundOriginalColor = groundRender->color();
  }
  if (Object* c = centerPoint.get())
    if (auto* r = c->getComponent<engine::MeshRenderer>()) {
      centerPointRender = r->material();
      centerPointOriginalColor = centerPointRender->color();
    }
}

void PathController::onTriggerEnter(const engine::Collision& c) {
  if (c.otherTag == "Respawn") Recycle();
}

void PathController::Recycle() {
  if (groundRender) groundRender->setColor(groundOriginalColor);
  if (Object* c = centerPoint.get()) c->transform().setLocalScale({1, 1, 1});
  if (centerPointRender) centerPointRender->setColor(centerPointOriginalColor);
  // Switched off before the move, so the piece is never active at the origin. This is also what
  // makes it free for GetPathControl.
  object().setActive(false);
  transform().setPosition(Vec3::zero());
}

void PathController::FadeCenterPoint() {
  startRoutine(FadingCenterPoint());
}

engine::Routine PathController::FadingCenterPoint() {
  YGameManager* game = YGameManager::Instance();
  float seconds = game ? game->objectFadingTime : 1.0f;
  float grow = game ? game->centerGrowingScale : 4.0f;
  engine::Ref<Object> point = centerPoint;
  if (!point || !centerPointRender) co_return;
  Vec3 startScale = transform().localScale();
  Vec3 endScale = startScale * grow;
  Color startColour = centerPointRender->color();
  Color endColour = startColour.withAlpha(0);
  for (float t = 0; t < seconds;) {
    t += dt();
    float f = seconds > 0 ? t / seconds : 1;
    if (point) point->transform().setLocalScale(Vec3::lerp(startScale, endScale, f));
    centerPointRender->setColor(Color::lerp(startColour, endColour, f));
    co_await wait::nextFrame();
  }
}

void PathController::ChangeGroundColor(Color targetColor) {
  // Updated before the blend begins, so a piece recycled midway is restored to the new colour and
  // not to the old one.
  groundOriginalColor = targetColor;
  if (!object().activeInHierarchy()) {
    // A piece back in its pool takes the colour now; it has no frames to blend in.
    if (groundRender) groundRender->setColor(targetColor);
    return;
  }
  startRoutine(ChangingGroundColor(targetColor));
}

engine::Routine PathController::ChangingGroundColor(Color target) {
  YGameManager* game = YGameManager::Instance();
  float seconds = game ? game->colorBlendingTime : 0.5f;
  if (!groundRender) co_return;
  Color start = groundRender->color();
  for (float t = 0; t < seconds;) {
    t += dt();
    groundRender->setColor(Color::lerp(start, target, seconds > 0 ? t / seconds : 1));
    co_await wait::nextFrame();
  }
  // The loop ends on elapsed time, so the exact target is written once more; it also covers a
  // blending time of zero, when the loop never runs.
  groundRender->setColor(target);
}

void PathController::MoveToCenter() {
  if (object().activeInHierarchy()) startRoutine(MovingToCenter());
}

engine::Routine PathController::MovingToCenter() {
  YGameManager* game = YGameManager::Instance();
  float seconds = game ? game->moveToCenterTime : 1.0f;
  Vec3 start = transform().position();
  for (float t = 0; t < seconds;) {
    t += dt();
    // The position is read afresh and only x is replaced, so y and z are left as they are. From x
    // = 2, half of the time gives x = 1.
    Vec3 p = transform().position();
    p.x = engine::mathf::lerp(start.x, 0, seconds > 0 ? t / seconds : 1);
    transform().setPosition(p);
    co_await wait::nextFrame();
  }
}

// --- FadingGroundController ---------------------------------------------------------------

void FadingGroundController::FadingGround(Color color, float scaleFactor) {
  if (!render)
    if (auto* r = getComponent<engine::MeshRenderer>()) render = r->material();
  startRoutine(Fading(color, scaleFactor));
}

engine::Routine FadingGroundController::Fading(Color color, float scaleFactor) {
  YGameManager* game = YGameManager::Instance();
  float seconds = game ? game->objectFadingTime : 1.0f;
  if (render) render->setColor(color);
  // A reused object still has the flattened scale of its last fade, so it is reset first. The
  // ground then spreads in x and z while its height shrinks to zero: with a factor of 4, halfway
  // is 2.5 wide and 0.5 high.
  transform().setLocalScale({1, 1, 1});
  Vec3 endScale{scaleFactor, 0, scaleFactor};
  Color endColour = color.withAlpha(0);
  for (float t = 0; t < seconds;) {
    t += dt();
    float f = seconds > 0 ? t / seconds : 1;
    transform().setLocalScale(Vec3::lerp({1, 1, 1}, endScale, f));
    if (render) render->setColor(Color::lerp(color, endColour, f));
    co_await wait::nextFrame();
  }
  object().setActive(false);
}

// --- coins and obstacles --------------------------------------------------------------------

void CoinController::update() {
  // Scaled by frame time so the spin rate does not depend on the frame rate, and turned about the
  // world's vertical axis whatever the coin's own tilt.
  transform().rotate({0, dt() * 200, 0}, engine::Transform::Space::World);
}

void CoinController::onTriggerEnter(const engine::Collision& c) {
  if (c.otherTag == "Respawn") {
    object().setActive(false);
    return;
  }
  if (c.otherTag != "Player") return;
  TarvikGames::playSound(&TarvikGames::SoundManager::coin);
  if (TarvikGames::CoinManager* w = TarvikGames::CoinManager::Instance()) w->AddCoins(1);
  // The burst runs as a routine of the manager, not of the coin, which is switched off on the next
  // line. That switch also returns the coin to its pool.
  if (YGameManager* g = YGameManager::Instance()) g->PlayCoinExplode(transform().position());
  object().setActive(false);
}

void ObstacleController::onTriggerEnter(const engine::Collision& c) {
  if (c.otherTag == "Respawn") object().setActive(false);
}

// Only z follows the target; x and y stay where the scene put them. With the ball at z = 50 and
// the default offset, the area sits at 36. Being a late update, it reads the target after the
// frame's ordinary updates.
void RecycleFollower::lateUpdate() {
  Object* t = target.get();
  if (!t) return;
  Vec3 p = transform().position();
  p.z = t->transform().position().z + zOffset;
  transform().setPosition(p);
}

void LaneFog::onEnable() {
  // The values are copied once, so changing color, start or end while the fog is on has no effect
  // until the component is enabled again.
  engine::RenderSettings& rs = engine::renderSettings(object().world());
  rs.fog = true;
  rs.fogColor = color;
  rs.fogStart = start;
  rs.fogEnd = end;
}

void LaneFog::onDisable() {
  engine::renderSettings(object().world()).fog = false;
}

}  // namespace zigzag
