// GameEngine, GameEventsCollection, ExpLevelManager, BossManager, BossSign, ChijiCoin,
// ScoreHandler, GameFlowManager and CCameraFollow.
#include "gunman/game.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "engine/core/input.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/math/mathf.h"
#include "engine/render/camera.h"
#include "engine/strings/strings.h"
#include "engine/ui/events.h"
#include "engine/ui/number_label.h"
#include "gunman/characters.h"
#include "gunman/gui.h"
#include "gunman/shooting.h"
#include "gunman/sound.h"
#include "gunman/stairs.h"
#include "gunman/stored_values.h"
#include "shell/service.h"

namespace gunman {

namespace {
struct Instances {
  // Set by StartGameOnFreshScene and cleared by GameFlowManager::start in the reloaded scene. It
  // lives outside the scene objects because those are replaced by the load.
  bool playOnLoad = false;  // survives the reload it asks for
#ifdef NDEBUG
  bool developmentKeys = false;
#else
  bool developmentKeys = true;
#endif
};
// Visible only within this file; other code reaches the development switch through the two
// functions below.
engine::Static<Instances> live;

void setStatus(Status s) {
  if (PlayerStatusHandler* h = PlayerStatusHandler::instance()) h->ChangeStatus(s);
}

int currentGunDamage() {
  PlayerGun* g = PlayerGun::instance();
  // Without a gun or its shooter a hit still counts, with 3 damage.
  return g && g->shooter ? g->shooter->bulletDamage : 3;
}

void showAds() {
  if (!shell::Service::NoHost()) shell::Service::CallShowAds();
}

// Level arithmetic saturates: the highest level plays by the same rules as any other.
int saturated(long long v) {
  // Callers must widen to long long before they add or multiply, or the int has overflowed before
  // it gets here. A level of 2147483647 doubled for a headshot arrives as 4294967294 and leaves as
  // 2147483647.
  return int(
      std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
}  // namespace

bool developmentKeys() {
  return live->developmentKeys;
}
void setDevelopmentKeys(bool on) {
  live->developmentKeys = on;
}

// --- GameEngine ------------------------------------------------------------------------------

GameEngine* GameEngine::instance() {
  return engine::SceneInstance<GameEngine>::get();
}
void GameEngine::awake() {
  engine::SceneInstance<GameEngine>::claim(this);
}
void GameEngine::onDestroy() {
  engine::SceneInstance<GameEngine>::release(this);
}
// Scene set-up waits for start because it looks up other managers, and those register themselves
// in awake.
void GameEngine::start() {
  SetUpScene();
}

void GameEngine::SetUpScene() {
  if (developmentKeys()) {
    engine::log(" S : Spawn Stairs");
    engine::log(" I : Increase Color of Stairs");
    engine::log(" B : Begin game");
  }
  StairsManager* m = StairsManager::instance();
  // The stairs come first: the colliders below belong to stairs 0 and 1, which have to exist by
  // then.
  if (StairsSpawner* s = StairsManager::spawner()) s->SpawnNewStair(30);
  if (m) {
    for (int i : {0, 1})
      if (Stairs* st = m->stair(i)) st->EnableCollider();
  }
  // Activated last, so the player comes to life on stairs that already exist and have their
  // colliders on.
  if (playerObject) playerObject->setActive(true);
}

void GameEngine::update() {
  if (!developmentKeys()) return;
  const engine::Input& in = engine::input();
  if (in.getKeyDown(engine::Key::S))
    if (StairsSpawner* s = StairsManager::spawner()) s->SpawnNewStair(0);
  if (in.getKeyDown(engine::Key::I))
    if (StairsManager* m = StairsManager::instance()) m->IncreaseStairsColorsByTick();
  if (in.getKeyDown(engine::Key::B)) OnBeginGame();
}

void GameEngine::OnBeginGame() {
  if (EnemySpawner* s = EnemySpawner::instance()) s->SpawnEnemy();
  EnemyReady();
}

// Arms one exchange of shots. It is called at the start of a game, after a climb and at the end of
// the boss intro, and expects the enemy to be in place.
void GameEngine::EnemyReady() {
  setStatus(Status::aiming);
  Character* p = Character::player();
  StairsManager* m = StairsManager::instance();
  if (p && p->movement && m)
    if (Stairs* between = m->stair(p->movement->currentStair)) {
      between->EnableCollider();
      if (between->collider) between->collider->object().setLayer(kOldStairsLayer);
    }
  if (BulletsManager* b = BulletsManager::instance()) b->ResetCheck();
}

void GameEngine::OnCharacterShot() {
  setStatus(Status::shooting);
}

void GameEngine::OnEnemyHit(bool headshot) {
  // Level and damage are held as long long so that the doubling below cannot overflow before
  // saturated clamps it. At level 4 with 3 damage, a body hit gives 3 damage and 4 points, a
  // headshot 6 and 8.
  const long long level = ExpLevelManager::level();
  const long long damage = currentGunDamage();
  if (CharacterHitsManager* h = CharacterHitsManager::instance())
    h->DamageEnemy(saturated(headshot ? damage * 2 : damage));
  if (GameEventsCollection* ev = GameEventsCollection::instance())
    ev->IncreaseScore(saturated(headshot ? level * 2 : level));
}

void GameEngine::OnPlayerMiss() {
  setStatus(Status::waitingDeath);
  if (Character* e = Character::enemy()) e->ShootPlayer();
}

void GameEngine::OnPlayerCompletedShots() {
  Character* e = Character::enemy();
  // Only a dead boss ends the level, and levelCompleted_ lets that happen once. The early return
  // keeps the player from climbing towards a next enemy.
  if (e && e->isBoss && e->isDead() && !levelCompleted_) {
    OnLevelCompleted();
    showAds();
    return;
  }
  setStatus(Status::standing);
  if (Character* p = Character::player(); p && p->movement) p->movement->ClimbStairs();
  // A boss that survived climbs as well, so the same fight goes on after the climb. An ordinary
  // enemy stays where it is.
  if (e && !e->isDead() && e->isBoss && e->movement) e->movement->ClimbStairs();
}

void GameEngine::OnPlayerClimbing() {
  if (StairsManager* m = StairsManager::instance()) m->IncreaseStairsColorsByTick();
  if (PlayerGun* g = PlayerGun::instance()) g->ResetGun();
  setStatus(Status::climbing);
}

void GameEngine::OnPlayerFinishedClimbing() {
  // Once the level is won, the scene is only waiting for its reload; no new enemy may be spawned
  // or armed.
  if (levelCompleted_) return;
  Character* e = Character::enemy();
  if (!e || e->isDead()) {
    if (EnemySpawner* s = EnemySpawner::instance()) s->SpawnEnemy();
    // Read again because SpawnEnemy may have put a new character in place of the one held in e.
    Character* next = Character::enemy();
    if (next && next->isBoss) return;  // the boss sign arms the duel after its intro
    EnemyReady();
    return;
  }
  // The enemy is still alive, so nothing is spawned and the duel is armed again with the same one.
  engine::log("boss not dead, continue");
  EnemyReady();
}

void GameEngine::OnLevelCompleted() {
  // Set before anything else, so that a later OnPlayerCompletedShots or OnPlayerFinishedClimbing
  // already sees the level as won.
  levelCompleted_ = true;
  if (SoundsManager* s = SoundsManager::instance()) s->PlayCoinSound();
  Character* e = Character::enemy();
  if (coin.build && e) {
    int k = int(engine::random().range(randomCoinOnWin.x, randomCoinOnWin.y));
    // The coins start half a unit above the enemy. Each one credits itself in ChijiCoin::start, so
    // their number is also the reward.
    for (int i = 0; i < k; ++i)
      engine::instantiate(coin, e->transform().position() + engine::Vec3{0, 0.5f, 0},
                          engine::Quat::identity());
  }
  if (GameEventsCollection* ev = GameEventsCollection::instance()) ev->GameFinished(false);
  // levelEnd waits at least a second before it reloads, so the raised level is stored well before
  // the new scene reads it.
  ExpLevelManager::NextLevel();
}

// --- GameEventsCollection --------------------------------------------------------------------

GameEventsCollection* GameEventsCollection::instance() {
  return engine::SceneInstance<GameEventsCollection>::get();
}
void GameEventsCollection::awake() {
  engine::SceneInstance<GameEventsCollection>::claim(this);
}
void GameEventsCollection::onDestroy() {
  engine::SceneInstance<GameEventsCollection>::release(this);
}

void GameEventsCollection::StartGame() {
  // Marked as started before the engine spawns the first enemy, so code reached from there already
  // sees a running game.
  GameStarted = true;
  if (GameEngine* g = GameEngine::instance()) g->OnBeginGame();
}

void GameEventsCollection::GetCoin(int val) {
  ScoreHandler::addSpecialPoints(val);
}

void GameEventsCollection::IncreaseScore(int val) {
  // The sum is made in long long and clamped, so a score at the top of the int range stays there
  // instead of turning negative.
  if (ScoreHandler* s = ScoreHandler::instance())
    s->setScore(saturated(static_cast<long long>(s->score()) + val));
}

void GameEventsCollection::GameFinished(bool isDeath) {
  // The first outcome wins. If the player dies and a win is reported afterwards, or the other way
  // round, the second report is dropped, so game over and the level fade cannot both start.
  if (finished_) return;
  finished_ = true;
  if (isDeath) {
    if (GameFlowManager* f = GameFlowManager::instance()) f->GameOver(1.0f);
  } else {
    NewLevel();
  }
}

void GameEventsCollection::NewLevel() {
  startRoutine(levelEnd());
}

// The fade object is shown, and its animation starts a second later. The reload waits for the clip
// and then waitAfterFade. The same scene is loaded again; what makes it the next level is the
// stored level number.
engine::Routine GameEventsCollection::levelEnd() {
  if (screenFadeToBlackAnimation) screenFadeToBlackAnimation->object().setActive(true);
  co_await engine::wait::seconds(1);
  // Stays 0 without an animation or clip, so the level still ends, only without that part of the
  // wait.
  float clip = 0;
  if (screenFadeToBlackAnimation) {
    screenFadeToBlackAnimation->rewind();
    screenFadeToBlackAnimation->play();
    if (const engine::AnimationClip* c = screenFadeToBlackAnimation->defaultClip())
      clip = c->length();
  }
  co_await engine::wait::seconds(clip);
  co_await engine::wait::seconds(waitAfterFade);
  engine::world().loadScene(engine::world().activeSceneName());
}

// --- ExpLevelManager -------------------------------------------------------------------------

ExpLevelManager* ExpLevelManager::instance() {
  return engine::SceneInstance<ExpLevelManager>::get();
}
int ExpLevelManager::level() {
  // A stored level below the first (damaged or from an old build) plays as the first, so the
  // first enemy of a level is never a boss and a boss always has life.
  return std::max(1, stored::currentLevel.get());
}
void ExpLevelManager::NextLevel() {
  // A stored level of -4 becomes 1 here and 2 below. Adding to it directly would give -3, which
  // level() still plays as 1, so the win would bring no progress.
  if (stored::currentLevel.get() < 1) setLevel(1);
  stored::currentLevel.add(1);
}
void ExpLevelManager::setLevel(int value) {
  stored::currentLevel.set(value);
}
void ExpLevelManager::awake() {
  engine::SceneInstance<ExpLevelManager>::claim(this);
}
void ExpLevelManager::onDestroy() {
  engine::SceneInstance<ExpLevelManager>::release(this);
}
void ExpLevelManager::update() {
  // Written each frame from the stored value, so a level change shows without anyone notifying the
  // label.
  engine::ui::setCountIn(levelText.get(), level(), engine::tr("gunman.hud.level"));
}

// --- BossManager and BossSign ----------------------------------------------------------------

BossManager* BossManager::instance() {
  return engine::SceneInstance<BossManager>::get();
}
void BossManager::awake() {
  engine::SceneInstance<BossManager>::claim(this);
  // The sign must be hidden until a boss is due: BossSign begins its intro whenever it is enabled.
  if (bossSignCanvas) bossSignCanvas->setActive(false);
}
void BossManager::onDestroy() {
  engine::SceneInstance<BossManager>::release(this);
}
void BossManager::start() {
  showProgressFill(false);
}

void BossManager::showProgressFill(bool on) {
  // The fill is switched off separately from the value, so that an empty bar shows no fill at all.
  if (slider && slider->fillRect()) slider->fillRect()->object().setActive(on);
}

int BossManager::enemiesPerLevel() const {
  // Each level asks for one enemy more until maxEnemyCount caps it. If BossSpawnAfterXEnemy were
  // 5, level 2 would give 7.
  return saturated(std::min<long long>(
      static_cast<long long>(BossSpawnAfterXEnemy) + ExpLevelManager::level(), maxEnemyCount));
}

int BossManager::GetBossLife() const {
  // The configured starting life is reached at level 3, not level 1. With a starting life of 10,
  // levels 1, 2 and 3 give 8, 9 and 10, and the growth ends at maxBossLife.
  return saturated(std::min<long long>(
      static_cast<long long>(StartingBossLifeAtLevel1) + ExpLevelManager::level() - 3,
      maxBossLife));
}

// More than a query: it moves the progress bar and, when the boss is due, resets the count and
// shows the sign. Call it once per spawn decision. It reads enemyCount but does not raise it.
bool BossManager::haveToSpawnBoss() {
  const int n = enemiesPerLevel();
  if (slider) {
    // The first enemy shows an empty bar, and the bar is full one enemy before the boss. With n =
    // 7, a count of 1 gives 0, 3 gives 0.5 and 6 gives 1.
    float value = enemyCount == 1 ? 0.0f : float(enemyCount) / float(n - 1);
    slider->setValue(value);
    showProgressFill(value > 0);
  }
  if (enemyCount < n) return false;
  enemyCount = 0;
  // Showing the sign starts BossSign::intro, which waits a frame before it looks for the enemy.
  // That leaves the caller time to spawn the boss after this returns true.
  if (bossSignCanvas) bossSignCanvas->setActive(true);
  if (levelLabel) levelLabel->setActive(false);
  return true;
}

const engine::Template* BossManager::GetRandomChar() const {
  // Callers must handle null. Otherwise the pointer refers into bossGraphics and holds only as
  // long as that list is not changed.
  if (bossGraphics.empty()) return nullptr;
  return &bossGraphics[size_t(engine::random().range(0, int(bossGraphics.size())))];
}

void BossSign::onEnable() {
  introDone_ = false;
  startRoutine(intro());
}

// Runs the boss's entrance and then arms the duel. The health bar stays hidden throughout, because
// the life it is measured against is read only at the end.
engine::Routine BossSign::intro() {
  if (healthBar) healthBar->setActive(false);
  float clip = 0;
  if (startAnimation) {
    startAnimation->rewind();
    startAnimation->play();
    if (const engine::AnimationClip* c = startAnimation->defaultClip()) clip = c->length();
  }
  // The sign is shown before the boss is spawned; after this frame Character::enemy() can return
  // the boss, whose name is then set.
  co_await engine::wait::nextFrame();
  Character* boss = Character::enemy();
  if (bossName && boss && boss->graphicsProperty)
    bossName->setText(boss->graphicsProperty->enemyName);
  co_await engine::wait::seconds(clip);
  // Looked up again after the wait, since the character found before it may be gone by now.
  boss = Character::enemy();
  // The life at this moment counts as a full bar. Without a boss it is 0, which also keeps update
  // from dividing by it.
  startValue_ = boss ? float(boss->life) : 0;
  if (slider) slider->setValue(1);
  if (healthBar) healthBar->setActive(true);
  introDone_ = true;
  // OnPlayerFinishedClimbing left the duel unarmed for a boss. Without this call the player would
  // not get to aim.
  if (GameEngine* g = GameEngine::instance()) g->EnemyReady();
}

void BossSign::update() {
  Character* boss = Character::enemy();
  // With 8 life at the start and 6 left, the bar stands at 0.75.
  if (slider && boss && startValue_ > 0) slider->setValue(float(boss->life) / startValue_);
}

// --- ChijiCoin -------------------------------------------------------------------------------

namespace {
// The wallet's place in the world (it moves with the camera), if it is shown.
std::optional<engine::Vec3> walletInWorld(float z) {
  GameEngine* g = GameEngine::instance();
  engine::Camera* cam = engine::Camera::main();
  // No result while the wallet is hidden or there is no camera; the coin then simply carries on
  // with its burst.
  if (!g || !g->coinWallet || !g->coinWallet->activeInHierarchy() || !cam) return std::nullopt;
  std::optional<engine::Vec2> at = engine::ui::screenCentre(*g->coinWallet);
  if (!at) return std::nullopt;
  // The third value is the distance from the camera to the coin's plane: with the camera at z -10
  // and the coin at 0 it is 10.
  engine::Vec3 w = cam->screenToWorldPoint({at->x, at->y, z - cam->transform().position().z});
  return engine::Vec3{w.x, w.y, z};
}
}  // namespace

void ChijiCoin::start() {
  // Bosses and heads stand near the side edges: the burst starts far enough inside the view
  // to stay in it.
  if (engine::Camera* cam = engine::Camera::main(); cam && cam->orthographic()) {
    engine::Vec3 p = transform().position();
    const float centre = cam->transform().position().x;
    // Orthographic size is half the view's height, so times the aspect it is half the width. Size
    // 5, aspect 0.5 and a margin of 0.5 give 2, so a coin at 2.6 with the camera at 0 starts at 2.
    // The floor of 0 keeps the lower bound of the clamp from passing the upper one.
    const float half = std::max(0.0f, cam->orthographicSize() * cam->aspect() - sideMargin);
    p.x = std::clamp(p.x, centre - half, centre + half);
    transform().setPosition(p);
  }
  if (!rigid) rigid = getComponent<engine::Rigidbody2D>();
  if (rigid) {
    rigid->addForce({0, engine::random().range(3.0f, 6.0f)}, engine::ForceMode2D::Impulse);
    rigid->addForce({engine::random().range(-3.0f, 3.0f), 0}, engine::ForceMode2D::Impulse);
  }
  // A time limit for coins that do not reach a wallet, for instance because it is hidden.
  engine::destroy(&object(), 3);
  // The coin is credited as it appears, not on arrival. The flight is only for show, and a coin
  // removed early has still been counted.
  if (GameEventsCollection* ev = GameEventsCollection::instance()) ev->GetCoin(1);
}

void ChijiCoin::update() {
  age_ += engine::time().deltaTime();
  if (age_ < burstSeconds) return;
  // Asked for again each frame, because the wallet's world position shifts with the camera while
  // the coin is on its way.
  std::optional<engine::Vec3> wallet = walletInWorld(transform().position().z);
  if (!wallet) return;
  if (!flying_) {
    // Done once, on the first frame of the flight. The start point is fixed for the interpolation,
    // and the body is made kinematic and stopped so that physics no longer moves the coin against
    // setPosition.
    flying_ = true;
    from_ = transform().position();
    if (rigid) {
      rigid->setBodyType(engine::RigidbodyType2D::Kinematic);
      rigid->setVelocity({0, 0});
      rigid->setAngularVelocity(0);
    }
  }
  // Ease in: slow off the mark, quick into the wallet, where it is drawn once and goes.
  const float t = engine::mathf::clamp01((age_ - burstSeconds) / flySeconds);
  // Set by the previous update, which placed the coin exactly on the wallet. Destroying it one
  // update later lets that last position be drawn.
  if (arrived_) {
    engine::destroy(&object());
    return;
  }
  // Squaring t gives the ease: halfway through the flight time the coin has covered a quarter of
  // the way.
  transform().setPosition(t >= 1 ? *wallet : engine::Vec3::lerp(from_, *wallet, t * t));
  arrived_ = t >= 1;
}

// --- ScoreHandler ----------------------------------------------------------------------------

ScoreHandler* ScoreHandler::instance() {
  return engine::SceneInstance<ScoreHandler>::get();
}
void ScoreHandler::awake() {
  engine::SceneInstance<ScoreHandler>::claim(this);
}
void ScoreHandler::onDestroy() {
  engine::SceneInstance<ScoreHandler>::release(this);
}

// Takes the new total, not the points gained; IncreaseScore adds them up beforehand.
void ScoreHandler::setScore(int v) {
  score_ = v;
  stored::lifeTimeScore.add(v);
  int best = highScore();
  if (v > best) {
    // Listeners hear only the first time a run beats the best. With a best of 10, a score of 11
    // calls them, while 12 is just stored. ResetGame clears the flag for the next run.
    if (!highscoreScoredInThisSession && !OnScoredHighscore.empty())
      for (auto listener : OnScoredHighscore) listener(v);
    highscoreScoredInThisSession = true;
    stored::highScore.offer(v);
  }
}

int ScoreHandler::highScore() {
  return stored::highScore.get();
}
int ScoreHandler::specialPoints() {
  return stored::specialPoints.get();
}
void ScoreHandler::addSpecialPoints(int delta) {
  stored::specialPoints.add(delta);
}
int ScoreHandler::lifeTimeScore() {
  return stored::lifeTimeScore.get();
}

// --- GameFlowManager -------------------------------------------------------------------------

GameFlowManager* GameFlowManager::instance() {
  return engine::SceneInstance<GameFlowManager>::get();
}
void GameFlowManager::awake() {
  engine::SceneInstance<GameFlowManager>::claim(this);
}
void GameFlowManager::onDestroy() {
  engine::SceneInstance<GameFlowManager>::release(this);
}
void GameFlowManager::start() {
  engine::time().setTargetFrameRate(60);
  // A reload after a won level does not set this flag, so start ends here and the menu is left as
  // the scene has it.
  if (!live->playOnLoad) return;
  // Cleared before the game starts, so one request starts one game and the next load is an
  // ordinary one.
  live->playOnLoad = false;
  if (GUIManager* g = GUIManager::instance(); g && g->mainMenuGUI) g->mainMenuGUI->setActive(false);
  StartGame();
}

void GameFlowManager::StartGameOnFreshScene() {
  // Must be set before the load, because the new scene's start is what reads it.
  live->playOnLoad = true;
  engine::world().loadScene(engine::world().activeSceneName());
}

int GameFlowManager::numberOfGames() {
  return stored::numberOfGames.get();
}

void GameFlowManager::ResetGame(bool resetScore, bool resetOneMoreChance) {
  if (resetOneMoreChance) oneMoreChanceUsed = false;
  if (!resetScore) return;
  if (ScoreHandler* s = ScoreHandler::instance()) {
    s->setScore(0);
    // Cleared along with the score, so the new run can announce a high score again.
    s->highscoreScoredInThisSession = false;
    s->secondaryScore = 0;
  }
}

void GameFlowManager::StartGame() {
  // The old score is wiped before the in-game GUI appears. The events collection comes last, since
  // it spawns the first enemy and play begins at once.
  ResetGame(true, true);
  stored::numberOfGames.add(1);
  gameState = GameState::game;
  if (GUIManager* g = GUIManager::instance()) g->ShowInGameGUI();
  if (GameEventsCollection* ev = GameEventsCollection::instance()) ev->StartGame();
}

void GameFlowManager::GameOver(float delay) {
  startRoutine(gameOver(delay));
}

engine::Routine GameFlowManager::gameOver(float delay) {
  // The state changes at once, while the sound and the panel wait for the delay, so other code can
  // tell that the game is over during the pause.
  gameState = GameState::gameover;
  co_await engine::wait::seconds(delay);
  if (SoundsManager* s = SoundsManager::instance()) s->PlayGameOverSound();
  if (GUIManager* g = GUIManager::instance()) {
    g->ShowGameOverGUI();
    g->HideInGameGUI();
  }
}

// --- CCameraFollow ---------------------------------------------------------------------------

CCameraFollow* CCameraFollow::instance() {
  return engine::SceneInstance<CCameraFollow>::get();
}
void CCameraFollow::awake() {
  engine::SceneInstance<CCameraFollow>::claim(this);
}
void CCameraFollow::onDestroy() {
  engine::SceneInstance<CCameraFollow>::release(this);
}
void CCameraFollow::start() {
  startRoutine(follow());
}

engine::Routine CCameraFollow::follow() {
  // The offset below is measured from the player, so following cannot begin without one. The check
  // is repeated every three frames.
  while (!Character::player()) {
    for (int i = 0; i < 3; ++i) co_await engine::wait::nextFrame();
  }
  auto followed = [this] {
    Character* p = Character::player();
    engine::Vec3 at = p ? p->transform().position() : transform().position();
    // Using the camera's own x makes the offset's x zero, so following moves the camera only in y
    // and z. Without a player it yields the camera's own position.
    return engine::Vec3{transform().position().x, at.y, at.z};
  };
  // Measured once, so the framing set in the scene is kept. With the camera at y 3 and the player
  // at 1 the offset is 2, and a player at 5 gives a target of 7.
  distanceOffset_ = transform().position() - followed();
  while (true) {
    // Waiting for the end of the frame lets the player's movement in that frame happen first. It
    // also stands ahead of the continue, so a missing player does not make the loop spin.
    co_await engine::wait::endOfFrame();
    if (!Character::player()) continue;
    engine::Vec3 target = followed() + distanceOffset_;
    // During a shake the animation has the camera to itself. Otherwise each frame closes a share
    // of the gap: at followSpeed 2 and 60 frames a second, one thirtieth of what remains, so the
    // camera slows as it gets near.
    if (!vibrate)
      transform().setPosition(engine::Vec3::lerp(transform().position(), target,
                                                 followSpeed * engine::time().deltaTime()));
  }
}

void CCameraFollow::VibrateCamera() {
  startRoutine(shake());
}

engine::Routine CCameraFollow::shake() {
  // Holds off the follow loop for the length of the clip. Afterwards the camera eases back to its
  // target from wherever the shake left it.
  vibrate = true;
  float clip = 0;
  if (vibrationAnimation) {
    vibrationAnimation->rewind();
    vibrationAnimation->play();
    if (const engine::AnimationClip* c = vibrationAnimation->defaultClip()) clip = c->length();
  }
  co_await engine::wait::seconds(clip);
  vibrate = false;
}

}  // namespace gunman
