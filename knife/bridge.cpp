// The shell's shared values and host bridge, and the platform's share of a screenshot.
#include "knife/bridge.h"

#include "engine/core/log.h"
#include "engine/host/host.h"
#include "engine/platform/platform.h"
#include "engine/store/store.h"
#include "knife/home.h"
#include "shell/global_value.h"
#include "shell/service.h"

namespace knife::bridge {

int coin() {
  return shell::GlobalValue::Coin();
}
// Changes the wallet only; unlike addApple, it refreshes no label from here.
void addCoin(int delta) {
  shell::GlobalValue::AddCoin(delta);
}

int apple() {
  return shell::GlobalValue::Apple();
}
void addApple(int delta) {
  // AddApple hands back the new total, so the label shows the shared count without a second read.
  // Where there is no GeneralFunction the count still changes and the label step is skipped.
  int now = shell::GlobalValue::AddApple(delta);
  if (GeneralFunction* g = GeneralFunction::intance()) g->showApples(now);
}

bool allSoundPlay() {
  return shell::GlobalValue::AllSoundPlay();
}
void setAllSoundPlay(bool on) {
  shell::GlobalValue::SetAllSoundPlay(on);
}

int videoAppear() {
  return shell::GlobalValue::VideoAppear();
}
int commentAppear() {
  return shell::GlobalValue::CommentAppear();
}
bool noHost() {
  return shell::Service::NoHost();
}

void callVideo(int rewardID) {
  shell::Service::CallVideo(rewardID);
}
void callComment(int num) {
  shell::Service::CallComment(num);
}
void callShowAds() {
  shell::Service::CallShowAds();
}
void callShowToast(const std::string& text) {
  shell::Service::CallShowToast(text);
}

bool backKeyPressed() {
  return engine::host::backKeyPressed();
}

void vibrate() {
  engine::platform::vibrate();
}

void shareScreen(const std::string& fileName) {
  // The share sheet takes a picture file: the frame just drawn, in the data folder.
  std::filesystem::path file = engine::store().path().parent_path() / (fileName + ".png");
  // An empty store path has no data folder to take, so the picture goes to the system's temporary
  // folder.
  if (engine::store().path().empty())
    file = std::filesystem::temp_directory_path() / (fileName + ".png");
  // The picture is written before the sheet opens, and a failed capture offers nothing, so the
  // sheet is not handed a file that was never made.
  if (engine::platform::captureScreenshot(file.string()))
    engine::platform::offerShare(file.string());
}

}  // namespace knife::bridge
