// GUIManager and the panels.
#include "gunman/gui.h"

#include "engine/audio/audio.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/strings/strings.h"
#include "engine/ui/number_label.h"
#include "gunman/game.h"
#include "gunman/shop.h"
#include "gunman/sound.h"
#include "gunman/stored_values.h"
#include "shell/global_value.h"
#include "shell/service.h"

namespace gunman {

namespace {
// Does nothing in a scene without a SoundsManager, so button handlers can call it without checking
// first.
void click() {
  if (SoundsManager* s = SoundsManager::instance()) s->PlayMenuButtonSound();
}
// An unset reference is skipped, so a scene may leave out a panel or button without its callers
// having to know.
void show(const engine::Ref<engine::Object>& o, bool on) {
  if (o) o->setActive(on);
}
// The comparison matters because panels call this from lateUpdate: a text that has not changed is
// not set again each frame.
void setText(const engine::Ref<engine::ui::Text>& t, const std::string& s) {
  if (t && t->text() != s) t->setText(s);
}
// Without a flow manager the answer is menu, so the back key then leaves the scene instead of
// pausing it.
GameState state() {
  return GameFlowManager::instance() ? GameFlowManager::instance()->gameState : GameState::menu;
}
void reloadScene() {
  engine::world().loadScene(engine::world().activeSceneName());
}
// Called each frame by the pause and tutorial panels, so the button follows the stored sound
// setting whichever panel changed it. The picture is set only when it differs from the wanted one.
void soundPicture(const engine::Ref<engine::ui::Image>& button, const engine::Picture* on,
                  const engine::Picture* off) {
  if (!button) return;
  const engine::Picture* want = SoundsManager::audioEnabled() ? on : off;
  if (button->picture() != want) button->setPicture(want);
}
}  // namespace

// --- GUIManager ------------------------------------------------------------------------------

GUIManager* GUIManager::instance() {
  return engine::SceneInstance<GUIManager>::get();
}
void GUIManager::awake() {
  engine::SceneInstance<GUIManager>::claim(this);
}
void GUIManager::onDestroy() {
  engine::SceneInstance<GUIManager>::release(this);
}
void GUIManager::start() {
  // The video offer shows only when the host's value is exactly 1. It is read once here, so a
  // later change does not reach the button until the scene is loaded again.
  show(GameOverVideoIsReward, shell::GlobalValue::VideoAppear() == 1);
}

void GUIManager::ShowInGameGUI() {
  show(inGameGUI, true);
}
void GUIManager::HideInGameGUI() {
  show(inGameGUI, false);
}
void GUIManager::ShowGameOverGUI() {
  show(gameOverGUI, true);
  // The ad request goes out only when a host is present; the panel itself shows either way.
  if (!shell::Service::NoHost()) shell::Service::CallShowAds();
}
void GUIManager::ShowMainMenuGUI() {
  // The state changes before the panel shows. From then on the head-up display blanks its score,
  // and the back key leaves the scene instead of pausing.
  if (GameFlowManager* f = GameFlowManager::instance()) f->gameState = GameState::menu;
  show(mainMenuGUI, true);
}
void GUIManager::ShowShopGUI() {
  show(shopGUI, true);
  if (ShopHandler* h = ShopHandler::instance()) h->Activate();
}
// Hides the panel alone. The gun row is closed by ShopHandler's Deactivate, which the shop's play
// and back buttons call themselves.
void GUIManager::HideShopGUI() {
  show(shopGUI, false);
}
// The pause and tutorial panels are hidden at load, so their components wake only when first
// shown: they are reached through the panel objects.
void GUIManager::ShowPauseGUI() {
  if (PauseGUI* p = pauseGUI ? pauseGUI->getComponent<PauseGUI>() : nullptr) p->Activate();
}
void GUIManager::ShowTutorialGUI() {
  if (TutorialGUI* t = tutorialGUI ? tutorialGUI->getComponent<TutorialGUI>() : nullptr)
    t->Activate();
}
void GUIManager::OnBackBtnClick() {
  engine::world().loadScene("Main");
}
void GUIManager::OnGameOverVideoIsRewardBtnClick() {
  shell::Service::CallVideo(3);
}

void GUIManager::OnBackKey() {
  // Open panels are tested before the game state because the state can still be game while the
  // pause panel is up. Without this order a second press would call Activate again, store the
  // halted time scale of 0 as the one to return to, and closing the panel would leave play frozen.
  if (pauseGUI && pauseGUI->activeSelf()) {
    pauseGUI->getComponent<PauseGUI>()->OnCloseButtonClick();
  } else if (tutorialGUI && tutorialGUI->activeSelf()) {
    tutorialGUI->getComponent<TutorialGUI>()->OnCloseButtonClick();
  } else if (shopGUI && shopGUI->activeSelf()) {
    shopGUI->getComponent<ShopGUI>()->OnBackButtonClick();
  } else if (state() == GameState::game) {
    ShowPauseGUI();
  } else {
    OnBackBtnClick();
  }
}

// --- MainMenuGUI -----------------------------------------------------------------------------

MainMenuGUI* MainMenuGUI::instance() {
  return engine::SceneInstance<MainMenuGUI>::get();
}
// The original texts are copied before the first lateUpdate writes counts over them. They are
// handed to setCount with every new number, so a later capture would pick up a text that already
// holds a count.
void MainMenuGUI::awake() {
  engine::SceneInstance<MainMenuGUI>::claim(this);
  if (highscoreText) originalHighScoreText = highscoreText->text();
  if (gamesPlayedText) originalGamesPlayedText = gamesPlayedText->text();
}
void MainMenuGUI::onDestroy() {
  engine::SceneInstance<MainMenuGUI>::release(this);
}
void MainMenuGUI::lateUpdate() {
  engine::ui::setCount(highscoreText.get(), ScoreHandler::highScore(), originalHighScoreText);
  engine::ui::setCount(gamesPlayedText.get(), GameFlowManager::numberOfGames(),
                       originalGamesPlayedText);
  engine::ui::setCount(coinText.get(), ScoreHandler::specialPoints());
}
void MainMenuGUI::OnPlayButtonClick() {
  click();
  GameFlowManager* f = GameFlowManager::instance();
  GameEventsCollection* ev = GameEventsCollection::instance();
  // A started or finished round means this scene's staircase is used up, as when the shop was
  // opened from the game-over panel. The early return skips StartGame, which would begin play on
  // the old scene.
  if (f && ev && (ev->finished() || ev->GameStarted)) {
    f->StartGameOnFreshScene();
    return;
  }
  if (f) f->StartGame();
  object().setActive(false);
}
void MainMenuGUI::OnShopButtonClick() {
  click();
  object().setActive(false);
  if (GUIManager* g = GUIManager::instance()) g->ShowShopGUI();
}
void MainMenuGUI::OnRateButtonClick() {
  click();
  // With no store address set, the button only clicks.
  if (!androidAppStoreUrl.empty()) engine::application::openURL(androidAppStoreUrl);
}
void MainMenuGUI::OnCloseBtnClick() {
  engine::application::quit();
}

// --- InGameGUI -------------------------------------------------------------------------------

InGameGUI* InGameGUI::instance() {
  return engine::SceneInstance<InGameGUI>::get();
}
void InGameGUI::awake() {
  engine::SceneInstance<InGameGUI>::claim(this);
}
void InGameGUI::onDestroy() {
  engine::SceneInstance<InGameGUI>::release(this);
}
void InGameGUI::lateUpdate() {
  ScoreHandler* s = ScoreHandler::instance();
  // The score appears only during play and is blank in the other states, while the coin count
  // below is kept up to date in all of them.
  if (state() == GameState::game && s)
    engine::ui::setCount(scoreText.get(), s->score());
  else
    setText(scoreText, "");
  engine::ui::setCount(specialPointsText.get(), ScoreHandler::specialPoints());
}
void InGameGUI::OnPauseButtonClick() {
  click();
  if (GUIManager* g = GUIManager::instance()) g->ShowPauseGUI();
}
void InGameGUI::OnTutorialButtonClick() {
  click();
  if (GUIManager* g = GUIManager::instance()) g->ShowTutorialGUI();
}

// --- PauseGUI --------------------------------------------------------------------------------

PauseGUI* PauseGUI::instance() {
  return engine::SceneInstance<PauseGUI>::get();
}
void PauseGUI::awake() {
  engine::SceneInstance<PauseGUI>::claim(this);
}
void PauseGUI::onDestroy() {
  engine::SceneInstance<PauseGUI>::release(this);
}
// The current speed must be saved before it is set to 0. Pausing at 1 stores 1, and the close
// button gives 1 back. Calling this while already paused would store 0.
void PauseGUI::Activate() {
  timeScaleBeforePause = engine::time().timeScale();
  engine::time().setTimeScale(0);
  object().setActive(true);
}
// The caller picks the speed to go on with: the close button passes the saved one, the home button
// passes 1.
void PauseGUI::Deactivate(float newTimeScale) {
  engine::time().setTimeScale(newTimeScale);
  object().setActive(false);
}
void PauseGUI::OnCloseButtonClick() {
  Deactivate(timeScaleBeforePause);
}
// Time goes back to 1 rather than to the saved value, since the round is being dropped and the
// scene starts afresh.
void PauseGUI::onHomeButtonClick() {
  if (BackgroundMusic* m = BackgroundMusic::instance()) m->FadeMusic(false);
  Deactivate(1);
  reloadScene();
}
// Only the setting changes here; lateUpdate then picks the matching picture.
void PauseGUI::OnSoundButtonClick() {
  SoundsManager::setAudioEnabled(!SoundsManager::audioEnabled());
}
void PauseGUI::lateUpdate() {
  soundPicture(soundButton, soundEnabledImage, soundDisabledImage);
}

// --- TutorialGUI -----------------------------------------------------------------------------

TutorialGUI* TutorialGUI::instance() {
  return engine::SceneInstance<TutorialGUI>::get();
}
void TutorialGUI::awake() {
  engine::SceneInstance<TutorialGUI>::claim(this);
}
void TutorialGUI::onDestroy() {
  engine::SceneInstance<TutorialGUI>::release(this);
}
// Marks the tutorial as seen as soon as it opens, not when it closes. Unlike the pause panel it
// saves no earlier time scale, so closing it sets the speed to 1 whatever it was before.
void TutorialGUI::Activate() {
  stored::tutorialShown.set(true);
  engine::time().setTimeScale(0);
  object().setActive(true);
}
void TutorialGUI::OnCloseButtonClick() {
  click();
  engine::time().setTimeScale(1);
  object().setActive(false);
}
void TutorialGUI::onHomeButtonClick() {
  reloadScene();
  engine::time().setTimeScale(1);
  object().setActive(false);
}
void TutorialGUI::OnSoundButtonClick() {
  // The same switch as the pause panel's: the sound manager sets the master volume from it
  // every frame, so flipping the volume alone would be undone on the next frame.
  SoundsManager::setAudioEnabled(!SoundsManager::audioEnabled());
}
void TutorialGUI::lateUpdate() {
  soundPicture(soundButton, soundEnabledImage, soundDisabledImage);
}

// --- GameOverGUI -----------------------------------------------------------------------------

void GameOverGUI::lateUpdate() {
  ScoreHandler* s = ScoreHandler::instance();
  engine::ui::setCount(scoreText.get(), s ? s->score() : 0);
  engine::ui::setCount(highScoreText.get(), ScoreHandler::highScore());
  engine::ui::setCount(diamondText.get(), ScoreHandler::specialPoints());
  engine::ui::setCount(coinText.get(), ScoreHandler::specialPoints());
}
// A plain reload, unlike the main menu's StartGameOnFreshScene, which also starts play at once.
void GameOverGUI::OnPlayButtonClick() {
  reloadScene();
}
// Both ways out of the shop lead to the main menu, not back to this panel. Its play button then
// sees the finished round and loads a fresh scene.
void GameOverGUI::OnBallShopClick() {
  click();
  object().setActive(false);
  if (GUIManager* g = GUIManager::instance()) g->ShowShopGUI();
}
void GameOverGUI::OnShareButtonClick() {
  click();
}
void GameOverGUI::OnRemoveAdsButtonClick() {
  click();
}
void GameOverGUI::OnRestorePurchaseButtonClick() {
  click();
}
void GameOverGUI::OnLeaderboardButtonClick() {
  click();
}

// --- ShopGUI ---------------------------------------------------------------------------------

ShopGUI* ShopGUI::instance() {
  return engine::SceneInstance<ShopGUI>::get();
}
void ShopGUI::awake() {
  engine::SceneInstance<ShopGUI>::claim(this);
  show(unlockButton, false);
  show(playButton, false);
}
void ShopGUI::onDestroy() {
  engine::SceneInstance<ShopGUI>::release(this);
}

// The match is exact, capitals included, so a renamed gun object loses its shown name until it is
// added here.
std::string ShopGUI::SetSelectedItemTextName(const std::string& objectName) {
  if (objectName == "Pistol") return engine::tr("gunman.shop.pistol");
  if (objectName == "Revolver") return engine::tr("gunman.shop.revolver");
  if (objectName == "Uzi") return engine::tr("gunman.shop.uzi");
  if (objectName == "Shotgun") return engine::tr("gunman.shop.shotgun");
  return "";
}

// Having no handler or no selected gun counts as locked: the name and price are blank and the
// unlock button shows. The play button is shown in just the opposite case, so the two never show
// together.
void ShopGUI::lateUpdate() {
  ShopHandler* h = ShopHandler::instance();
  ShopItem* item = h ? h->selectedItem.get() : nullptr;
  setText(selectedItemText, item ? SetSelectedItemTextName(item->object().name()) : "");
  if (item)
    engine::ui::setCount(selectedItemPriceText.get(), item->price);
  else
    setText(selectedItemPriceText, "");
  engine::ui::setCount(specialPointsText.get(), ScoreHandler::specialPoints());
  bool unlocked = item && item->unlocked;
  show(bottomSpecialPointImage, !unlocked);
  if (selectedItemPriceText) selectedItemPriceText->object().setActive(!unlocked);
  show(unlockButton, !unlocked);
  show(playButton, unlocked);
}

void ShopGUI::onUnlockButtonClick() {
  click();
  ShopHandler* h = ShopHandler::instance();
  ShopItem* item = h ? h->selectedItem.get() : nullptr;
  if (!item) return;
  // Coins are tried first, so a gun that could be unlocked by video is still bought when the
  // balance covers it. The exact price is enough: 100 coins buy a gun priced at 100. The toast is
  // left for guns that offer no video.
  if (ScoreHandler::specialPoints() >= item->price) {
    item->Buy();
  } else if (item->unlocksByVideo()) {
    shell::Service::CallVideo(9);
  } else {
    shell::Service::CallShowToast(engine::tr("gunman.toast.no_coins"));
  }
}

// No lock check is made here because lateUpdate shows this button only for an unlocked gun. The
// selection is read after Deactivate, so Deactivate has to leave selectedItem in place.
void ShopGUI::onPlayButtonClick() {
  click();
  ShopHandler* h = ShopHandler::instance();
  if (GUIManager* g = GUIManager::instance()) g->ShowMainMenuGUI();
  if (h) {
    h->Deactivate();
    h->SetShopItemToUse(h->selectedItem.get());
  }
}

// The same way out as the play button but without SetShopItemToUse, so the gun being looked at is
// not taken into use.
void ShopGUI::OnBackButtonClick() {
  click();
  if (GUIManager* g = GUIManager::instance()) g->ShowMainMenuGUI();
  if (ShopHandler* h = ShopHandler::instance()) h->Deactivate();
}

}  // namespace gunman
