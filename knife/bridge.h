// The knife game's one door to the shared values and the host: the wallet, the apple count,
// the host's switches and the host calls (videos by reward id, rating, interstitial, toast).
// Everything the knife game asks of the shell goes through here.
#pragma once

#include <string>

namespace knife::bridge {

/// The shared coin wallet ("Coin"); credits and debits saturate at the int range.
int coin();
void addCoin(int delta);
/// The shared apple count; adding also refreshes the knife scenes' apple label.
int apple();
void addApple(int delta);
/// The shared sound switch of the collection (GlobalValue.AllSoundPlay).
bool allSoundPlay();
void setAllSoundPlay(bool on);
/// 1 when the host offers rewarded videos / the rating prompt.
int videoAppear();
int commentAppear();
/// The host bridge's no-host switch.
bool noHost();

void callVideo(int rewardID);
void callComment(int num);
void callShowAds();
void callShowToast(const std::string& text);
/// The back key was pressed this frame and no host screen took the press.
bool backKeyPressed();

/// The phone's vibrator (a log line where there is none).
void vibrate();
/// Hands the frame just drawn to the share sheet as `fileName` with no message or subject.
void shareScreen(const std::string& fileName);

}  // namespace knife::bridge
