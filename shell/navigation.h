// Where the shell goes: the hub of the stored layout, and the start-up screen that picks it.
#pragma once

#include <string>

#include "engine/core/object.h"

namespace shell {

class Service;

/// "Main" for layout 1, "Main1" for layout 2. Any other stored layout falls back to "Main"
/// (with one log line), so a bad host answer can never leave the player on a dead screen.
std::string HubSceneFor(int layout);
/// Loads the hub of the stored layout at the end of the frame.
void LoadStoredHub();

/// The start-up screen: asks the host for the layout, waits 3 s, opens that hub.
class LoadingUIType : public engine::Component {
 public:
  static constexpr float kWaitSeconds = 3.0f;
  engine::Ref<Service> service;
  void awake() override;
  void start() override;
  void GotoNext();
};

/// The start-up screen's loading bar: a rounded bar that grows from its left end to `width`
/// over the 3 s wait.
class LoadingBar : public engine::Component {
 public:
  float seconds = LoadingUIType::kWaitSeconds;
  float width = 720;
  float height = 48;
  /// 0..1 of the wait so far.
  float progress() const;
  void update() override;

 private:
  float elapsed_ = 0;
};

/// The shared back button of the games: asks the host for the layout, then opens the hub of
/// the stored one at once (the answer is not awaited).
class BackManager : public engine::Component {
 public:
  engine::Ref<Service> service;
  void OnBackBtnClick();
};

}  // namespace shell
