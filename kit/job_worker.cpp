// KJobWorker: registration of the live worker.
#include "kit/job_worker.h"

#include "engine/core/statics.h"

namespace kit {
namespace {
engine::Static<engine::Ref<KJobWorker>> liveWorker;
}

KJobWorker* KJobWorker::instance() {
  return liveWorker->get();
}

void KJobWorker::awake() {
  *liveWorker = this;
}

void KJobWorker::onDestroy() {
  if (instance() == this) liveWorker->reset();
}

}  // namespace kit
