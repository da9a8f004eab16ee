// Start-up and back navigation to the hubs.
#include "shell/navigation.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "shell/global_value.h"
#include "shell/service.h"

namespace shell {

std::string HubSceneFor(int layout) {
  if (layout == 2) return "Main1";
  if (layout != 1) engine::log("Unknown hub layout " + std::to_string(layout) + ", opening Main");
  return "Main";
}

void LoadStoredHub() {
  engine::world().loadScene(HubSceneFor(GlobalValue::UITpyeAppear()));
}

void LoadingUIType::awake() {
  service = Service::Find();
  Service::CallUIType();
}

void LoadingUIType::start() {
  // The request went out in awake(), and GotoNext reads the stored layout only when the wait ends,
  // so an answer stored within those seconds still decides the hub.
  invoke("GotoNext", kWaitSeconds, [this] { GotoNext(); });
}

void LoadingUIType::GotoNext() {
  LoadStoredHub();
}

float LoadingBar::progress() const {
  // A wait of zero or less counts as finished, which also avoids dividing by zero.
  return seconds > 0 ? std::min(1.0f, elapsed_ / seconds) : 1.0f;
}

void LoadingBar::update() {
  elapsed_ += engine::world().time().deltaTime();
  // Never narrower than its height, so both rounded ends always show.
  float w = std::max(height, width * progress());
  // With the defaults the bar stays at 48 for the first 0.2 s, then reaches 360 at 1.5 s.
  engine::ui::rectOf(object())->setSizeDelta({w, height});
}

void BackManager::OnBackBtnClick() {
  Service::CallUIType();
  LoadStoredHub();
}

}  // namespace shell
