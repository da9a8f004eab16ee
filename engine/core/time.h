// Game time. Frame time is scaled and capped; inside a physics step deltaTime() is the
// fixed step. Time scale 0 pauses physics steps and timed waits; frame steps still run with a
// frame time of 0.
#pragma once

namespace engine {

class Time {
 public:
  float time() const { return inFixedStep_ ? fixedTime_ : time_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float unscaledTime() const { return unscaledTime_; }
  float smoothDeltaTime() const { return smoothDeltaTime_; }
  float realtimeSinceStartup() const { return unscaledTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float fixedTime() const { return fixedTime_; }
  int frameCount() const { return frameCount_; }
  float timeScale() const { return timeScale_; }
  void setTimeScale(float s) { timeScale_ = s < 0 ? 0 : s; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  int targetFrameRate() const { return targetFrameRate_; }
  void setTargetFrameRate(int fps) { targetFrameRate_ = fps; }
  bool inFixedStep() const { return inFixedStep_; }

 private:
  friend class World;
  float time_ = 0, deltaTime_ = 0, unscaledDeltaTime_ = 0, unscaledTime_ = 0;
  float smoothDeltaTime_ = 0, fixedDeltaTime_ = 0.02f, fixedTime_ = 0;
  float timeScale_ = 1, maximumDeltaTime_ = 1.0f / 3.0f;
  float fixedAccumulator_ = 0;
  int frameCount_ = 0, targetFrameRate_ = -1;
  bool inFixedStep_ = false;
};

}  // namespace engine
