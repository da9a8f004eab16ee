// Animators: a small state machine per object. A controller (built once by a scene builder,
// shared by every copy) lists parameters, states with clips and transitions; each Animator
// keeps its own parameter values, current state and time.
//
//   auto ctl = std::make_shared<AnimatorController>();
//   ctl->addTrigger("show");
//   ctl->addState("Idle");                      // the first state is the default
//   ctl->addState("Show", showClip);
//   ctl->addTransition({.from = "Idle", .to = "Show", .conditions = {{"show"}}});
//   ctl->addTransition({.from = "Show", .to = "Idle", .hasExitTime = true, .exitTime = 1});
//   dialog->addComponent<Animator>()->setController(ctl);
//
// Once a frame, after the frame steps: the state's time advances and its clip is sampled; then
// the first transition whose conditions hold (any-state ones first, then the current state's,
// each in the order added) switches state at once (no blending), consumes the triggers it
// used and samples the new state's clip at its start. Enabling the component again (or activating
// its object) starts it over in the default state with default parameter values. Unknown parameter
// or state names log one line and change nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/clip.h"
#include "engine/core/object.h"

namespace engine {

enum class ParameterType { Trigger, Bool, Int, Float };

enum class ConditionMode {
  If,        // a trigger is set or a bool is true
  IfNot,     // a bool is false
  Greater,   // int or float > threshold
  Less,      // int or float < threshold
  Equals,    // int == threshold
  NotEqual,  // int != threshold
};

struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  std::string from;  // empty with fromAnyState
  std::string to;
  std::vector<AnimatorCondition> conditions;
  /// Waits until the state's normalized time reaches exitTime (1 = one pass of its clip).
  bool hasExitTime = false;
  float exitTime = 1;
  bool fromAnyState = false;
  /// For any-state transitions: may fire while already in the destination state.
  bool canTransitionToSelf = false;
};

class AnimatorController {
 public:
  struct Parameter {
    std::string name;
    ParameterType type;
    float defaultValue = 0;  // bools 0/1, ints as float
  };
  struct State {
    std::string name;
    ClipRef clip;  // may be null: an empty state lasting one second
    float speed = 1;
  };

  void addTrigger(std::string name);
  void addBool(std::string name, bool defaultValue = false);
  void addInt(std::string name, int defaultValue = 0);
  void addFloat(std::string name, float defaultValue = 0);
  /// The first state added is the default state unless setDefaultState says otherwise.
  void addState(std::string name, ClipRef clip = nullptr, float speed = 1);
  void setDefaultState(std::string_view name);
  void addTransition(AnimatorTransition t);
  /// A transition from any state.
  void addAnyStateTransition(AnimatorTransition t);

  const std::vector<Parameter>& parameters() const { return parameters_; }
  const std::vector<State>& states() const { return states_; }
  const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
  int defaultState() const { return defaultState_; }
  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;

 private:
  std::vector<Parameter> parameters_;
  std::vector<State> states_;
  std::vector<AnimatorTransition> transitions_;
  int defaultState_ = 0;
};

using ControllerRef = std::shared_ptr<const AnimatorController>;

class Animator : public Component {
 public:
  void setController(ControllerRef controller);
  const AnimatorController* controller() const { return controller_.get(); }

  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  void setBool(std::string_view name, bool value);
  bool getBool(std::string_view name) const;
  void setInteger(std::string_view name, int value);
  int getInteger(std::string_view name) const;
  void setFloat(std::string_view name, float value);
  float getFloat(std::string_view name) const;
  bool hasParameter(std::string_view name) const;

  /// Jumps to a state at `normalizedTime` (0 = its start).
  void play(std::string_view stateName, float normalizedTime = 0);

  /// Name of the current state; empty without a controller.
  const std::string& currentStateName() const;
  bool isInState(std::string_view name) const { return currentStateName() == name; }
  /// Passes of the current state's clip so far (1.5 = one and a half).
  float normalizedTime() const;
  /// Seconds one pass of the current state lasts.
  float currentStateLength() const;
  /// Playback speed of the whole animator.
  float speed = 1;

  void awake() override;
  void onEnable() override;

  /// Called by the animation system once a frame.
  void advance(float dt);

 private:
  int parameterIndex(std::string_view name, ParameterType type) const;
  void resetToDefaults();
  bool conditionsHold(const AnimatorTransition& t) const;
  void enterState(int state, float normalizedTime);
  void sampleState();

  ControllerRef controller_;
  std::vector<float> values_;  // one per parameter
  int state_ = -1;
  float stateTime_ = 0;  // seconds in the current state
};

}  // namespace engine
