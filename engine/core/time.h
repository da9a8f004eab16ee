// Game time. Frame time is scaled and capped; inside a physics step deltaTime() is the
// fixed step. Time scale 0 pauses physics steps and timed waits; frame steps still run with a
// frame time of 0.
//
// The clocks add up in double: float sums drift by seconds over an hour of frames and the
// physics steps would then outrun the game time. The getters read them as float.
#pragma once

namespace engine {

namespace detail {
class Lifecycle;
struct WorldInternal;
}  // namespace detail

class Time {
 public:
  /// The longest frame the game clock takes in one go (a stall, a breakpoint); the real
  /// clock still moves by the whole stall.
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

  float time() const { return float(inFixedStep_ ? fixedTime_ : time_); }
  float deltaTime() const { return inFixedStep_ ? float(fixedDeltaTime_) : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float unscaledTime() const { return float(unscaledTime_); }
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  float realtimeSinceStartup() const { return float(unscaledTime_); }
  float fixedDeltaTime() const { return float(fixedDeltaTime_); }
  float fixedTime() const { return float(fixedTime_); }
  int frameCount() const { return frameCount_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  float maximumDeltaTime() const { return float(kMaximumDeltaTime); }
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  bool inFixedStep() const { return inFixedStep_; }
  /// The clocks at full precision, for long runs (time() and unscaledTime() read these).
  double preciseTime() const { return inFixedStep_ ? fixedTime_ : time_; }
  double preciseUnscaledTime() const { return unscaledTime_; }

 private:
  friend class World;
  friend class detail::Lifecycle;       // timed destroys count on the frame clock
  friend struct detail::WorldInternal;  // and so do delayed calls
  double time_ = 0, unscaledTime_ = 0, fixedTime_ = 0, fixedDeltaTime_ = 0.02;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0, smoothDeltaTime_ = 0;
  float timeScale_ = 1;
  int frameCount_ = 0, targetFrameRate_ = -1;
  bool inFixedStep_ = false;
};

}  // namespace engine
