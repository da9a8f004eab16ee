// The zig-zag game's advert, social and share components (they survive scene loads; the first of
// each stays). The host shows every advert; the ad component keeps its schedule, answers that
// no video of its own is ready and holds the rule that turns a closed video into a continue or
// a coin reward.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"
#include "zigzag/game_state.h"

namespace TarvikGames {

enum class AdType { OtherAd = 0, Admob = 1 };

struct ShowAdConfig {
  zigzag::GameState GamestateForShowAd = zigzag::GameState::GameOver;
  TarvikGames::AdType AdType = AdType::Admob;
  int GameStateCountForShowAd = 2;
  float ShowAdDelay = 1;
};

class AdManager : public engine::Component {
 public:
  static AdManager* Instance() { return engine::SceneInstance<AdManager>::get(); }

  AdType rewardedVideoAdType = AdType::OtherAd;
  float showRewardedVideoAdDelay = 1;
  int minRewardedCoins = 50;
  int maxRewardedCoins = 100;  // excluded
  float rewardDelay = 0.5f;
  std::vector<ShowAdConfig> listShowInterstitialAdConfig;
  std::vector<int> listShowAdCount;
  bool isAdmobRewardedVideoFinished = false;

  bool IsRewardedVideoAdReady() const { return false; }
  void ShowRewardedVideoAd();
  void ShowAdmobInterstitialAd(float delay);
  void ShowAdmobRewardBasedVideoAd(float delay);
  void HandleOnRewardedVideoClosed();
  void HandleRewardBasedVideoClosed() { HandleOnRewardedVideoClosed(); }
  /// Timed waits started by the show operations that are still running.
  int waitsRunning() const { return waitsRunning_; }

  void awake() override;
  void start() override;
  void onEnable() override;
  void onDisable() override;

 private:
  engine::Routine WaitReal(float seconds);
  void YGameManager_GameStateChanged(zigzag::GameState) {}
  int listener_ = 0;
  int waitsRunning_ = 0;
};

class FacebookManager : public engine::Component {
 public:
  static FacebookManager* Instance() { return engine::SceneInstance<FacebookManager>::get(); }
  void FacebookShare() {}
  void awake() override;
};

/// What the platform's share sheet is handed.
struct ShareIntent {
  std::string action;  // "ACTION_SEND" of "android.content.Intent"
  std::string stream;  // "file://" + picture path
  std::string type;    // "image/png"
  std::string text;    // share text, two spaces, the store address
  std::string chooserTitle;
};

class ShareManager : public engine::Component {
 public:
  struct Statics {
    std::vector<ShareIntent> sent;  // every share sheet opened in this process
  };
  static inline engine::Static<Statics> statics;
  static ShareManager* Instance() { return engine::SceneInstance<ShareManager>::get(); }

  std::string screenshotName = "screenshot.png";
  std::string shareText = "Can you beat my score!!!";
  std::string shareSubject = "Share Via";
  std::string appUrl = "https://play.example.com/store/apps/details?id=com.playbox.zigzag";
  std::string ScreenshotPath;
  const std::string& AppUrl() const { return appUrlCopy_; }

  void CreateScreenshot();
  void ShareScreenshotWithText();
  void Share(const std::string& text, const std::string& imagePath, const std::string& url,
             const std::string& subject);
  static ShareIntent MakeIntent(const std::string& text, const std::string& imagePath,
                                const std::string& url, const std::string& subject);

  void awake() override;

 private:
  std::string appUrlCopy_;
};

}  // namespace TarvikGames
