// KBaseController: the keeper copy and the scene-entered hook.
#include "kit/base_controller.h"

#include "engine/core/log.h"
#include "kit/job_worker.h"
#include "shell/hubs.h"

namespace kit {

// Prepares a knife scene in two steps: awake copies the keeper only when none is live and the
// template has a builder, and start passes the scene name to a job worker that has listeners.
void KBaseController::awake() {
  if (!shell::GameMaster::instance() && gameMaster.build) engine::instantiate(gameMaster);
}

void KBaseController::start() {
  KJobWorker* worker = KJobWorker::instance();
  if (worker && !worker->onEnterScene.empty()) worker->onEnterScene.invoke(sceneName);
}

void KBaseController::onApplicationPause(bool paused) {
  engine::log("On Application Pause");
}

}  // namespace kit
