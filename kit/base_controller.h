// KBaseController: the base of the knife scenes' controllers (GameController in "1.Game",
// KHomeController in "1.Home"). On creation it makes the persistent game-master keeper from its
// template when none is live; on start it tells the KJobWorker which scene began.
//
//   auto* c = world.createObject("GameController")->addComponent<kit::GameController>();
//   c->gameMaster = gameMasterTemplate;   // builds an object carrying kit::GameMaster
//   c->sceneName = "1.Game";
#pragma once

#include <string>

#include "engine/core/scene_instance.h"
#include "engine/core/world.h"

namespace kit {

/// The knife-throw scenes' keeper: the first one lives on across scene loads while "1.Home"
/// or "1.Game" is shown; later copies destroy themselves at once.
class GameMaster : public engine::Component {
 public:
  static GameMaster* instance() { return engine::SceneInstance<GameMaster>::get(); }
  void awake() override;
  void update() override;
};

class KBaseController : public engine::Component {
 public:
  /// Builds the keeper object (with GameMaster); copied only while none is live.
  engine::Template gameMaster;
  /// Handed to KJobWorker::onEnterScene when the scene starts.
  std::string sceneName;

  void awake() override;
  void start() override;
  /// Writes "On Application Pause" to the log; nothing else.
  void onApplicationPause(bool paused) override;
};

class GameController : public KBaseController {};
class KHomeController : public KBaseController {};

}  // namespace kit
