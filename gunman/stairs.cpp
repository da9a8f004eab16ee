// Flights, the staircase manager and spawner, and props.
#include "gunman/stairs.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"

namespace gunman {

namespace {
// Builds the staircase one flight at a time. The spawner instantiates a random template,
// alternating sides, and starts it at the height where the previous flight's top point ended. Each
// flight's SetUp takes the manager's running sorting order and colour, moves both on for the next
// flight, and appends itself to the manager's list, so its index there is its stair number.
// Brightening only sets targets, which each flight's update eases towards while its prop copies
// the colour shown. A StairsManager has to be awake before flights are spawned, because the
// spawner places nothing without one.
struct Instances {
  engine::Ref<StairsSpawner> spawner;
};
engine::Static<Instances> live;
}  // namespace

// Each change is relative to the present value, so a step down and a step up do not cancel out:
// 0.5 darkened by 17 % is 0.415, and 0.415 brightened by 17 % is about 0.486.
engine::Color ColorUtility::ChangeColorLuminosity(engine::Color rgb, float percentage,
                                                  bool increase) {
  float sign = increase ? 1.0f : -1.0f;
  auto move = [&](float c) { return c + sign * (c / 100.0f * percentage); };
  return {move(rgb.r), move(rgb.g), move(rgb.b), rgb.a};
}

// --- Stairs ----------------------------------------------------------------------------------

void Stairs::SetUp() {
  DecreaseOrderingLayer();
  DecreaseFade();
  HideDebugSprites();
  if (StairsManager* m = StairsManager::instance()) m->spawnedStairs.push_back(this);
  // Has to follow DecreaseFade, which puts the flight's own colour on the sprite. Read any
  // earlier, the target would be the template's colour and update would fade the flight back to
  // it.
  if (spriteRend) targetColor = spriteRend->color();
  isActive_ = true;
}

void Stairs::DecreaseOrderingLayer() {
  StairsManager* m = StairsManager::instance();
  if (!m || !spriteRend) return;
  // The flight takes the current value before it is lowered: starting from 0, flights get 0, -1,
  // -2 and so on.
  spriteRend->setSortingOrder(m->OrderLayer);
  m->DecreaseOrderingLayer();
}

void Stairs::DecreaseFade() {
  StairsManager* m = StairsManager::instance();
  if (!m || !spriteRend) return;
  // Applied before darkening, so the first flight shows the unchanged level colour, the second 83
  // % of it and the third about 69 %.
  spriteRend->setColor(m->currentColor);
  m->DecreaseCurrentColorByTick();
}

void Stairs::HideDebugSprites() {
  for (auto& s : debugSprites)
    if (s) s->setEnabled(false);
}

void Stairs::EnableCollider() {
  if (collider) collider->setEnabled(true);
}

void Stairs::update() {
  if (!isActive_ || !spriteRend) return;
  engine::Color c = spriteRend->color();
  if (c == targetColor) return;
  // Covers a fraction of the remaining gap equal to the frame's seconds, so the fade slows as it
  // nears the target. The clamp makes a frame longer than one second end at the target instead of
  // overshooting.
  float t = engine::mathf::clamp01(engine::time().deltaTime());
  spriteRend->setColor({engine::mathf::lerpUnclamped(c.r, targetColor.r, t),
                        engine::mathf::lerpUnclamped(c.g, targetColor.g, t),
                        engine::mathf::lerpUnclamped(c.b, targetColor.b, t),
                        engine::mathf::lerpUnclamped(c.a, targetColor.a, t)});
}

// --- StairsManager ---------------------------------------------------------------------------

StairsManager* StairsManager::instance() {
  return engine::SceneInstance<StairsManager>::get();
}
StairsSpawner* StairsManager::spawner() {
  return live->spawner.get();
}

void StairsManager::awake() {
  engine::SceneInstance<StairsManager>::claim(this);
  live->spawner = engine::world().findObjectOfType<StairsSpawner>(true);
  GetRandomColor();
  // Kept before any flight darkens currentColor. With an empty levelColors no colour is picked,
  // and both stay at the value currentColor already had.
  baseColor = currentColor;
}

void StairsManager::onDestroy() {
  engine::SceneInstance<StairsManager>::release(this);
}

// Relies on range leaving out its upper bound: three templates give index 0, 1 or 2. The pointer
// goes into stairsTemplates, so it must not be held across a change to that list.
const engine::Template* StairsManager::getRandomStairs() const {
  if (stairsTemplates.empty()) return nullptr;
  return &stairsTemplates[size_t(engine::random().range(0, int(stairsTemplates.size())))];
}

void StairsManager::GetRandomColor() {
  if (levelColors.empty()) return;
  currentColor = levelColors[size_t(engine::random().range(0, int(levelColors.size())))];
}

void StairsManager::DecreaseCurrentColorByTick() {
  currentColor =
      ColorUtility::ChangeColorLuminosity(currentColor, luminosityChangePercentage, false);
}

void StairsManager::IncreaseStairsColorsByTick() {
  for (auto& s : spawnedStairs) {
    if (!s || !s->spriteRend) continue;
    // Starts from the colour on screen, not the old target. A sprite at 0.5 gets target 0.585; a
    // second call when it has reached 0.55 sets 0.6435.
    s->targetColor = ColorUtility::ChangeColorLuminosity(s->spriteRend->color(),
                                                         luminosityChangePercentage, true);
  }
  // The colour for the next flight rises too, so flights spawned later continue the gradient of
  // the brightened ones.
  currentColor =
      ColorUtility::ChangeColorLuminosity(currentColor, luminosityChangePercentage, true);
}

Stairs* StairsManager::stair(int number) const {
  if (number < 0 || number >= int(spawnedStairs.size())) return nullptr;
  return spawnedStairs[size_t(number)].get();
}

// Stair numbers start at 0, so with 30 flights placed, number 30 is the first that is absent and
// brings the count to 40.
void StairsManager::EnsureStairs(int number) {
  StairsSpawner* s = spawner();
  if (!s || stairsTemplates.empty()) return;
  while (stairCount() <= number) {
    int before = stairCount();
    s->SpawnNewStair(kFlightsPerExtension);
    // A round that placed nothing, for example because the template has no builder, would
    // otherwise repeat forever.
    if (stairCount() == before) return;
  }
}

// --- StairsSpawner ---------------------------------------------------------------------------

void StairsSpawner::SpawnNewStair(int val) {
  StairsManager* m = StairsManager::instance();
  if (!m) return;
  for (int i = 0; i < val; ++i) {
    const engine::Template* t = m->getRandomStairs();
    if (!t || !t->build) return;
    bool mirrored = directionTrigger_;
    float x = mirrored ? XPositionRight_ : XPositionLeft_;
    // Toggled only once a usable template is found. The trigger starts false, so the first flight
    // stands at x 0.5 as built and the second at -0.5 mirrored.
    directionTrigger_ = !directionTrigger_;
    engine::Object* o = engine::instantiate(*t, {x, lastYposition_, 0}, engine::Quat::identity());
    if (mirrored) {
      engine::Vec3 s = o->transform().localScale();
      o->transform().setLocalScale({-s.x, s.y, s.z});
    }
    Stairs* stairs = o->getComponent<Stairs>();
    if (!stairs) return;
    stairs->SetUp();
    lastSpawnedStair = stairs;
    // The next flight starts at this height; a flight without a top point leaves it unchanged, so
    // the next one starts level with it.
    if (stairs->topPoint) lastYposition_ = stairs->topPoint->transform().position().y;
    // One chance in five. It comes after SetUp because the prop copies the sorting order that
    // SetUp gives the flight.
    if (engine::random().range(0, 5) == 0)
      if (PropsManager* p = PropsManager::instance()) p->SpawnPropOnStair(stairs);
  }
}

// Uses up a turn: with the trigger false it returns 0.5 and 1, and the next spawned flight is then
// the mirrored one.
void StairsSpawner::getDirection(float& returnPos, float& returnScale) {
  bool wasSet = directionTrigger_;
  directionTrigger_ = !directionTrigger_;
  returnPos = wasSet ? XPositionRight_ : XPositionLeft_;
  returnScale = wasSet ? -1.0f : 1.0f;
}

// --- props -----------------------------------------------------------------------------------

void Prop::Assign(Stairs* sta, engine::SpriteRenderer* sprite) {
  stair = sta;
  spriteRend = sprite;
  if (sta && sta->spriteRend && sprite) sprite->setSortingOrder(sta->spriteRend->sortingOrder());
}

void Prop::update() {
  if (stair && stair->spriteRend && spriteRend) spriteRend->setColor(stair->spriteRend->color());
}

PropsManager* PropsManager::instance() {
  return engine::SceneInstance<PropsManager>::get();
}
void PropsManager::awake() {
  engine::SceneInstance<PropsManager>::claim(this);
}
void PropsManager::onDestroy() {
  engine::SceneInstance<PropsManager>::release(this);
}

const engine::Picture* PropsManager::randomProp() const {
  if (PropsList.empty()) return nullptr;
  return PropsList[size_t(engine::random().range(0, int(PropsList.size())))];
}

void PropsManager::SpawnPropOnStair(Stairs* stair) {
  if (!stair || !stair->topPoint) return;
  engine::Object* o = engine::world().createObject("Prop");
  o->transform().setLocalScale({propScale, propScale, 1});
  auto* sprite = o->addComponent<engine::SpriteRenderer>();
  sprite->setPicture(randomProp());
  engine::Vec2 size =
      sprite->picture() ? sprite->picture()->worldSize() * propScale : engine::Vec2{0, 0};
  engine::Vec3 at = stair->topPoint->transform().position() + engine::Vec3{0, size.y * 0.5f, 0};
  // Moves the prop outwards by half its width: with a width of 0.4, a top point at x 1.2 gives 1.4
  // and one at -1.2 gives -1.4. Exactly 0 goes left.
  at.x += at.x > 0 ? size.x * 0.5f : -size.x * 0.5f;
  o->transform().setPosition(at);
  o->addComponent<Prop>()->Assign(stair, sprite);
}

}  // namespace gunman
