// GamePlayManager and KnifeCounter.
#include "knife/game_play_manager.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/render/sprite_renderer.h"
#include "engine/strings/strings.h"
#include "engine/tween/tween.h"
#include "engine/ui/number_label.h"
#include "knife/bridge.h"
#include "knife/game2_manager.h"
#include "knife/home.h"
#include "knife/knife.h"
#include "knife/shop.h"
#include "knife/sound.h"

namespace knife {

namespace {
// Runs a throwing game as a loop. startGame resets the shared score and level, setupGame builds a
// wheel and starts GenerateKnife, and a throw starts that routine again for the next knife.
// NextLevel raises the level and returns to setupGame after a short delay or a boss banner. A
// failure goes through GameOver to the timed continue offer, or straight to the final panel once
// the continue is used. Game2Manager holds the score, level and game-over flag, while
// _totalSpawnKnife ties the spawning to the icons that KnifeCounter colours.
AudioController* sound() {
  return AudioController::instance();
}

// Panels and labels are optional references, so a scene that leaves one unset loses that piece of
// display and the game goes on.
void setShown(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}
void setText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (t) t->setText(s);
}

// World height of a sprite's picture at the object's current scale (1 when it has none).
float pictureHeight(engine::Object& o) {
  // The lossy scale includes the parents' scale, so the result is the height as it stands in the
  // world. The fallback of 1 also keeps GenerateKnife, which divides by this value, from dividing
  // by a missing picture.
  auto* s = o.getComponentInChildren<engine::SpriteRenderer>(true);
  if (!s || !s->picture()) return 1;
  return s->picture()->worldSize().y * o.transform().lossyScale().y;
}
}  // namespace

// True for 5, 10, 15 and so on. It would also be true for 0, but a game starts at level 1. Two
// boss levels can't follow one another, which NextLevel relies on when it picks a banner.
bool isBossStage(int stage) {
  return stage % 5 == 0;
}

GamePlayManager* GamePlayManager::instance() {
  return engine::SceneInstance<GamePlayManager>::get();
}

// Publishes ContinuePlay by name, so it can be called with a string message as well as directly.
// The message text is ignored.
void GamePlayManager::awake() {
  engine::time().setTargetFrameRate(60);
  engine::SceneInstance<GamePlayManager>::claimIfNone(this);
  expose("ContinuePlay", [this](const std::string&) { ContinuePlay(); });
}

void GamePlayManager::onDestroy() {
  engine::SceneInstance<GamePlayManager>::release(this);
}

// The star and video buttons get their real actions here; the scene builds them with empty
// handlers.
void GamePlayManager::start() {
  startGame();
  if (starBtn) starBtn->onClick.add([] { bridge::callComment(1); });
  if (videoBtn) videoBtn->onClick.add([] { bridge::callVideo(1); });
}

void GamePlayManager::startGame() {
  // These resets come before setupGame because spawnCircle reads the level and GenerateKnife
  // refuses to spawn while the game-over flag is set.
  Game2Manager::setScore(0);
  Game2Manager::setStage(1);
  Game2Manager::setIsGameOver(false);
  usedAdContinue = false;
  panelPaid_ = false;
  // The shop lives on the persistent "GeneralFunction": one left open from the last game's
  // panel must not cover the new game (and take its taps).
  if (KnifeShop* shop = KnifeShop::intance()) shop->closeShop();
  // Overrides the level 1 set above, so a debug game opens directly on cLevel, boss levels
  // included.
  if (isDebug) Game2Manager::setStage(cLevel);
  setupGame();
}

// The wheel comes first because its totalKnife sizes the icon column and limits GenerateKnife. The
// count returns to 0 before the routine starts, or the knives of the last level would count
// against this one.
void GamePlayManager::setupGame() {
  spawnCircle();
  if (KnifeCounter* counter = KnifeCounter::intance())
    counter->setUpCounter(currentCircle ? currentCircle->totalKnife : 0);
  _totalSpawnKnife = 0;
  startRoutine(GenerateKnife());
}

