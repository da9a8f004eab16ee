// The desktop simulator of the phone's host activity, drawn over the game on its own top
// canvas. A rewarded video is a short count-down screen with "watched" and "closed"; a payment,
// a rating, the microphone permission and an interstitial are confirmation screens; toasts
// fade in and out at the bottom. While a screen shows it has the pointer and the keys: Escape
// closes or refuses it, Return and Space press its main button; under --autoplay it is
// answered as a player would after a look. While a screen covers the game the game is paused, as a
// phone pauses an app under another activity (time scale 0 and application pause), and the
// answer is posted when it resumes. Value queries are answered on the next frame. What the
// player told it (rated, packs bought) it keeps across runs (host_memory.h), and it answers the
// game's restore check with the payments it confirmed whose answer the game never took (the
// program was killed in between).
#pragma once

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/handle.h"
#include "engine/core/input.h"
#include "engine/host/host.h"
#include "engine/host/host_memory.h"

namespace engine {
class Object;
}

namespace engine::host {

class DesktopHost : public Host {
 public:
  /// Seconds a rewarded video runs before "watched" can be chosen.
  static constexpr float kVideoSeconds = 3.0f;
  /// Seconds a toast stays.
  static constexpr float kToastSeconds = 2.0f;
  /// Seconds the autoplayer looks at a screen before it answers (a video: once it may).
  static constexpr float kAutoplayLookSeconds = 1.0f;

  /// `memoryFile`: where it keeps what it was told; by default beside the process's store.
  /// `protocol` must outlive the host.
  DesktopHost(const Protocol& protocol, Reports reports,
              std::filesystem::path memoryFile = HostMemory::defaultFile());
  ~DesktopHost() override;
  void call(const Call& call) override;

  bool covering() const override { return covering_; }
  /// The screen covering the game (Screen::None when none does).
  Screen showing() const;
  /// Answers the shown screen as its positive or negative button would. False when no screen
  /// is shown, or for "watched" while the video still counts down.
  bool choose(bool positive);
  /// What the host remembers from this and earlier runs.
  const HostMemory& memory() const { return memory_; }
  /// Forgets the microphone answer, as clearing an app's permissions on a phone does: the next
  /// request shows the question again.
  void forgetMicrophoneAnswer() { memory_.microphone.reset(); }
  /// The text of the newest toast still shown (empty when none).
  std::string toastText() const;
  /// Seconds left on the video's count-down (0 when none runs).
  float videoSecondsLeft() const;

  /// Called by the overlay once per frame with unscaled time (the game may be paused).
  void tick(float unscaledSeconds);

 private:
  struct Pending {
    Call call;
    const Request* request;
  };
  Object* overlay();
  void open(const Pending& p);
  void close(bool positive);
  void showToast(const std::string& text);
  void pressMainButton();
  // Under --autoplay: answers the shown screen with its keys, as a player would.
  void answerAsPlayer();
  void buildScreen(const Pending& p);
  /// Answers the restore check with the payments not yet taken.
  void restore();
  /// Drops an older undelivered payment of `order` (a new request of it was made).
  void forget(int order);

  const Protocol* protocol_;
  Reports reports_;
  std::filesystem::path memoryFile_;
  HostMemory memory_;
  std::deque<Pending> queue_;
  bool covering_ = false;
  Pending current_{};
  Ref<Object> root_;
  Ref<Object> screen_;
  Ref<Object> toast_;
  Ref<Object> watchedButton_;
  Ref<Object> countdownText_;
  float videoLeft_ = 0;
  float toastLeft_ = 0;
  std::string toastText_;
  float savedTimeScale_ = 1;
  float shownSeconds_ = 0;   // unscaled seconds the current screen has shown
  Key autoKey_ = Key::None;  // the key the autoplayer holds down, let go the next frame
  // A confirmed payment whose answer the game takes before the frame after `frame`.
  struct Delivery {
    int order = 0;
    int frame = -1;
  };
  std::vector<Delivery> delivering_;
};

}  // namespace engine::host
