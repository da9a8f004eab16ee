// KBaseController: the keeper copy and the scene-entered hook; GameMaster, the keeper.
#include "kit/base_controller.h"

#include "engine/core/log.h"
#include "kit/job_worker.h"

namespace kit {

// Makes sure a keeper exists when a scene's controller awakes and announces the scene at start,
// while the keeper removes itself outside its two scenes, so a later controller builds a new one.
void KBaseController::awake() {
  if (!GameMaster::instance() && gameMaster.build) engine::instantiate(gameMaster);
}

void KBaseController::start() {
  KJobWorker* worker = KJobWorker::instance();
  if (worker && !worker->onEnterScene.empty()) worker->onEnterScene.invoke(sceneName);
}

void KBaseController::onApplicationPause(bool paused) {
  engine::log("On Application Pause");
}

// --- the knife scenes' keeper --------------------------------------------------------------------

void GameMaster::awake() {
  if (!engine::SceneInstance<GameMaster>::claimIfNone(this)) {
    engine::world().destroy(&object());
    // Leaves before dontDestroyOnLoad, so only the copy holding the instance is made persistent.
    return;
  }
  engine::world().dontDestroyOnLoad(&object());
}

void GameMaster::update() {
  const std::string& scene = engine::world().activeSceneName();
  if (scene != "1.Home" && scene != "1.Game") engine::world().destroy(&object());
}

}  // namespace kit
