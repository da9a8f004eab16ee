// The device hooks, with the headless behaviour when no window is running.
#include "engine/platform/platform.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <filesystem>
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

bool offerShare(const std::string& imagePath) {
#ifdef __EMSCRIPTEN__
  // No share sheet in a page: the picture goes to the browser's downloads, named as the file.
  const std::string name = std::filesystem::path(imagePath).filename().string();
  const int offered = EM_ASM_INT(
      {
        try {
          var bytes = FS.readFile(UTF8ToString($0));
          var url = URL.createObjectURL(new Blob([bytes], {
            type:
              'image/png'
          }));
          var link = document.createElement('a');
          link.href = url;
          link.download = UTF8ToString($1);
          link.style.display = 'none';
          document.body.appendChild(link);
          link.click();
          link.remove();
          // The download has taken its copy by then.
          setTimeout(
              function() { URL.revokeObjectURL(url); }, 60000);
          return 1;
        } catch (e) {
          return 0;
        }
      },
      imagePath.c_str(), name.c_str());
  if (!offered) {
    log("Share " + imagePath + ": the picture could not be read for the download");
    return false;
  }
#endif
  log("Share " + imagePath);
  return true;
}

void shareFrame(const std::string& path) {
  if (path.empty()) {
    log("Share: no file name given");
    return;
  }
  if (!backend().shareFrame) {
    log("Share " + path + " not offered: nothing is drawn in a headless run");
    return;
  }
  backend().shareFrame(path);
}

}  // namespace engine::platform
