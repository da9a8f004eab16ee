// Process-wide program state behind engine::application.
#include "engine/core/application.h"

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine::application {

namespace {
// A fresh simulated process starts with none of them set.
struct ApplicationState {
  bool quit = false;
  bool autoplay = false;
  std::function<void(const std::string&)> openURL;
};
Static<ApplicationState> gApp;
}  // namespace

void quit() {
  gApp->quit = true;
}
bool quitRequested() {
  return gApp->quit;
}
void resetQuit() {
  gApp->quit = false;
}
void openURL(const std::string& url) {
  if (gApp->openURL)
    gApp->openURL(url);
  else
    log("Open URL: " + url);
}
void setOpenURLHandler(std::function<void(const std::string&)> h) {
  gApp->openURL = std::move(h);
}
void setAutoplay(bool on) {
  gApp->autoplay = on;
}
bool autoplay() {
  return gApp->autoplay;
}

}  // namespace engine::application
