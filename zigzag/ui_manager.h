// The screens of scene "VodUdid": start menu, playing screen, revive offer, game over with the
// daily reward, and the rewarded-coins panel that counts a reward into the wallet coin by coin.
// The interstitial is asked for 0.5 s after every game over.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/animation.h"
#include "engine/core/object.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/ui/controls.h"
#include "engine/ui/graphic.h"
#include "zigzag/game_state.h"

namespace shell {
class Service;
}

namespace zigzag {

class RewardedCoinsController : public engine::Component {
 public:
  engine::Ref<engine::Object> sunbrust;
  engine::Ref<engine::ui::Text> coinTxt;
  /// Counts are running (several may overlap).
  int counting() const { return counting_; }
  void StartReward(int coinAmount);

 private:
  engine::Routine Rewarding(int coinAmount);
  int counting_ = 0;
};

/// Fits the game-over panel to the host's buttons that show (rewarded video, rating): they
/// share one centred row under the balance, and with neither the panel ends under the balance.
/// The panel's bottom edge stays put, just above the restart button.
class GameOverPanelLayout : public engine::Component {
 public:
  /// The host's buttons, left to right.
  std::vector<engine::Ref<engine::Object>> row;
  float heightWithRow = 805, heightWithoutRow = 645;
  /// The panel's bottom edge, from the middle of its parent.
  float bottom = -230;
  /// Between neighbouring buttons of the row.
  float rowGap = 30;

  void onEnable() override { arrange(); }
  void lateUpdate() override { arrange(); }

 private:
  void arrange();
};

class UIManager : public engine::Component {
 public:
  static UIManager* Instance() { return engine::SceneInstance<UIManager>::get(); }

  engine::Ref<shell::Service> service;
  engine::Ref<engine::Object> gameplayUI, reviveUI, gameOverUI, gameName, playBtn, backBtn,
      restartBtn, buttonawardBtn, backgamestartBtn;
  engine::Ref<engine::ui::Text> scoreTxt, bestScoreTxt, coinsTxt, rewardText;
  /// How much the score swells for one point and for two, and how long it takes to settle.
  float scorePunchSmall = 0.12f, scorePunchBig = 0.28f, scorePunchSeconds = 0.22f;
  /// The game-over panel's score, best score and balance.
  engine::Ref<engine::ui::Text> finalScoreTxt, finalBestTxt, finalCoinsTxt;
  engine::Ref<engine::ui::Image> reviveCoverImg;
  engine::Ref<engine::ui::Button> dailyRewardBtn, VideoBtn, CommentBtn;
  /// The start menu's button groups (characters, settings), hidden once a run starts.
  engine::Ref<engine::Object> startMenuGroup;
  /// The sound switch's two faces (shown by the stored mute preference).
  engine::Ref<engine::Object> soundOnIcon, soundOffIcon;
  engine::Ref<RewardedCoinsController> rewardedCoinsControl;
  engine::Ref<engine::Animation> settingAnim, servicesAnim;
  std::string settingBtns_Show = "SettingBtns_Show", settingBtns_Hide = "SettingBtns_Hide",
              servicesBtns_Show = "ServicesBtns_Show", servicesBtns_Hide = "ServicesBtns_Hide";

  // --- buttons ----------------------------------------------------------------------------
  void PlayBtn();
  void RestartBtn(float delay);
  void BackMainBtn();
  void BackgamestartBtn();
  void CharacterBtn();
  void SettingBtn();
  void BackBtn();
  void ToggleSound();
  void PlayButtonSound();
  void DailyRewardBtn();
  void SkipReviveBtn();
  void FacebookBtn();
  void ShareBtn() {}
  void RateAppBtn() {}
  void ReviveBtn() {}
  void UpdateMuteButtons() {}

  void StartReward(float delay, int coins);
  void ShowReviveUI();
  void ShowGameOverUI();
  void YGameManager_GameStateChanged(GameState state);

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;
  void update() override;

 private:
  engine::Routine RewardingCoins(float delay, int coins);
  engine::Routine ReviveCountDown();
  engine::Routine After(float seconds, void (UIManager::*then)());
  void punchScore(int score);
  int listener_ = 0;
  // The score swells for a moment when it rises, more for a centre landing.
  int shownScore_ = 0;
  float punch_ = 0, punchAge_ = 1;
};

}  // namespace zigzag
