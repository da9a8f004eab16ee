// UIManager and the rewarded-coins panel.
#include "zigzag/ui_manager.h"

#include "engine/core/input.h"
#include "engine/core/scene_instance.h"
#include "engine/host/host.h"
#include "engine/math/mathf.h"
#include "engine/strings/strings.h"
#include "engine/ui/number_label.h"
#include "engine/ui/rect_transform.h"
#include "shell/service.h"
#include "shell/ui_kit.h"
#include "zigzag/ads.h"
#include "zigzag/bridge.h"
#include "zigzag/services.h"
#include "zigzag/y_game_manager.h"

namespace zigzag {

using engine::Object;
namespace wait = engine::wait;

namespace {
// An empty reference is skipped, so a scene may leave out widgets that this code switches.
void show(const engine::Ref<Object>& o, bool on) {
  if (Object* p = o.get()) p->setActive(on);
}
// Reads the object's own active flag; an inactive parent does not make this false.
bool shown(const engine::Ref<Object>& o) {
  Object* p = o.get();
  return p && p->activeSelf();
}
}  // namespace

// --- RewardedCoinsController ----------------------------------------------------------------

void RewardedCoinsController::StartReward(int coinAmount) {
  startRoutine(Rewarding(coinAmount));
}

// Rewards may overlap on the same panel. counting_ holds the number of running routines, and only
// the one that brings it back to zero hides the panel, so an earlier reward cannot close it under
// a later one.
engine::Routine RewardedCoinsController::Rewarding(int coinAmount) {
  ++counting_;
  show(sunbrust, false);
  // Each coin is due 0.07 s after the one before on the game clock, so the count keeps its
  // pace whatever the frame rate.
  float due = engine::time().time();
  for (int i = 1; i <= coinAmount; ++i) {
    TarvikGames::playSound(&TarvikGames::SoundManager::coin);
    // Coins enter the wallet one by one as they are counted, so the balance label climbs together
    // with coinTxt. The instance is looked up afresh because the routine sleeps between coins.
    if (auto* w = TarvikGames::CoinManager::Instance()) w->AddCoins(1);
    engine::ui::setCount(coinTxt.get(), i);
    due += 0.07f;
    // Waiting for the remainder absorbs late frames: if the first wait ends at 0.10 s instead of
    // 0.07 s, the second coin's wait is only 0.04 s, up to its due time of 0.14 s.
    co_await wait::seconds(due - engine::time().time());
  }
  TarvikGames::playSound(&TarvikGames::SoundManager::rewarded);
  show(sunbrust, true);
  // Scaling the turn by the frame's step makes its speed independent of the frame rate; the loop
  // ends once three seconds of frame time have added up.
  for (float t = 0; t < 3;) {
    float step = engine::time().deltaTime();
    t += step;
    if (Object* s = sunbrust.get()) s->transform().rotate({0, 0, step * 100});
    co_await wait::nextFrame();
  }
  --counting_;
  if (counting_ == 0) shell::ui::hidePanel(&object());
}

// --- GameOverPanelLayout --------------------------------------------------------------------

void GameOverPanelLayout::arrange() {
  // Works in two passes, because the starting x depends on the total width of the active buttons.
  // Widths of 100 and 60 with a gap of 20 make 180, so x starts at -90 and the buttons land at -40
  // and 60. Inactive buttons take no room.
  std::vector<engine::ui::RectTransform*> shownButtons;
  float width = 0;
  for (const engine::Ref<Object>& b : row)
    if (Object* o = b.get(); o && o->activeSelf()) {
      engine::ui::RectTransform* r = engine::ui::rectOf(*o);
      if (!r) continue;
      // The gap is added only from the second button on, so the row has no trailing space that
      // would push it off centre.
      width += (shownButtons.empty() ? 0 : rowGap) + r->sizeDelta().x;
      shownButtons.push_back(r);
    }
  float x = -width / 2;
  for (engine::ui::RectTransform* r : shownButtons) {
    const float w = r->sizeDelta().x;
    r->setAnchoredPosition({x + w / 2, r->anchoredPosition().y});
    x += w + rowGap;
  }
  if (engine::ui::RectTransform* panel = engine::ui::rectOf(object())) {
    const float height = shownButtons.empty() ? heightWithoutRow : heightWithRow;
    panel->setSizeDelta({panel->sizeDelta().x, height});
    // Moving the position by half the height keeps the lower edge at `bottom` for a panel with a
    // centred pivot, so a change of height grows or shrinks it at the top.
    panel->setAnchoredPosition({panel->anchoredPosition().x, bottom + height / 2});
  }
}

// --- UIManager: lifecycle -------------------------------------------------------------------

void UIManager::awake() {
  // Here the newest copy wins, unlike the services, where the first one stays. The scene just
  // loaded brings its own widgets, and the older manager is removed at once.
  UIManager* old = engine::SceneInstance<UIManager>::claim(this);
  if (old && old != this) engine::world().destroyImmediate(&old->object());
}

void UIManager::onDestroy() {
  engine::SceneInstance<UIManager>::release(this);
}

void UIManager::onEnable() {
  // The listener captures `this`, so onDisable has to remove it with the saved handle; otherwise a
  // state change could call into a manager that is gone.
  listener_ = YGameManager::statics->GameStateChanged.subscribe(
      [this](GameState s) { YGameManager_GameStateChanged(s); });
}

void UIManager::onDisable() {
  YGameManager::statics->GameStateChanged.unsubscribe(listener_);
}

void UIManager::start() {
  service = shell::Service::Find();
  if (engine::ui::Button* v = VideoBtn.get()) {
    v->object().setActive(bridge::videoAppear() == 1);
    v->onClick.add([] { bridge::callVideo(1); });
  }
  if (engine::ui::Button* c = CommentBtn.get()) {
    c->object().setActive(bridge::commentAppear() == 1);
    c->onClick.add([] { bridge::callComment(1); });
  }
  // Only a start without the restart flag puts the screen into its opening look. The game-over
  // buttons hidden here come back in ShowGameOverUI.
  if (!YGameManager::isRestart()) {
    show(gameplayUI, false);
    show(reviveUI, false);
    if (rewardedCoinsControl) rewardedCoinsControl->object().setActive(false);
    show(restartBtn, false);
    show(buttonawardBtn, false);
    show(backgamestartBtn, false);
    if (dailyRewardBtn) dailyRewardBtn->object().setActive(false);
  }
}

void UIManager::YGameManager_GameStateChanged(GameState state) {
  switch (state) {
    case GameState::Playing:
      // A run that starts straight from preparing (entering from the hub after a game over)
      // must not leave the start menu over the lane.
      show(gameName, false);
      show(playBtn, false);
      show(backBtn, false);
      show(startMenuGroup, false);
      show(gameplayUI, true);
      shell::ui::hidePanel(reviveUI.get());
      show(gameOverUI, false);
      if (rewardedCoinsControl) rewardedCoinsControl->object().setActive(false);
      break;
    case GameState::Revive:
      // The panel appears half a second after the state change; the game-over screen below is held
      // back in the same way.
      startRoutine(After(0.5f, &UIManager::ShowReviveUI));
      break;
    case GameState::GameOver:
      startRoutine(After(0.5f, &UIManager::ShowGameOverUI));
      break;
    case GameState::Prepare:
      break;
  }
}

// Takes a member function so that one routine can delay either panel.
engine::Routine UIManager::After(float seconds, void (UIManager::*then)()) {
  co_await wait::seconds(seconds);
  (this->*then)();
}

void UIManager::punchScore(int score) {
  if (score > shownScore_) {
    // A jump of two or more points at once gets the larger punch, and a single point the smaller.
    // A falling score, as after a reset, only updates shownScore_ and starts no punch.
    punch_ = score - shownScore_ >= 2 ? scorePunchBig : scorePunchSmall;
    punchAge_ = 0;
  }
  shownScore_ = score;
  engine::ui::Text* t = scoreTxt.get();
  if (!t) return;
  punchAge_ += engine::time().deltaTime();
  // Quickly out, then eased back.
  const float f = engine::mathf::clamp01(punchAge_ / scorePunchSeconds);
  // The swell fades with the square of the time left. For a punch of 0.2 it is 0.05 halfway
  // through, a scale of 1.05; once f reaches 1 the scale rests at exactly 1.
  const float swell = punch_ * (1 - f) * (1 - f);
  t->transform().setLocalScale({1 + swell, 1 + swell, 1});
}

// Labels are polled each frame instead of following the services' events, so they are right even
// after a scene load. A service that does not exist reads as 0.
void UIManager::update() {
  auto* score = TarvikGames::ScoreManager::Instance();
  engine::ui::setCount(scoreTxt.get(), score ? score->Score : 0);
  punchScore(score ? score->Score : 0);
  engine::ui::setCount(bestScoreTxt.get(), score ? score->BestScore1 : 0);
  auto* wallet = TarvikGames::CoinManager::Instance();
  engine::ui::setCount(coinsTxt.get(), wallet ? wallet->Coins() : 0);
  engine::ui::setCount(finalScoreTxt.get(), score ? score->Score : 0);
  engine::ui::setCountIn(finalBestTxt.get(), score ? score->BestScore1 : 0,
                         engine::tr("zigzag.over.best"));
  engine::ui::setCount(finalCoinsTxt.get(), wallet ? wallet->Coins() : 0);
  if (auto* daily = TarvikGames::DailyRewardManager::Instance()) {
    double left = daily->TimeUntilNextReward();
    bool ready = left <= 0;
    if (engine::ui::Text* t = rewardText.get())
      engine::ui::setNumberText(t, ready ? engine::tr("zigzag.daily.claim")
                                         : TarvikGames::DailyRewardManager::SpanText(left));
    if (engine::ui::Button* b = dailyRewardBtn.get()) b->setInteractable(ready);
  }
  // With no sound service the game counts as not muted, so the sound-on icon shows.
  bool muted =
      TarvikGames::SoundManager::Instance() && TarvikGames::SoundManager::Instance()->IsMuted();
  show(soundOnIcon, !muted);
  show(soundOffIcon, muted);

  // Keys: the tap key plays from the start menu and restarts from the game-over screen; M is
  // the sound switch; the back key leaves for the hub from those two screens.
  engine::Input& in = engine::input();
  YGameManager* game = YGameManager::Instance();
  // A missing game manager is treated as game over; the shown() checks below still decide whether
  // a key does anything.
  GameState state = game ? game->GameState() : GameState::GameOver;
  if (in.actionDown(engine::Action::SoundSwitch)) ToggleSound();
  if (in.actionDown(engine::Action::Tap)) {
    // The key works only while its button is visible. PlayBtn hides playBtn, so a second press
    // during the start has no effect.
    if (state == GameState::Prepare && shown(playBtn)) {
      PlayButtonSound();
      PlayBtn();
    } else if (state == GameState::GameOver && shown(restartBtn)) {
      PlayButtonSound();
      RestartBtn(0);
    }
  }
  if (in.actionDown(engine::Action::Back) && !engine::host::current().covering()) {
    if ((state == GameState::Prepare && shown(backBtn)) ||
        (state == GameState::GameOver && shown(gameOverUI)))
      BackMainBtn();
  }
}

// --- buttons --------------------------------------------------------------------------------

void UIManager::PlayBtn() {
  show(playBtn, false);
  show(backBtn, false);
  show(gameOverUI, false);
  if (YGameManager* g = YGameManager::Instance()) g->PlayGame();
}

void UIManager::RestartBtn(float delay) {
  // The flag is reached through YGameManager itself and read in start(), so it must be cleared
  // before the load for the new scene to open with its panels hidden.
  YGameManager::isRestart() = false;
  if (YGameManager* g = YGameManager::Instance())
    g->LoadScene(engine::world().activeSceneName(), delay);
}

void UIManager::BackMainBtn() {
  engine::world().loadScene("Main");
}

void UIManager::BackgamestartBtn() {
  YGameManager::isRestart() = false;
  engine::world().loadScene("VodUdid");
}

void UIManager::CharacterBtn() {
  if (YGameManager* g = YGameManager::Instance()) g->LoadScene("Character", 0.5f);
}

void UIManager::SettingBtn() {
  // The two button groups swap places: one slides in as the other leaves, and BackBtn plays the
  // reverse pair.
  if (engine::Animation* a = settingAnim.get()) a->play(settingBtns_Show);
  if (engine::Animation* a = servicesAnim.get()) a->play(servicesBtns_Hide);
}

void UIManager::BackBtn() {
  if (engine::Animation* a = settingAnim.get()) a->play(settingBtns_Hide);
  if (engine::Animation* a = servicesAnim.get()) a->play(servicesBtns_Show);
}

void UIManager::ToggleSound() {
  if (auto* s = TarvikGames::SoundManager::Instance()) s->ToggleMute();
}

void UIManager::PlayButtonSound() {
  TarvikGames::playSound(&TarvikGames::SoundManager::button);
}

void UIManager::DailyRewardBtn() {
  auto* daily = TarvikGames::DailyRewardManager::Instance();
  if (!daily || !daily->CanRewardNow()) return;
  // The next time is set before the payout, which begins only after a delay. A second press in
  // between then fails the CanRewardNow check and cannot claim twice.
  daily->ResetNextRewardTime();
  StartReward(0.5f, daily->GetRandomReward());
}

void UIManager::SkipReviveBtn() {
  // Hiding the panel also stops ReviveCountDown, which quits when it finds the panel hidden before
  // its time is up.
  show(reviveUI, false);
  if (YGameManager* g = YGameManager::Instance()) g->GameOver();
}

void UIManager::FacebookBtn() {
  if (auto* f = TarvikGames::FacebookManager::Instance()) f->FacebookShare();
}

void UIManager::StartReward(float delay, int coins) {
  startRoutine(RewardingCoins(delay, coins));
}

engine::Routine UIManager::RewardingCoins(float delay, int coins) {
  co_await wait::seconds(delay);
  // The panel is looked up after the delay, as it may have gone meanwhile. It is switched on
  // before the count starts, so the first coin is already visible.
  RewardedCoinsController* panel = rewardedCoinsControl.get();
  if (!panel) co_return;
  panel->object().setActive(true);
  panel->StartReward(coins);
}

// --- revive and game over -------------------------------------------------------------------

void UIManager::ShowReviveUI() {
  show(reviveUI, true);
  if (engine::ui::Image* img = reviveCoverImg.get()) img->setFillAmount(1);
  startRoutine(ReviveCountDown());
}

// Runs the revive offer against frame time and ends the game when it expires. Without a game
// manager the wait falls back to 3 seconds.
engine::Routine UIManager::ReviveCountDown() {
  YGameManager* game = YGameManager::Instance();
  float wait = float(game ? game->reviveWaitTime : 3);
  for (float t = 0;;) {
    if (t >= wait) {
      show(reviveUI, false);
      if (YGameManager* g = YGameManager::Instance()) g->GameOver();
      co_return;
    }
    // A hidden panel means the offer was settled elsewhere, so the routine ends without calling
    // GameOver itself.
    if (!shown(reviveUI)) co_return;
    t += engine::time().deltaTime();
    // The cover shows the share of time left: 0.75 s into a 3 s wait it is filled to 0.75. The
    // clamp keeps the last, overshooting frame at 0.
    if (engine::ui::Image* img = reviveCoverImg.get())
      img->setFillAmount(engine::mathf::clamp01(1 - t / wait));
    co_await wait::nextFrame();
  }
}

// Clears what belongs to the run and the start menu, then shows the buttons that start() had
// hidden. The tap key relies on restartBtn being shown here, and the back key on gameOverUI.
void UIManager::ShowGameOverUI() {
  show(gameplayUI, false);
  show(reviveUI, false);
  if (rewardedCoinsControl) rewardedCoinsControl->object().setActive(false);
  show(gameOverUI, true);
  show(gameName, false);
  show(playBtn, false);
  show(backBtn, false);
  show(restartBtn, true);
  show(buttonawardBtn, true);
  show(backgamestartBtn, true);
  if (dailyRewardBtn) dailyRewardBtn->object().setActive(true);
  // The interstitial is requested last, when the game-over screen is already set up beneath it,
  // and only when there is a host.
  if (!bridge::noHost()) bridge::showInterstitial();
}

}  // namespace zigzag
