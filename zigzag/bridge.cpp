// The shell's switches and requests, and the host call of the interstitial.
#include "zigzag/bridge.h"

#include "engine/host/host.h"
#include "shell/global_value.h"
#include "shell/service.h"

namespace zigzag::bridge {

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
void callShowToast(const std::string& text) {
  shell::Service::CallShowToast(text);
}
void showInterstitial() {
  engine::host::call("show_Inter_Ad");
}

}  // namespace zigzag::bridge
