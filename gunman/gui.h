// The game's panels: the menu shown at every scene load, the head-up display, pause and
// tutorial (both stop play), the game-over panel with its video offer, and the shop panel
// over the gun row. GUIManager shows and hides them and reaches the host through the bridge.
#pragma once

#include <string>

#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/ui/ui.h"

namespace gunman {

class GUIManager : public engine::Component {
 public:
  static GUIManager* instance();
  engine::Ref<engine::Object> tutorialGUI, pauseGUI, shopGUI, gameOverGUI, mainMenuGUI,
      oneMoreChanceGUI, inGameGUI;
  engine::Ref<engine::Object> GameOverVideoIsReward;

  void ShowInGameGUI();
  void HideInGameGUI();
  void ShowGameOverGUI();
  void ShowMainMenuGUI();
  void ShowShopGUI();
  void HideShopGUI();
  void ShowPauseGUI();
  void ShowTutorialGUI();
  void OnBackBtnClick();
  void OnGameOverVideoIsRewardBtnClick();
  /// The back key: closes what is open, pauses play, or leaves from the menu.
  void OnBackKey();

  void awake() override;
  void start() override;
  void onDestroy() override;
};

class MainMenuGUI : public engine::Component {
 public:
  static MainMenuGUI* instance();
  engine::Ref<engine::ui::Text> highscoreText, gamesPlayedText, coinText;
  std::string originalHighScoreText, originalGamesPlayedText;
  std::string androidAppStoreUrl;

  void OnPlayButtonClick();
  void OnShopButtonClick();
  void OnRateButtonClick();
  void OnCloseBtnClick();
  void awake() override;
  /// Texts are right from the first frame a panel shows.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override;
  void onDestroy() override;
};

class InGameGUI : public engine::Component {
 public:
  static InGameGUI* instance();
  engine::Ref<engine::ui::Text> scoreText, specialPointsText;
  void OnPauseButtonClick();
  void OnTutorialButtonClick();
  void awake() override;
  /// Texts are right from the first frame a panel shows.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override;
  void onDestroy() override;
};

class PauseGUI : public engine::Component {
 public:
  static PauseGUI* instance();
  engine::Ref<engine::ui::Image> soundButton;
  const engine::Picture* soundEnabledImage = nullptr;
  const engine::Picture* soundDisabledImage = nullptr;
  float timeScaleBeforePause = 1;

  void Activate();
  void Deactivate(float newTimeScale);
  void OnCloseButtonClick();
  void onHomeButtonClick();
  void OnSoundButtonClick();
  void awake() override;
  /// Texts are right from the first frame a panel shows.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override;
  void onDestroy() override;
};

class TutorialGUI : public engine::Component {
 public:
  static TutorialGUI* instance();
  engine::Ref<engine::ui::Image> soundButton;
  const engine::Picture* soundEnabledImage = nullptr;
  const engine::Picture* soundDisabledImage = nullptr;

  void Activate();
  void OnCloseButtonClick();
  void onHomeButtonClick();
  void OnSoundButtonClick();
  void awake() override;
  /// Texts are right from the first frame a panel shows.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override;
  void onDestroy() override;
};

class GameOverGUI : public engine::Component {
 public:
  engine::Ref<engine::ui::Text> scoreText, highScoreText, diamondText, coinText;
  void OnPlayButtonClick();
  void OnBallShopClick();
  void OnShareButtonClick();
  void OnRemoveAdsButtonClick();
  void OnRestorePurchaseButtonClick();
  void OnLeaderboardButtonClick();
  /// Texts are right from the first frame a panel shows.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override;
};

class ShopGUI : public engine::Component {
 public:
  static ShopGUI* instance();
  engine::Ref<engine::ui::Text> selectedItemText, selectedItemPriceText, specialPointsText;
  engine::Ref<engine::Object> unlockButton, playButton, bottomSpecialPointImage;

  /// The shown name of a gun by its object name (empty for any other).
  static std::string SetSelectedItemTextName(const std::string& objectName);
  void onUnlockButtonClick();
  void onPlayButtonClick();
  void OnBackButtonClick();
  void awake() override;
  /// Texts are right from the first frame a panel shows.
  void onEnable() override { lateUpdate(); }
  void lateUpdate() override;
  void onDestroy() override;
};

}  // namespace gunman
