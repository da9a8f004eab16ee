// Characters, their looks, climbing, the enemy spawner, the slide-in and the ragdoll.
#include "gunman/characters.h"

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"
#include "engine/physics2d/physics2d.h"
#include "gunman/game.h"
#include "gunman/shooting.h"
#include "gunman/stairs.h"

namespace gunman {

namespace {
// The two sides of the duel, shared through Character::player() and Character::enemy(). Each
// Character files itself here in awake and takes itself out in onDestroy, so either slot can be
// empty and callers check for null. There is one enemy slot: the enemy that woke last holds it.
struct Instances {
  engine::Ref<Character> player, enemy;
};
engine::Static<Instances> live;

// Radians per second as the degrees per second the 2D bodies take.
constexpr float kRadToDeg = 57.2957795f;
}  // namespace

// --- Character -------------------------------------------------------------------------------

Character* Character::player() {
  return live->player.get();
}
Character* Character::enemy() {
  return live->enemy.get();
}

// isPlayer must already be set when this runs, because it picks the slot and is not looked at
// again here. The player should also wake before an enemy does, since the enemy takes its flight
// number from the player's movement.
void Character::awake() {
  movement = getComponent<CharacterMovement>();
  if (isPlayer) {
    live->player = this;
    // The player starts on the last step of the bottom flight.
    if (StairsManager* m = StairsManager::instance())
      if (Stairs* first = m->stair(0); first && !first->steps.empty() && first->steps.back())
        transform().setPosition(first->steps.back()->transform().position());
  } else {
    live->enemy = this;
    // An enemy stands at the top of the flight the player has yet to climb, so its own next climb
    // is one flight further: with the player on 1, the enemy starts at 2. Without a player it
    // keeps the number it was built with.
    if (movement && player() && player()->movement)
      movement->currentStair = player()->movement->currentStair + 1;
  }
}

void Character::onDestroy() {
  // Each slot is cleared only by its own holder. A fallen enemy is destroyed with a delay, and by
  // then a new enemy may hold the slot, which an unchecked reset would empty.
  if (live->player.get() == this) live->player.reset();
  if (live->enemy.get() == this) live->enemy.reset();
}

void Character::update() {
  if (!developmentKeys()) return;
  if (engine::input().getKeyDown(engine::Key::R))
    if (CharacterManager* m = CharacterManager::instance())
      if (const engine::Template* t = m->GetRandomChar()) ChooseCharacter(*t);
  if (engine::input().getKeyDown(engine::Key::K) && movement) movement->ClimbStairs();
}

bool Character::isRightOriented() const {
  return transform().position().x > 0;
}

// Swaps the look for a copy of the template. The old look's parent and local position are read
// before it is destroyed, so the new one lands in the same place; with no old look, the copy goes
// at the character's own origin. A template without a build function leaves the present look
// alone.
void Character::ChooseCharacter(const engine::Template& newObj) {
  if (!newObj.build) return;
  engine::Transform* parent = &transform();
  engine::Vec3 local{0, 0, 0};
  if (Graphics) {
    parent = Graphics->transform().parent();
    local = Graphics->transform().localPosition();
    engine::world().destroyImmediate(Graphics.get());
  }
  // The look keeps its own scale and follows the character's mirroring.
  engine::Object* copy = engine::instantiate(newObj);
  copy->transform().setParent(parent, false);
  copy->transform().setLocalPosition(local);
  copy->setName("Graphics");
  Graphics = copy;
  // Null when the look carries no CharacterGraphics, which is why RemoveTagsFromPieces checks it
  // first.
  graphicsProperty = copy->getComponent<CharacterGraphics>();
}

void Character::BecomeNormal() {
  if (!RandomizeGraphics) return;
  if (CharacterManager* m = CharacterManager::instance())
    if (const engine::Template* t = m->GetRandomChar()) ChooseCharacter(*t);
}

void Character::BecomeBoss() {
  // Set before the manager is looked up, so without a BossManager the enemy still counts as a boss
  // but keeps its template's life and look.
  isBoss = true;
  BossManager* b = BossManager::instance();
  if (!b) return;
  life = b->GetBossLife();
  if (const engine::Template* t = b->GetRandomChar()) ChooseCharacter(*t);
}

void Character::RemoveTagsFromPieces() {
  if (!graphicsProperty) return;
  if (graphicsProperty->body) graphicsProperty->body->setTag("Untagged");
  if (graphicsProperty->head) graphicsProperty->head->setTag("Untagged");
}

void Character::ShootPlayer() {
  if (EnemyShooter* s = getComponent<EnemyShooter>()) s->ShootPlayer();
}

// --- CharacterManager ------------------------------------------------------------------------

CharacterManager* CharacterManager::instance() {
  return engine::SceneInstance<CharacterManager>::get();
}
void CharacterManager::awake() {
  engine::SceneInstance<CharacterManager>::claim(this);
}
void CharacterManager::onDestroy() {
  engine::SceneInstance<CharacterManager>::release(this);
}
const engine::Template* CharacterManager::GetRandomChar() const {
  if (CharactersGraphics.empty()) return nullptr;
  // The pointer leads into CharactersGraphics, so it holds only until that list is changed. The
  // index relies on range leaving out its upper bound.
  return &CharactersGraphics[size_t(engine::random().range(0, int(CharactersGraphics.size())))];
}

// --- CharacterMovement -----------------------------------------------------------------------

void CharacterMovement::awake() {
  currentChar_ = getComponent<Character>();
}

void CharacterMovement::ClimbStairs() {
  if (isClimbing) return;
  Character* c = currentChar_.get();
  if (!c) return;
  // The player may set off only while standing; an enemy is held back by isClimbing alone.
  if (c->isPlayer && playerStatus() != Status::standing) return;
  // Raised before the routine starts, so a second call during the climb cannot start another one
  // over it.
  isClimbing = true;
  startRoutine(climb());
}

void CharacterMovement::FlipCharacter() {
  engine::Vec3 s = transform().localScale();
  transform().setLocalScale({-s.x, s.y, s.z});
}

// Walks the flight step by step, each hop being two straight moves: up to a point jumpHeight above
// the step, then down onto it. It runs over many frames, so the flight, the step and the character
// are held by Ref and checked again at each step.
engine::Routine CharacterMovement::climb() {
  Character* c = currentChar_.get();
  if (c->isDead()) {
    co_await engine::wait::nextFrame();
    co_return;  // a dead character stays put and stays "climbing"
  }
  if (c->isPlayer)
    if (GameEngine* g = GameEngine::instance()) g->OnPlayerClimbing();

  StairsManager* manager = StairsManager::instance();
  if (manager) manager->EnsureStairs(currentStair + 1);
  Stairs* flight = manager ? manager->stair(currentStair) : nullptr;
  // With no flight the moves are skipped, yet the number still goes up and the player's finishing
  // call is still made.
  if (flight) {
    engine::Ref<Stairs> flightRef = flight;
    const int last = int(flight->steps.size()) - 1;
    for (int i = 0; i <= last; ++i) {
      if (!flightRef || !currentChar_) break;
      engine::Ref<engine::Object> step = flightRef->steps[size_t(i)];
      if (!step) break;
      float lerper = 0;
      float time = jumpTime;
      float jump = jumpHeight;
      engine::Vec3 from = transform().position();
      engine::Vec3 top = step->transform().position() + engine::Vec3::up() * jump;
      if (currentChar_->isDead()) break;
      // The first step has no hop: x and y hold still for the first half, then the second half
      // goes straight to the step.
      if (i == 0) {
        jump = 0;
        top = {from.x, from.y, top.z};
      }
      // An enemy ends its climb on the flight's top point instead of the last step, while the
      // player lands on the step itself.
      const bool enemyOnTop = !currentChar_->isPlayer && i == last && flightRef->topPoint;
      if (enemyOnTop) top.x = flightRef->topPoint->transform().position().x;
      // Each half takes about jumpTime seconds. At 60 frames a second and 0.1 s, a pass adds about
      // 0.167, so a half lasts six or seven frames. Death ends the loop early, leaving the body
      // where it is.
      while (lerper <= 1 && !currentChar_->isDead()) {
        lerper += engine::time().deltaTime() / time;
        transform().setPosition(engine::Vec3::lerp(from, top, lerper));
        co_await engine::wait::nextFrame();
      }
      // Turns around at the peak of the last hop, so the character lands already facing the other
      // way.
      if (i == last) FlipCharacter();
      engine::Vec3 land = step->transform().position();
      if (enemyOnTop) land = flightRef->topPoint->transform().position();
      lerper = 0;
      while (lerper <= 1 && !currentChar_->isDead()) {
        lerper += engine::time().deltaTime() / time;
        transform().setPosition(engine::Vec3::lerp(top, land, lerper));
        co_await engine::wait::nextFrame();
      }
      if (CharacterManager* m = CharacterManager::instance(); m && m->walkPuff.build) {
        engine::Object* puff = engine::instantiate(m->walkPuff, land, engine::Quat::identity());
        engine::destroy(puff, 3);
      }
    }
  }
  // Raised before the player's finishing call, so code run from there reads the new flight number,
  // as SpawnNormalEnemy does. isClimbing drops only after that call, so a ClimbStairs made inside
  // it is refused.
  currentStair += 1;
  if (currentChar_ && currentChar_->isPlayer)
    if (GameEngine* g = GameEngine::instance()) g->OnPlayerFinishedClimbing();
  isClimbing = false;
}

// --- PlayerStatusHandler ---------------------------------------------------------------------

PlayerStatusHandler* PlayerStatusHandler::instance() {
  return engine::SceneInstance<PlayerStatusHandler>::get();
}
void PlayerStatusHandler::awake() {
  engine::SceneInstance<PlayerStatusHandler>::claim(this);
}
void PlayerStatusHandler::onDestroy() {
  engine::SceneInstance<PlayerStatusHandler>::release(this);
}
Status playerStatus() {
  PlayerStatusHandler* h = PlayerStatusHandler::instance();
  return h ? h->status : Status::standing;
}

// --- EnemySpawner ----------------------------------------------------------------------------

EnemySpawner* EnemySpawner::instance() {
  return engine::SceneInstance<EnemySpawner>::get();
}
void EnemySpawner::awake() {
  engine::SceneInstance<EnemySpawner>::claim(this);
}
void EnemySpawner::onDestroy() {
  engine::SceneInstance<EnemySpawner>::release(this);
}

void EnemySpawner::update() {
  // M is the sound switch in every game, so the spawn shortcut has no key here.
}

void EnemySpawner::SpawnEnemy() {
  BossManager* bosses = BossManager::instance();
  bool boss = false;
  if (bosses) {
    // Counted before the boss question is asked, and kept even if the spawn below then fails.
    bosses->enemyCount += 1;
    boss = bosses->haveToSpawnBoss();
  }
  if (!SpawnNormalEnemy()) return;
  // Relies on the new copy's awake having already put it in the enemy slot.
  Character* e = Character::enemy();
  if (!e) return;
  if (boss)
    e->BecomeBoss();
  else
    e->BecomeNormal();
}

// Places the enemy on the top point of the flight the player climbs next. Returns null, with
// nothing made, when the template, player, stairs or top point is missing.
engine::Object* EnemySpawner::SpawnNormalEnemy() {
  Character* p = Character::player();
  StairsManager* m = StairsManager::instance();
  if (!enemyTemplate.build || !p || !p->movement || !m) return nullptr;
  const int number = p->movement->currentStair;
  m->EnsureStairs(number + 1);
  Stairs* flight = m->stair(number);
  if (!flight || !flight->topPoint) return nullptr;
  engine::Object* o = engine::instantiate(enemyTemplate, flight->topPoint->transform().position(),
                                          engine::Quat::identity());
  // The template is used as it stands when the player is on the right, and mirrored when the
  // player is on the left or at exactly 0.
  if (!p->isRightOriented()) {
    engine::Vec3 s = o->transform().localScale();
    o->transform().setLocalScale({-s.x, s.y, s.z});
  }
  return o;
}

// --- CharacterHitsManager --------------------------------------------------------------------

CharacterHitsManager* CharacterHitsManager::instance() {
  return engine::SceneInstance<CharacterHitsManager>::get();
}
void CharacterHitsManager::awake() {
  engine::SceneInstance<CharacterHitsManager>::claim(this);
}
void CharacterHitsManager::onDestroy() {
  engine::SceneInstance<CharacterHitsManager>::release(this);
}

void CharacterHitsManager::KillCharacter(Character* character) {
  if (!character) return;
  // The body also marks a look that has already been thrown, so a second call adds no further
  // push. The gun below has the same check and flies off separately.
  if (character->Graphics && !character->Graphics->getComponent<engine::Rigidbody2D>()) {
    auto* body = character->Graphics->addComponent<engine::Rigidbody2D>();
    body->addForce({float(engine::random().range(-3, 3)), 5}, engine::ForceMode2D::Impulse);
    // An angular impulse of 20 on a body of unit inertia.
    body->setAngularVelocity(20 * kRadToDeg);
  }
  if (character->GunGraphics && !character->GunGraphics->getComponent<engine::Rigidbody2D>()) {
    auto* body = character->GunGraphics->addComponent<engine::Rigidbody2D>();
    body->addForce({float(engine::random().range(-2, 2)), 1}, engine::ForceMode2D::Impulse);
    body->setAngularVelocity(float(engine::random().range(-3, 3)) * kRadToDeg);
  }
  // The current enemy goes, whichever character fell.
  if (Character* e = Character::enemy()) engine::destroy(&e->object(), 5);
}

void CharacterHitsManager::DamageEnemy(int damage) {
  Character* e = Character::enemy();
  // A dead enemy stays in the slot until it is destroyed or replaced, so later hits on it must
  // stop here or it would be killed again.
  if (!e || e->isDead()) return;
  e->life -= damage;
  if (e->isBoss && damageTextEffect.build) {
    // Over the boss's head, a little towards the centre so it stays in view.
    engine::Vec3 at = e->transform().position();
    at += engine::Vec3{at.x > 0 ? -0.5f : 0.5f, 1.4f, 0};
    engine::instantiate(damageTextEffect, at, engine::Quat::identity());
    if (DamageText* t = DamageText::instance()) t->SetText(std::to_string(damage));
  }
  // Since 0 is still alive, a life of 2 survives two hits of 1 and falls to the third, at -1.
  if (e->isDead()) {
    KillCharacter(e);
    e->RemoveTagsFromPieces();
  }
}

// --- CharactersSpawnEffect -------------------------------------------------------------------

void CharactersSpawnEffect::awake() {
  if (!currentChar) currentChar = getComponent<Character>();
  if (!currentChar || currentChar->isPlayer) {
    arrived_ = true;
    return;
  }
  startRoutine(slideIn());
}

engine::Routine CharactersSpawnEffect::slideIn() {
  effect = engine::random().range(0, 3);
  engine::Vec3 target = transform().position();
  // The side comes from the sign of the target's x: a target at 1.5 is entered from 5, one at -1.5
  // from -5.
  engine::Vec3 from{target.x < 0 ? -5.0f : 5.0f, target.y, target.z};
  float time = 0.35f;
  if (effect == 2) from.y += 1;
  if (effect == 1) time = 0.7f;
  float lerper = 0;
  // The first move is made before the first wait, so the enemy has left its target by the time the
  // routine pauses.
  do {
    lerper += engine::time().deltaTime() / time;
    transform().setPosition(engine::Vec3::lerp(from, target, lerper));
    co_await engine::wait::nextFrame();
  } while (lerper <= 1);
  arrived_ = true;
}

}  // namespace gunman