// Picks a wheel for the current level, places it under the spawn point and grows it to a fixed
// share of the screen width. Without a usable template it logs the level and leaves currentCircle
// as it was.
void GamePlayManager::spawnCircle() {
  if (!circleSpawnPoint) return;
  int stage = Game2Manager::Stage();
  const engine::Template* chosen = nullptr;
  if (!isBossStage(stage)) {
    int n = int(circlePrefabs.size());
    // Up to level 50 the wheel follows the level: level 1 takes index 0 and level 6 takes index 5,
    // because boss levels use up a number too. Later levels draw at random from index 11 on. The
    // check below guards against a list too short for the level.
    int index = stage <= 50 ? stage - 1 : engine::random().range(11, n - 1);
    if (index >= 0 && index < n) chosen = &circlePrefabs[size_t(index)];
  } else if (!BossPrefabs.empty()) {
    const Bosses& boss = BossPrefabs[size_t(engine::random().range(0, int(BossPrefabs.size())))];
    chosen = &boss.BossPrefab;
    // The name must be set before UpdateLable, which prints it in place of the level number on a
    // boss level.
    currentBossName = engine::tr("knife.game.boss", {{"name", engine::tr(boss.Bossname)}});
    UpdateLable();
  }
  if (!chosen || !chosen->build) {
    engine::log("No wheel for level " + std::to_string(stage));
    return;
  }
  engine::Transform& spawn = circleSpawnPoint->transform();
  engine::Object* wheel =
      engine::instantiate(*chosen, spawn.position(), engine::Quat::identity(), &spawn);
  // Width is measured at local scale 1 so that target becomes a plain ratio. On a screen 6 units
  // wide with a share of 0.5, a wheel 4 units wide gets 6 * 0.5 / 4 = 0.75. Measuring after the
  // 0.2 start scale below would make the result five times too large.
  wheel->transform().setLocalScale({1, 1, 1});
  float w = 1;
  if (auto* s = wheel->getComponent<engine::SpriteRenderer>(); s && s->picture())
    w = s->picture()->worldSize().x * wheel->transform().lossyScale().x;
  float target = Game2Manager::ScreenWidth() * circleWidthByScreen / w;
  wheel->transform().setLocalScale({0.2f, 0.2f, 0.2f});
  engine::tween::scale(wheel, {target, target, target}, 0.3f).setEase(engine::Ease::OutBounce);
  currentCircle = wheel->getComponent<Circle>();
}

// Puts the next knife at the spawn point once the previous one has left it. It works as a routine
// because a throw asks for the next knife while the thrown one may still be a child of the spawn
// point.
engine::Routine GamePlayManager::GenerateKnife() {
  if (!KnifeSpawnPoint) co_return;
  if (KnifeSpawnPoint->transform().childCount() > 0) {
    engine::Ref<engine::Object> spawnPoint = KnifeSpawnPoint;
    co_await engine::wait::until(
        [spawnPoint] { return !spawnPoint || spawnPoint->transform().childCount() == 0; });
    // The spawn point may have been destroyed during the wait. The wait also ends in that case, so
    // the reference has to be tested again.
    if (!KnifeSpawnPoint) co_return;
  }
  // Checked after the wait, since the level, the count or the game-over flag may have changed
  // meanwhile. With a totalKnife of 7, a call that finds the count at 7 ends here.
  if (!currentCircle || _totalSpawnKnife >= currentCircle->totalKnife || Game2Manager::isGameOver())
    co_return;
  _totalSpawnKnife += 1;
  const engine::Template& prefab =
      Game2Manager::selectedKnifePrefab() ? *Game2Manager::selectedKnifePrefab() : knifePrefab;
  if (!prefab.build) co_return;
  engine::Transform& spawn = KnifeSpawnPoint->transform();
  // The knife starts 2 units below the spawn point and slides up to local y 0 in 0.1 s.
  engine::Object* k = engine::instantiate(prefab, spawn.position() - engine::Vec3{0, 2, 0},
                                          engine::Quat::identity(), &spawn);
  k->transform().setLocalScale({1, 1, 1});
  float h = pictureHeight(*k);
  // Same method as for the wheel, by height: on a screen 10 units high with a share of 0.1, a
  // picture 2 units high gets 10 * 0.1 / 2 = 0.5.
  float s = Game2Manager::ScreenHeight() * knifeHeightByScreen / h;
  k->transform().setLocalScale({s, s, s});
  engine::tween::localMoveY(k, 0, 0.1f);
  k->setName("Knife" + std::to_string(_totalSpawnKnife));
  currentKnife = k->getComponent<Knife>();
}

