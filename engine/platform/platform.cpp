// The device hooks, with the headless behaviour when no window is running.
#include "engine/platform/platform.h"

#include <utility>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine::platform {
namespace {
// Process-wide, so a fresh simulated process starts headless.
Static<Backend> gBackend;
Backend& backend() {
  return *gBackend;
}
}  // namespace

void setBackend(Backend b) {
  backend() = std::move(b);
}

bool hasKeyboard() {
#if defined(__ANDROID__)
  return false;
#else
  return true;
#endif
}

void vibrate() {
  log("Vibrate");
  if (backend().vibrate) backend().vibrate();
}

bool captureScreenshot(const std::string& path) {
  if (path.empty()) {
    log("Screenshot: no file name given");
    return false;
  }
  if (!backend().captureScreenshot) {
    log("Screenshot " + path + " not taken: nothing is drawn in a headless run");
    return false;
  }
  return backend().captureScreenshot(path);
}

}  // namespace engine::platform
