// GamePlayManager runs one game of "1.Game": a wheel per level (a boss every fifth), one knife
// per tap, labels and level icons, the one continue per game (200 coins or a video), and the
// game-over panel that pays the score into the shared wallet. KnifeCounter shows the knives
// left on the current wheel.
#pragma once

#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/render/picture.h"
#include "engine/ui/ui.h"
#include "knife/wheel.h"

namespace knife {

class Knife;

class GamePlayManager : public engine::Component {
 public:
  static GamePlayManager* instance();

  std::vector<engine::Template> circlePrefabs;
  std::vector<Bosses> BossPrefabs;
  engine::Ref<engine::Object> circleSpawnPoint;
  float circleWidthByScreen = 0.5f;
  engine::Template knifePrefab;
  engine::Ref<engine::Object> KnifeSpawnPoint;
  float knifeHeightByScreen = 0.1f;
  engine::Template ApplePrefab;
  engine::Ref<engine::ui::Text> lblScore, lblStage;
  std::vector<engine::Ref<engine::ui::Image>> stageIcons;
  engine::Color stageIconActiveColor = engine::Color::white();
  engine::Color stageIconNormalColor = engine::Color::gray();
  engine::Ref<engine::Object> bossFightStart, bossFightEnd;
  std::vector<engine::Clip> bossFightStartSounds, bossFightEndSounds;
  engine::Ref<engine::Object> adsShowView;
  engine::Ref<engine::ui::Image> adTimerImage;
  engine::Ref<engine::ui::Text> adSocreLbl, coinText;
  engine::Ref<engine::ui::Button> continueBtn;
  const engine::Picture* continueSprite[2] = {nullptr, nullptr};
  /// Says what the continue costs: a video or 200 coins.
  engine::Ref<engine::ui::Text> continueHint;
  engine::Ref<engine::Object> gameOverView;
  engine::Ref<engine::ui::Text> gameOverSocreLbl, gameOverStageLbl, gameoverHighScore,
      gameOverCoinReward;
  engine::Ref<engine::Object> newBestScore;
  engine::Clip gameOverSfx;
  engine::Ref<engine::ui::Button> starBtn, videoBtn;
  int cLevel = 1;
  bool isDebug = false;
  std::string currentBossName;
  engine::Ref<Circle> currentCircle;
  engine::Ref<Knife> currentKnife;
  bool usedAdContinue = false;
  bool doneWatchingAd = false;
  engine::RoutineHandle currentShowingAdsPopup;

  int totalSpawnKnife() const { return _totalSpawnKnife; }
  void setTotalSpawnKnife(int v) { _totalSpawnKnife = v; }

  void startGame();
  void setupGame();
  void spawnCircle();
  engine::Routine GenerateKnife();
  void UpdateLable();
  void NextLevel();
  engine::Routine OnBossFightStart();
  engine::Routine OnBossFightEnd();
  void GameOver();
  engine::Routine showAdPopup();
  void OnShowAds();
  void ContinuePlay();
  void AdShowSucessfully();
  void CancleAdsShow();
  void showGameOverPopup();
  void OpenShop();
  void RestartGame();
  void BackToHome();
  void ShareClick();
  void SettingClick();

  /// The tap's work: marks the knife used, throws it and spawns the next (the autoplayer
  /// calls this instead of tapping).
  void throwCurrentKnife();
  /// The continue offer is open / the game-over panel is up.
  bool offerShowing() const;
  bool gameOverShowing() const;

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;

 private:
  engine::Routine bossBanner(engine::Ref<engine::Object> banner, std::vector<engine::Clip> clips);
  engine::Routine shareScreenshot();
  void startSpawning();
  int _totalSpawnKnife = 0;
  bool panelPaid_ = false;
};

class KnifeCounter : public engine::Component {
 public:
  static KnifeCounter* intance();

  engine::Template knifeIcon;
  engine::Color activeColor = engine::Color::white();
  engine::Color deactiveColor = engine::Color(0.2f, 0.2f, 0.3f, 0.6f);
  /// Distance between two icons in the counter's units (icons stack upwards).
  float spacing = 70;

  void setUpCounter(int totalKnife);
  void setHitedKnife(int val);
  const std::vector<engine::Ref<engine::Object>>& icons() const { return iconList_; }

  void awake() override;

 private:
  std::vector<engine::Ref<engine::Object>> iconList_;
};

bool isBossStage(int stage);

}  // namespace knife