void GamePlayManager::update() {
  // Under autoplay the knives are thrown through throwCurrentKnife directly, so taps are ignored
  // here.
  if (engine::application::autoplay()) return;
  const engine::Input& in = engine::input();
  if (in.getMouseButtonDown(0) || in.actionDown(engine::Action::Tap)) throwCurrentKnife();
}

void GamePlayManager::throwCurrentKnife() {
  Knife* k = currentKnife.get();
  // A knife already thrown stays in currentKnife until the next one is spawned; isFire makes
  // further taps in that gap do nothing.
  if (!k || k->isFire) return;
  // The count equals the number of the knife being thrown, so the first throw passes 1 and dims
  // icon 0. It is read before GenerateKnife can raise it for the next knife.
  if (KnifeCounter* counter = KnifeCounter::intance()) counter->setHitedKnife(_totalSpawnKnife);
  k->ThrowKnife();
  startRoutine(GenerateKnife());
}

// Draws the score and the progress within a group of levels. On a boss level the last icon alone
// stays visible, and the boss name replaces the level number.
void GamePlayManager::UpdateLable() {
  engine::ui::setCount(lblScore.get(), Game2Manager::score());
  int stage = Game2Manager::Stage();
  int n = int(stageIcons.size());
  if (!isBossStage(stage)) {
    engine::ui::setCountIn(lblStage.get(), stage, engine::tr("knife.game.stage"));
    for (int i = 0; i < n; ++i) {
      if (!stageIcons[size_t(i)]) continue;
      stageIcons[size_t(i)]->object().setActive(true);
      // With five icons, level 3 lights icons 0 to 2, and level 6 gives 6 % 5 = 1 and lights icon
      // 0 again.
      stageIcons[size_t(i)]->setColor(i < stage % n ? stageIconActiveColor : stageIconNormalColor);
    }
    if (lblStage) lblStage->setColor(stageIconNormalColor);
  } else {
    for (int i = 0; i < n; ++i)
      if (stageIcons[size_t(i)]) stageIcons[size_t(i)]->object().setActive(i == n - 1);
    if (n > 0 && stageIcons[size_t(n - 1)])
      stageIcons[size_t(n - 1)]->setColor(stageIconActiveColor);
    if (lblStage) lblStage->setColor(stageIconActiveColor);
    setText(lblStage, currentBossName);
  }
}

// Raises the level before any setup is scheduled, because setupGame reads the new number. Clearing
// level 3 waits 0.3 s, clearing 4 shows the start banner for boss level 5, and clearing 5 shows
// the end banner before level 6.
void GamePlayManager::NextLevel() {
  if (currentCircle) currentCircle->destroyMeAndAllKnives();
  int cleared = Game2Manager::Stage();
  Game2Manager::setStage(cleared + 1);
  if (!isBossStage(cleared)) {
    if (!isBossStage(cleared + 1)) {
      engine::Ref<GamePlayManager> self(this);
      invoke("setupGame", 0.3f, [self] {
        if (self) self->setupGame();
      });
    } else {
      startRoutine(OnBossFightStart());
    }
  } else {
    startRoutine(OnBossFightEnd());
  }
}

// Banner and clips are taken by value, so the routine keeps its own copies across the two-second
// wait. It ends with setupGame, which makes the banner the delay before the next wheel.
engine::Routine GamePlayManager::bossBanner(engine::Ref<engine::Object> banner,
                                            std::vector<engine::Clip> clips) {
  popIn(banner.get());
  // Any clip but the last; a banner with a single clip plays that one.
  if (!clips.empty())
    if (AudioController* a = sound()) {
      int n = int(clips.size());
      a->PlaySingle(clips[size_t(n == 1 ? 0 : engine::random().range(0, n - 1))], 1);
    }
  co_await engine::wait::seconds(2);
  popOut(banner.get());
  setupGame();
}

engine::Routine GamePlayManager::OnBossFightStart() {
  return bossBanner(bossFightStart, bossFightStartSounds);
}
engine::Routine GamePlayManager::OnBossFightEnd() {
  return bossBanner(bossFightEnd, bossFightEndSounds);
}

void GamePlayManager::GameOver() {
  // A second report of the same failure (the knife's delayed call) must not open twice.
  if (offerShowing() || gameOverShowing()) return;
  // Set before either panel opens, so a GenerateKnife still waiting for the spawn point to empty
  // finds the flag and spawns nothing.
  Game2Manager::setIsGameOver(true);
  if (usedAdContinue)
    showGameOverPopup();
  else
    currentShowingAdsPopup = startRoutine(showAdPopup());
}

