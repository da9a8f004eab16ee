// The two hubs. "Main" (MainManager) opens the chicken, bird, gunman, zig-zag, knife and
// snake games and locks the knife game until the rating is done; "Main1" (MainGameManager)
// opens the runner, knife, block, snake and jump scenes on two pages and locks the snake game
// while the host offers the rating prompt. Both show the shared coin balance.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"

namespace shell {

class Service;

/// True when the lock should cover a game in hub "Main": rating offered and not yet done.
bool MainLockShown();

class MainManager : public engine::Component {
 public:
  engine::Ref<engine::Object> Lock;  // over the knife button
  engine::Ref<Service> service;
  engine::Ref<engine::ui::Text> coinText;
  /// The cards of page two, one per game (the chicken, gunman, zig-zag, knife and snake games).
  std::vector<engine::Ref<engine::Object>> games;
  engine::Ref<engine::Object> back, sound, other;

  /// A card's tap: opens `scene` by the rules of the game's card on this hub (the lock, the
  /// host questions on the way).
  void Open(std::string_view scene);
  void Chicken();
  void Brid();
  void Chiji();
  void Qiuqiu();
  void Knife();
  void Snake();
  void OtherBtn();
  void BackBtn();

  /// The lock and the coin label follow the stored values every frame.
  void update() override;
  /// Says once a run when progress is not being saved (NoticeUnsavedProgress).
  void start() override;

 private:
  int shownCoins_ = -1;  // for the sound of coins arriving
};

/// The key of the toast a hub shows, once a run, while the settings cannot be saved.
inline constexpr const char* kUnsavedProgressToast = "shell.toast.unsaved";
/// Shows kUnsavedProgressToast (and logs it) the first time a hub starts while the store is
/// losing changes (Store::losingChanges); a store that saves, or a second hub, says nothing.
void NoticeUnsavedProgress();

class MainGameManager : public engine::Component {
 public:
  engine::Ref<engine::Object> Lock;  // over the snake button
  engine::Ref<Service> service;
  engine::Ref<engine::Object> BG, Reward, cointext, viewGroup, view2Group;

  /// A card's tap, as MainManager::Open.
  void Open(std::string_view scene);
  void OnPaokuxiaBtnClick();
  void OnKnifeBtnClick();
  void OnBlockBtnClick();
  void OnSnakeBtnClick();
  void OnJumpBtnClick();
  void OnRewardBtnClick();
  void OnCloseBtnClick();
  void OnViewGroupViewBtnClick();
  void OnView2GroupViewBtnClick();

  /// The coin label, once.
  void awake() override;
  /// The lock (once) and the first page.
  void start() override;
};

/// A page tab of hub "Main1": its face is gold while its page is shown.
class PageTab : public engine::Component {
 public:
  engine::Ref<engine::Object> page;
  engine::Ref<engine::ui::Image> face;
  void update() override;
};

/// A free-coin video button: shown only while the host offers videos.
class FreeMoneyManager : public engine::Component {
 public:
  engine::Ref<Service> service;
  void start() override;
  void OnVideoRewardBtnClick();
};

/// An advert button: its parent is shown unless the host offers no videos.
class ShowADs : public engine::Component {
 public:
  engine::Ref<Service> service;
  void awake() override;
  void start() override;
  void OnADsBtnClick();
};

/// The cross-promotion button: asks the host whether it is offered when the hub starts and
/// shows `button` while the stored answer is 1.
class CrossPromoButton : public engine::Component {
 public:
  engine::Ref<engine::Object> button;
  void start() override;
  void update() override;
  void OnClick();
};

/// Opens the information popup: a copy of `popup` under the scene's canvas, scaled from 0
/// (the popup grows itself in).
class InfoPopup1 : public engine::Component {
 public:
  const engine::Template* popup = nullptr;  // a scene template, lives for the program
  engine::Ref<engine::ui::Canvas> m_canvas;
  void awake() override;
  virtual void OpenPopup();
};

}  // namespace shell
