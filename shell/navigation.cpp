// Start-up and back navigation to the hubs.
#include "shell/navigation.h"

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/ui/graphic.h"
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
  invoke("GotoNext", kWaitSeconds, [this] { GotoNext(); });
}

void LoadingUIType::GotoNext() {
  LoadStoredHub();
}

void LoadingBar::update() {
  elapsed_ += engine::world().time().deltaTime();
  if (auto* img = getComponent<engine::ui::Image>())
    img->setFillAmount(seconds > 0 ? elapsed_ / seconds : 1.0f);
}

void BackManager::OnBackBtnClick() {
  Service::CallUIType();
  LoadStoredHub();
}

}  // namespace shell