// Fills in the offer, then drains the ring until the time is up, which counts as a refusal.
// ContinuePlay and CancleAdsShow stop it from outside through currentShowingAdsPopup.
engine::Routine GamePlayManager::showAdPopup() {
  popIn(adsShowView.get());
  engine::ui::setCount(adSocreLbl.get(), Game2Manager::score());
  engine::ui::setCount(coinText.get(), bridge::coin());
  if (continueBtn)
    if (auto* img = continueBtn->object().getComponent<engine::ui::Image>())
      img->setPicture(continueSprite[bridge::videoAppear() == 1 ? 0 : 1]);
  setText(continueHint,
          engine::tr(bridge::videoAppear() == 1 ? "knife.continue.video" : "knife.continue.coins"));
  if (AudioController* a = sound()) a->PlayTimerSound();
  // The ring loses 0.01 for every 0.034 s that passes: 101 steps, about 3.4 s, however the
  // frames fall (a wait of 0.034 s lasts three frames at 60 fps).
  float v = 1;
  float carried = 0;
  for (;;) {
    if (adTimerImage) adTimerImage->setFillAmount(v);
    float before = engine::time().time();
    co_await engine::wait::seconds(0.034f);
    carried += engine::time().time() - before;
    // Time beyond a full step is kept for the next pass. With waits of 0.05 s, the first pass
    // takes one step and keeps 0.016, the second reaches 0.066 and takes one, and the third
    // reaches 0.082 and takes two. The small tolerance absorbs float rounding.
    for (; carried >= 0.034f - 1e-5f && v > 0; carried -= 0.034f) v -= 0.01f;
    if (!(v > 0)) {
      // This routine is the offer: it must not stop itself from inside CancleAdsShow.
      currentShowingAdsPopup = {};
      CancleAdsShow();
      if (AudioController* a = sound()) a->StopTimerSound();
      co_return;
    }
  }
}

// The video path only asks for the video; the game resumes when ContinuePlay is called. The coin
// path pays and resumes at once, and a wallet of exactly 200 is enough.
void GamePlayManager::OnShowAds() {
  if (bridge::videoAppear() == 1) {
    bridge::callVideo(5);
  } else if (bridge::coin() < 200) {
    bridge::callShowToast(engine::tr("knife.toast.no_coins"));
  } else {
    bridge::addCoin(-200);
    ContinuePlay();
  }
}

void GamePlayManager::ContinuePlay() {
  // A video answer that arrives after the offer has closed must not revive a finished game.
  if (!offerShowing() || usedAdContinue) {
    engine::log("ContinuePlay ignored: no continue offer open");
    return;
  }
  doneWatchingAd = false;
  if (AudioController* a = sound()) {
    a->StopTimerSound();
    a->PlaybtnSfx();
  }
  usedAdContinue = true;
  // The countdown must be stopped here, or it would run out later and open the game-over panel
  // over the resumed game.
  if (currentShowingAdsPopup.valid()) stopRoutine(currentShowingAdsPopup);
  currentShowingAdsPopup = {};
  doneWatchingAd = true;
  AdShowSucessfully();
}

void GamePlayManager::AdShowSucessfully() {
  setShown(adsShowView, false);
  // Gives the failed knife back. If the fifth knife failed, the count drops from 5 to 4, its icon
  // lights up again, and the next spawn is number five once more.
  _totalSpawnKnife -= 1;
  // Must be cleared before GenerateKnife starts, since that routine ends at once while the flag is
  // set. A knife already waiting at the spawn point is kept, so none is spawned beside it.
  Game2Manager::setIsGameOver(false);
  if (KnifeCounter* counter = KnifeCounter::intance()) counter->setHitedKnife(_totalSpawnKnife);
  if (KnifeSpawnPoint && KnifeSpawnPoint->transform().childCount() == 0)
    startRoutine(GenerateKnife());
}

// Reached from the skip button and from the countdown. The countdown clears the handle first, so
// the stop below is skipped for it.
void GamePlayManager::CancleAdsShow() {
  if (AudioController* a = sound()) {
    a->StopTimerSound();
    a->PlaybtnSfx();
  }
  if (currentShowingAdsPopup.valid()) stopRoutine(currentShowingAdsPopup);
  currentShowingAdsPopup = {};
  setShown(adsShowView, false);
  showGameOverPopup();
}

