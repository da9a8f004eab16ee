// The zig-zag game's one door to the shell and the host: the host's offer switches, videos by
// reward id, the rating prompt, toasts and the interstitial the game asks for itself.
#pragma once

#include <string>

namespace zigzag::bridge {

int videoAppear();
int commentAppear();
bool noHost();
void callVideo(int rewardID);
void callComment(int num);
void callShowToast(const std::string& text);
/// "show_Inter_Ad" straight on the host activity (not through the bridge's request).
void showInterstitial();

}  // namespace zigzag::bridge
