// Animators: parameter values, the current state and its time; transitions checked once a
// frame after the state's time advances.
#include "engine/anim/animator.h"

#include "engine/anim/anim_system.h"
#include "engine/core/log.h"

namespace engine {

// --- controller -------------------------------------------------------------------------------

namespace {
// Supplies the word for parameterIndex's log line; "?" is reached only by a value outside the
// enumerators.
const char* typeName(ParameterType t) {
  switch (t) {
    case ParameterType::Trigger:
      return "trigger";
    case ParameterType::Bool:
      return "bool";
    case ParameterType::Int:
      return "int";
    case ParameterType::Float:
      return "float";
  }
  return "?";
}
}  // namespace

void AnimatorController::addTrigger(std::string name) {
  parameters_.push_back({std::move(name), ParameterType::Trigger, 0});
}
void AnimatorController::addBool(std::string name, bool defaultValue) {
  parameters_.push_back({std::move(name), ParameterType::Bool, defaultValue ? 1.0f : 0.0f});
}
// Every parameter type is kept as a float, so whole numbers are exact only up to 16777216 in size.
void AnimatorController::addInt(std::string name, int defaultValue) {
  parameters_.push_back({std::move(name), ParameterType::Int, float(defaultValue)});
}
void AnimatorController::addFloat(std::string name, float defaultValue) {
  parameters_.push_back({std::move(name), ParameterType::Float, defaultValue});
}

// Names must be unique because transitions and play() refer to states by name. States are only
// appended, so indexes handed out earlier stay valid.
void AnimatorController::addState(std::string name, ClipRef clip, float speed) {
  if (findState(name) >= 0) {
    log("AnimatorController: state " + name + " already exists");
    return;
  }
  states_.push_back({std::move(name), std::move(clip), speed});
}

void AnimatorController::setDefaultState(std::string_view name) {
  int i = findState(name);
  if (i < 0) {
    log("AnimatorController: no state " + std::string(name));
    return;
  }
  defaultState_ = i;
}

// States and parameters must be added before the transitions that name them; one unknown name
// rejects the whole transition. This lets advance() use the index of the destination without
// checking it.
void AnimatorController::addTransition(AnimatorTransition t) {
  if (!t.fromAnyState && findState(t.from) < 0) {
    log("AnimatorController: no state " + t.from + " for a transition");
    return;
  }
  if (findState(t.to) < 0) {
    log("AnimatorController: no state " + t.to + " for a transition");
    return;
  }
  // Such a transition would hold at the first check, so its source state would be left at once.
  if (t.conditions.empty() && !t.hasExitTime) {
    log("AnimatorController: transition to " + t.to + " without conditions or exit time");
    return;
  }
  for (const AnimatorCondition& c : t.conditions)
    if (findParameter(c.parameter) < 0) {
      log("AnimatorController: no parameter " + c.parameter + " for a transition");
      return;
    }
  transitions_.push_back(std::move(t));
}

void AnimatorController::addAnyStateTransition(AnimatorTransition t) {
  // Set before addTransition runs, which then skips its check of the emptied from.
  t.fromAnyState = true;
  t.from.clear();
  addTransition(std::move(t));
}

int AnimatorController::findState(std::string_view name) const {
  for (size_t i = 0; i < states_.size(); ++i)
    if (states_[i].name == name) return int(i);
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return int(i);
  return -1;
}

// --- animator ---------------------------------------------------------------------------------

void Animator::setController(ControllerRef controller) {
  controller_ = std::move(controller);
  // values_ and state_ are indexes into the old controller's lists and mean nothing in the new
  // one.
  resetToDefaults();
}

// Fills values_ in the order of the controller's parameters, so one index serves both lists.
// state_ stays -1 without a controller or states, and advance() then does nothing.
void Animator::resetToDefaults() {
  values_.clear();
  state_ = -1;
  stateTime_ = 0;
  if (!controller_) return;
  for (const auto& p : controller_->parameters()) values_.push_back(p.defaultValue);
  if (!controller_->states().empty()) state_ = controller_->defaultState();
}

int Animator::parameterIndex(std::string_view name, ParameterType type) const {
  int i = controller_ ? controller_->findParameter(name) : -1;
  // A name that exists with another type is treated like a missing one. Without a controller i is
  // -1, so the second test never touches the null pointer.
  if (i < 0 || controller_->parameters()[i].type != type) {
    log("Animator on " + object().name() + ": no " + typeName(type) + " parameter " +
        std::string(name));
    return -1;
  }
  return i;
}

// The trigger stays set across frames until a transition that names it fires, resetTrigger clears
// it or the animator is reset.
void Animator::setTrigger(std::string_view name) {
  if (int i = parameterIndex(name, ParameterType::Trigger); i >= 0) values_[i] = 1;
}
void Animator::resetTrigger(std::string_view name) {
  if (int i = parameterIndex(name, ParameterType::Trigger); i >= 0) values_[i] = 0;
}
void Animator::setBool(std::string_view name, bool value) {
  if (int i = parameterIndex(name, ParameterType::Bool); i >= 0) values_[i] = value ? 1 : 0;
}
bool Animator::getBool(std::string_view name) const {
  int i = parameterIndex(name, ParameterType::Bool);
  return i >= 0 && values_[i] != 0;
}
void Animator::setInteger(std::string_view name, int value) {
  if (int i = parameterIndex(name, ParameterType::Int); i >= 0) values_[i] = float(value);
}
int Animator::getInteger(std::string_view name) const {
  int i = parameterIndex(name, ParameterType::Int);
  return i >= 0 ? int(values_[i]) : 0;
}
void Animator::setFloat(std::string_view name, float value) {
  if (int i = parameterIndex(name, ParameterType::Float); i >= 0) values_[i] = value;
}
float Animator::getFloat(std::string_view name) const {
  int i = parameterIndex(name, ParameterType::Float);
  return i >= 0 ? values_[i] : 0;
}
bool Animator::hasParameter(std::string_view name) const {
  return controller_ && controller_->findParameter(name) >= 0;
}

void Animator::play(std::string_view stateName, float normalized) {
  int i = controller_ ? controller_->findState(stateName) : -1;
  if (i < 0) {
    log("Animator on " + object().name() + ": no state " + std::string(stateName));
    return;
  }
  enterState(i, normalized);
}

void Animator::enterState(int state, float normalized) {
  state_ = state;
  stateTime_ = 0;
  // currentStateLength() reads state_, so the new state must be stored before this line.
  stateTime_ = normalized * currentStateLength();
}

const std::string& Animator::currentStateName() const {
  // The function returns a reference, so the empty name has to outlive the call.
  static const std::string kNone;
  if (!controller_ || state_ < 0) return kNone;
  return controller_->states()[state_].name;
}

float Animator::currentStateLength() const {
  if (!controller_ || state_ < 0) return 0;
  const ClipRef& clip = controller_->states()[state_].clip;
  return clip ? clip->length() : 1.0f;
}

// Not clamped or wrapped: 3 s in a 2 s clip gives 1.5. A state that plays past its exit time
// therefore keeps satisfying it.
float Animator::normalizedTime() const {
  float len = currentStateLength();
  if (len <= 0) return state_ < 0 ? 0 : 1;  // a zero-length clip is done as soon as it starts
  return stateTime_ / len;
}

bool Animator::conditionsHold(const AnimatorTransition& t) const {
  // Frame times summed in floats fall a hair short of a whole pass; that close counts.
  if (t.hasExitTime && normalizedTime() < t.exitTime - 1e-4f) return false;
  // All conditions must hold; with an empty list the exit time alone decides.
  for (const AnimatorCondition& c : t.conditions) {
    int i = controller_->findParameter(c.parameter);
    if (i < 0) return false;
    float v = values_[i];
    bool ok = false;
    // Triggers and bools are stored as 0 or 1, so If and IfNot serve both. Equals compares
    // exactly, which suits ints kept as whole floats.
    switch (c.mode) {
      case ConditionMode::If:
        ok = v != 0;
        break;
      case ConditionMode::IfNot:
        ok = v == 0;
        break;
      case ConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case ConditionMode::Less:
        ok = v < c.threshold;
        break;
      case ConditionMode::Equals:
        ok = v == c.threshold;
        break;
      case ConditionMode::NotEqual:
        ok = v != c.threshold;
        break;
    }
    if (!ok) return false;
  }
  return true;
}

void Animator::awake() {
  object().world().system<AnimSystem>().add(this);
}

// Also discards parameter values and a state set while the component was disabled.
void Animator::onEnable() {
  resetToDefaults();
}

void Animator::advance(float dt) {
  if (!controller_ || state_ < 0) return;
  ControllerRef ctl = controller_;  // a clip setter may swap the controller
  // The animator's and the state's speeds multiply: a 0.1 s frame at speeds 2 and 0.5 adds 0.1 s.
  stateTime_ += dt * speed * ctl->states()[state_].speed;
  // The state shows its pose for this time first, so a state left at its exit time still
  // shows its last frame.
  sampleState();
  // A clip setter may have swapped the controller during the sample; state_ and values_ would then
  // no longer match ctl.
  if (!controller_ || controller_ != ctl || state_ < 0) return;

  // Read after sampling, so if a setter called play(), transitions are looked up from the state it
  // chose.
  const std::string& current = ctl->states()[state_].name;
  const AnimatorTransition* chosen = nullptr;
  // Pass 0 looks at any-state transitions, pass 1 at those leaving the current state. An any-state
  // transition thus wins even if it was added last; within a pass the first added wins.
  for (int pass = 0; pass < 2 && !chosen; ++pass)
    for (const AnimatorTransition& t : ctl->transitions()) {
      bool anyState = pass == 0;
      if (t.fromAnyState != anyState) continue;
      if (!anyState && t.from != current) continue;
      // Without this, an any-state transition on a bool that stays true would restart its
      // destination every frame.
      if (anyState && !t.canTransitionToSelf && t.to == current) continue;
      if (conditionsHold(t)) {
        chosen = &t;
        break;
      }
    }
  if (!chosen) return;
  // Only the triggers named by the chosen transition are cleared; others stay set for later
  // frames, and bools and numbers keep their values.
  for (const AnimatorCondition& c : chosen->conditions) {
    int i = ctl->findParameter(c.parameter);
    if (ctl->parameters()[i].type == ParameterType::Trigger) values_[i] = 0;
  }
  // Time beyond the exit is dropped: leaving a 1 s state at 1.03 s starts the next one at 0. At
  // most one transition is taken per call, so a chain of states needs a frame for each step.
  enterState(ctl->findState(chosen->to), 0);
  sampleState();
}

// Callers must make sure there is a controller and state_ is not negative. The local ClipRef keeps
// the clip alive if a setter replaces the controller midway. A state without a clip leaves the
// object as it is.
void Animator::sampleState() {
  ClipRef clip = controller_->states()[state_].clip;
  if (clip) clip->sample(object(), clip->wrapTime(stateTime_));
}

}  // namespace engine
