// KJobWorker: registration of the live worker.
#include "kit/job_worker.h"

#include "engine/core/scene_instance.h"
#include "engine/core/statics.h"

namespace kit {
namespace {}

// Registers the worker in the scene's instance slot when it awakes and releases it on destruction,
// so that instance() finds the live one.
KJobWorker* KJobWorker::instance() {
  return engine::SceneInstance<KJobWorker>::get();
}

void KJobWorker::awake() {
  engine::SceneInstance<KJobWorker>::claim(this);
}

void KJobWorker::onDestroy() {
  engine::SceneInstance<KJobWorker>::release(this);
}

}  // namespace kit
