// The knife home screen (MainMenu2) with its timed apple gift, the settings panel (SettingUI)
// and the persistent object "GeneralFunction" that carries the apple counter and the shop.
#pragma once

#include <string>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/ui/ui.h"

namespace knife {

class MainMenu2 : public engine::Component {
 public:
  static MainMenu2* intance();

  engine::Ref<engine::ui::Button> giftButton;
  engine::Ref<engine::ui::Text> giftLable;
  engine::Ref<engine::ui::CanvasGroup> giftLableCanvasGroup;
  engine::Ref<engine::Object> giftBlackScreen;
  engine::Template giftParticle;
  engine::Ref<engine::ui::Image> selectedKnifeImage;
  engine::Clip giftSfx;
  engine::Ref<engine::Object> starBtn;
  int timeForNextGift = 120;  // minutes
  int minGiftApple = 40, maxGiftApple = 70;

  void OnPlayClick();
  void OnGiftClick();
  void OpenShopUI();
  void OpenSettingUI();
  void Back();
  /// Refreshes the gift button and label (every second while the home screen shows).
  void refreshGift();

  void awake() override;
  void start() override;
  void update() override;
  void onDestroy() override;
};

class SettingUI : public engine::Component {
 public:
  static SettingUI* intance();

  engine::Ref<engine::ui::Toggle> soundToggle, vibrationToggle;
  engine::Ref<engine::Object> UIParent;

  void showUI();
  void hideUI();

  void awake() override;
  void start() override;
  /// The sound-switch key flips the switch itself, so the stored value and the switch on
  /// screen stay one.
  void update() override;
};

class GeneralFunction : public engine::Component {
 public:
  static GeneralFunction* intance();

  engine::Ref<engine::ui::Text> appleLbl;
  engine::Ref<engine::ui::Button> adsButton;

  void UpdateApple();
  void showApples(int apples);
  void LoadSceneByName(const std::string& name);
  void LoadSceneWithLoadingScreen(const std::string& name);
  static std::string LoadedSceneName();

  void awake() override;
  void start() override;
  void update() override;
};

/// Shows a panel with the house entrance: a short overshooting grow (0.25 s, ease-out-back).
void popIn(engine::Object* panel);
/// Hides a panel, faster than it came.
void popOut(engine::Object* panel);

/// Queues a message on the scene's toast bar.
void toast(const std::string& message, float seconds);

}  // namespace knife
