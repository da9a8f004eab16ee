// KJobWorker: holds the app-event callbacks the host integration can hang onto. Only
// onEnterScene is raised (by KBaseController when a scene starts, with its sceneName); the
// others are hooks nothing in the games raises. The last one created is `instance`.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "kit/callback.h"

namespace kit {

class KJobWorker : public engine::Component {
 public:
  static KJobWorker* instance();

  Callback<const std::string&> onEnterScene;
  Callback<> onLink2Store;
  Callback<> onDailyGiftReceived;
  Callback<> onShowBanner;
  Callback<> onCloseBanner;
  Callback<> onShowFixedBanner;
  Callback<> onShowInterstitial;

  void awake() override;
  void onDestroy() override;
};

}  // namespace kit
