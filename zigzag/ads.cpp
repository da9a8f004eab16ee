// The ad, social and share components.
#include "zigzag/ads.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "zigzag/services.h"
#include "zigzag/ui_manager.h"
#include "zigzag/y_game_manager.h"

namespace TarvikGames {

using zigzag::GameState;
using zigzag::YGameManager;

void AdManager::awake() {
  claimInstance(this);
}

// Appends one countdown per ad config, so index i in listShowAdCount matches config i only if the
// list was empty beforehand.
void AdManager::start() {
  for (const ShowAdConfig& c : listShowInterstitialAdConfig)
    listShowAdCount.push_back(c.GameStateCountForShowAd);
}

// The subscribed lambda captures this, so the id kept in listener_ must reach onDisable to drop
// the subscription.
void AdManager::onEnable() {
  listener_ = YGameManager::statics->GameStateChanged.subscribe(
      [this](GameState s) { YGameManager_GameStateChanged(s); });
}

void AdManager::onDisable() {
  YGameManager::statics->GameStateChanged.unsubscribe(listener_);
}

// waitsRunning_ goes up as the body begins and comes down only once the wait has resumed, so
// overlapping waits add up.
engine::Routine AdManager::WaitReal(float seconds) {
  ++waitsRunning_;
  co_await engine::wait::realSeconds(seconds);
  --waitsRunning_;
}

void AdManager::ShowRewardedVideoAd() {
  if (rewardedVideoAdType == AdType::Admob) startRoutine(WaitReal(showRewardedVideoAdDelay));
}

void AdManager::ShowAdmobInterstitialAd(float delay) {
  startRoutine(WaitReal(delay));
}

void AdManager::ShowAdmobRewardBasedVideoAd(float delay) {
  startRoutine(WaitReal(delay));
}

// For OtherAd, closing the video is enough to earn the outcome. For Admob the finished flag
// decides: without it, a player in Revive gets game over, and in other states nothing happens.
void AdManager::HandleOnRewardedVideoClosed() {
  YGameManager* game = YGameManager::Instance();
  auto rewardOrContinue = [&] {
    // Without a game manager this test fails and control falls through to the coin reward.
    if (game && game->GameState() == GameState::Revive) {
      game->SetContinueGame();
      return;
    }
    // The upper bound is excluded and the division rounds down to a multiple of 5: with 50 and
    // 100, a draw of 99 pays 95.
    int r = engine::random().range(minRewardedCoins, maxRewardedCoins);
    if (zigzag::UIManager* ui = zigzag::UIManager::Instance())
      ui->StartReward(rewardDelay, (r / 5) * 5);
  };
  if (rewardedVideoAdType != AdType::Admob) {
    rewardOrContinue();
    return;
  }
  if (isAdmobRewardedVideoFinished)
    rewardOrContinue();
  else if (game && game->GameState() == GameState::Revive)
    game->GameOver();
  // Cleared so that one finished video cannot pay for the next one closed.
  isAdmobRewardedVideoFinished = false;
}

void FacebookManager::awake() {
  claimInstance(this);
}

void ShareManager::awake() {
  // Only the instance that wins the claim takes the copy; later edits to appUrl change what is
  // shared but not AppUrl().
  if (claimInstance(this)) appUrlCopy_ = appUrl;
}

void ShareManager::CreateScreenshot() {
  std::filesystem::path folder = engine::store().path().parent_path();
  if (engine::store().path().empty()) folder = std::filesystem::temp_directory_path();
  ScreenshotPath = (folder / screenshotName).string();
}

// Call CreateScreenshot first: it sets ScreenshotPath, and with an empty path Share records the
// intent but requests no picture.
void ShareManager::ShareScreenshotWithText() {
  Share(shareText, ScreenshotPath, appUrl, shareSubject);
}

ShareIntent ShareManager::MakeIntent(const std::string& text, const std::string& imagePath,
                                     const std::string& url, const std::string& subject) {
  return {"ACTION_SEND", "file://" + imagePath, "image/png", text + "  " + url, subject};
}

void ShareManager::Share(const std::string& text, const std::string& imagePath,
                         const std::string& url, const std::string& subject) {
  // The desktop has no share sheet: the intent is kept and logged as the phone would get it
  // (the page offers the picture as a download).
  ShareIntent intent = MakeIntent(text, imagePath, url, subject);
  statics->sent.push_back(intent);
  engine::log("Share " + intent.stream + " \"" + intent.text + "\" via \"" + intent.chooserTitle +
              "\"");
  // The picture the intent names is this frame's, written once it is drawn.
  if (!imagePath.empty()) engine::platform::shareFrame(imagePath);
}

}  // namespace TarvikGames