void GamePlayManager::showGameOverPopup() {
  if (panelPaid_) return;  // the score is paid once per game
  panelPaid_ = true;
  popIn(gameOverView.get());
  int score = Game2Manager::score();
  // The best score is printed before setHighScore, so the label shows the record that stood before
  // this game. A score equal to the record also counts as best.
  engine::ui::setCountIn(gameoverHighScore.get(), Game2Manager::HighScore(),
                         engine::tr("knife.over.best"));
  bool best = score >= Game2Manager::HighScore();
  if (best) Game2Manager::setHighScore(score);
  setShown(newBestScore, best);
  if (videoBtn) videoBtn->object().setActive(bridge::videoAppear() == 1);
  if (starBtn) starBtn->object().setActive(bridge::commentAppear() == 1);
  engine::ui::setCount(gameOverSocreLbl.get(), score);
  engine::ui::setCountIn(gameOverStageLbl.get(), Game2Manager::Stage(),
                         engine::tr("knife.game.stage"));
  engine::ui::setCountIn(gameOverCoinReward.get(), score, engine::tr("knife.over.reward"));
  bridge::addCoin(score);
  if (AudioController* a = sound()) a->PlaySingle(gameOverSfx, 1);
  if (!bridge::noHost()) bridge::callShowAds();
}

// The panel's own active flag is the state, with no separate variable to keep in step. GameOver
// and ContinuePlay both depend on it.
bool GamePlayManager::offerShowing() const {
  return adsShowView && adsShowView->activeSelf();
}
bool GamePlayManager::gameOverShowing() const {
  return gameOverView && gameOverView->activeSelf();
}

void GamePlayManager::OpenShop() {
  if (AudioController* a = sound()) a->PlaybtnSfx();
  if (KnifeShop* shop = KnifeShop::intance()) shop->showShop();
}
void GamePlayManager::RestartGame() {
  if (AudioController* a = sound()) a->PlaybtnSfx();
  engine::world().loadScene("1.Game");
}
void GamePlayManager::BackToHome() {
  if (AudioController* a = sound()) a->PlaybtnSfx();
  engine::world().loadScene("1.Home");
}
void GamePlayManager::ShareClick() {
  if (AudioController* a = sound()) a->PlaybtnSfx();
  startRoutine(shareScreenshot());
}
void GamePlayManager::SettingClick() {
  if (AudioController* a = sound()) a->PlaybtnSfx();
  if (SettingUI* s = SettingUI::intance()) s->showUI();
}

// Waiting for the end of the frame lets the picture on screen be completed before it is shared.
engine::Routine GamePlayManager::shareScreenshot() {
  co_await engine::wait::endOfFrame();
  bridge::shareScreen("screenshot");
}

// --- KnifeCounter ------------------------------------------------------------------------------

KnifeCounter* KnifeCounter::intance() {
  return engine::SceneInstance<KnifeCounter>::get();
}

// A second counter removes its own object and leaves the first one registered.
void KnifeCounter::awake() {
  if (!engine::SceneInstance<KnifeCounter>::claimIfNone(this)) {
    engine::destroy(&object());
    return;
  }
  iconList_.clear();
}

void KnifeCounter::setUpCounter(int totalKnife) {
  // Old icons go immediately, so the columns of two levels don't overlap on screen.
  for (auto& icon : iconList_)
    if (icon) engine::world().destroyImmediate(icon.get());
  iconList_.clear();
  if (!knifeIcon.build) return;
  for (int i = 0; i < totalKnife; ++i) {
    engine::Object* icon = engine::instantiate(knifeIcon, &transform());
    if (auto* rt = icon->getComponent<engine::ui::RectTransform>())
      rt->setAnchoredPosition({0, spacing * float(i)});
    if (auto* img = icon->getComponent<engine::ui::Image>()) img->setColor(activeColor);
    iconList_.push_back(icon);
  }
}

// Repaints the whole column from the count, so a lower value lights icons again. The continue uses
// this: going from 5 to 4 restores icon 4.
void KnifeCounter::setHitedKnife(int val) {
  for (int i = 0; i < int(iconList_.size()); ++i)
    if (engine::Object* icon = iconList_[size_t(i)].get())
      if (auto* img = icon->getComponent<engine::ui::Image>())
        img->setColor(i < val ? deactiveColor : activeColor);
}

}  // namespace knife
