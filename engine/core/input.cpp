// Input: the queued events become the frame's state; the table of keys behind each action.
#include "engine/core/input.h"

#include <algorithm>
#include <cctype>

namespace engine {

// Case does not matter, and an unknown name gives Key::None. The ranges need F1 to F4, A to Z and
// the digits to be consecutive in Key: "f3" becomes F1 + 2.
Key keyFromName(const std::string& name) {
  std::string n;
  // The cast matters because tolower is undefined for negative char values.
  for (char c : name) n += char(std::tolower(static_cast<unsigned char>(c)));
  if (n == "escape" || n == "back") return Key::Escape;
  if (n == "space") return Key::Space;
  if (n == "return" || n == "enter") return Key::Return;
  if (n == "backspace") return Key::Backspace;
  if (n == "left") return Key::Left;
  if (n == "right") return Key::Right;
  if (n == "up") return Key::Up;
  if (n == "down") return Key::Down;
  if (n.size() == 2 && n[0] == 'f' && n[1] >= '1' && n[1] <= '4')
    return Key(int(Key::F1) + n[1] - '1');
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return Key(int(Key::A) + n[0] - 'a');
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return Key(int(Key::Num0) + n[0] - '0');
  return Key::None;
}

// Gives names that keyFromName() reads back to the same key; its aliases "back" and "enter" return
// as Escape and Return.
std::string keyName(Key k) {
  switch (k) {
    case Key::None:
      return "";
    case Key::Escape:
      return "Escape";
    case Key::Space:
      return "Space";
    case Key::Return:
      return "Return";
    case Key::Backspace:
      return "Backspace";
    case Key::Left:
      return "Left";
    case Key::Right:
      return "Right";
    case Key::Up:
      return "Up";
    case Key::Down:
      return "Down";
    default:
      break;
  }
  if (k >= Key::F1 && k <= Key::F4) return "F" + std::to_string(int(k) - int(Key::F1) + 1);
  if (k >= Key::A && k <= Key::Z) return std::string(1, char('A' + int(k) - int(Key::A)));
  // Whatever is left is taken for a digit, so a key outside the ranges above needs its own case.
  return std::string(1, char('0' + int(k) - int(Key::Num0)));
}

namespace {
struct KeyAction {
  Key key;
  Action action;
};
// The one key table of every game.
constexpr KeyAction kKeyActions[] = {
    {Key::Space, Action::Tap},      {Key::Return, Action::Tap},    {Key::Up, Action::Tap},
    {Key::Left, Action::SteerLeft}, {Key::A, Action::SteerLeft},   {Key::Right, Action::SteerRight},
    {Key::D, Action::SteerRight},   {Key::M, Action::SoundSwitch}, {Key::Escape, Action::Back},
};

template <class Pred>
bool anyKeyOf(Action a, Pred pred) {
  for (const KeyAction& ka : kKeyActions)
    if (ka.action == a && pred(ka.key)) return true;
  return false;
}
}  // namespace

// Judged key by key: with Up held, pressing Space makes Tap go down again, and letting go of one
// reports up while the other is still held.
bool Input::actionDown(Action a) const {
  return anyKeyOf(a, [this](Key k) { return getKeyDown(k); });
}
bool Input::action(Action a) const {
  return anyKeyOf(a, [this](Key k) { return getKey(k); });
}
bool Input::actionUp(Action a) const {
  return anyKeyOf(a, [this](Key k) { return getKeyUp(k); });
}
// Both directions held together cancel out to 0.
float Input::steerAxis() const {
  return (action(Action::SteerRight) ? 1.0f : 0.0f) - (action(Action::SteerLeft) ? 1.0f : 0.0f);
}

bool Input::getMouseButtonDown(int b) const {
  return b == 0 && buttonDown_ && !pointerHidden();
}
// A press and release within one frame leave buttonHeld_ false, so buttonDown_ is included and the
// click still reads as held for that frame. getKey() does the same for keys.
bool Input::getMouseButton(int b) const {
  return b == 0 && (buttonHeld_ || buttonDown_) && !pointerHidden();
}
bool Input::getMouseButtonUp(int b) const {
  return b == 0 && buttonUp_ && !pointerHidden();
}
void Input::setCaptured(bool captured) {
  // Marks the frame in which capture ends; beginFrame() clears the mark.
  if (captured_ && !captured) releasedThisFrame_ = true;
  captured_ = captured;
}
bool Input::keyHidden(Key k) const {
  return pointerHidden() || keyHidden_[int(k)];
}
bool Input::getKeyDown(Key k) const {
  return keyDown_[int(k)] && !keyHidden(k);
}
bool Input::getKey(Key k) const {
  return (keyHeld_[int(k)] || keyDown_[int(k)]) && !keyHidden(k);
}
bool Input::getKeyUp(Key k) const {
  return keyUp_[int(k)] && !keyHidden(k);
}
bool Input::anyKeyDown() const {
  if (pointerHidden()) return false;
  for (int k = 0; k < kKeys; ++k)
    if (keyDown_[k] && !keyHidden_[k]) return true;
  return buttonDown_;
}

// Plays the queued key events over the held state first, to release exactly the keys that would be
// down after them. A key whose release is already queued gets no second one, and a press still
// waiting in the queue is released as well.
void Input::releaseKeys() {
  bool held[kKeys];
  std::copy(std::begin(keyHeld_), std::end(keyHeld_), held);
  for (const Event& e : queued_)
    if (e.kind == EventKind::KeyDown || e.kind == EventKind::KeyUp)
      held[int(e.key)] = e.kind == EventKind::KeyDown;
  for (int k = 0; k < kKeys; ++k)
    if (held[k]) keyUp(Key(k));
}

// Turns the events queued since the last call into this frame's state. The one-frame flags are
// cleared first, while held keys and live touches carry over. Hidden keys have to be handled
// before keyUp_ is cleared, since last frame's releases decide which ones show again.
void Input::beginFrame() {
  buttonDown_ = buttonUp_ = false;
  releasedThisFrame_ = false;
  // A key released last frame is no longer hidden.
  for (int k = 0; k < kKeys; ++k)
    if (keyUp_[k]) keyHidden_[k] = false;
  std::fill(std::begin(keyDown_), std::end(keyDown_), false);
  std::fill(std::begin(keyUp_), std::end(keyUp_), false);
  // Touches that ended last frame go; the rest stand still until moved.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // The swap hands over the queue and reuses the old buffer; the clear then drops the previous
  // frame's events that came back with it.
  frameEvents_.swap(queued_);
  queued_.clear();
  for (const Event& e : frameEvents_) {
    // Looked up anew for each event, because an earlier one in the batch may have added a touch
    // and moved the vector's storage.
    auto touch = std::find_if(touches_.begin(), touches_.end(),
                              [&](const Touch& t) { return t.fingerId == e.finger; });
    switch (e.kind) {
      case EventKind::PointerDown:
        // Finger 0 also acts as the mouse button and pointer; other fingers appear only as
        // touches.
        if (e.finger == 0) {
          buttonDown_ = true;
          buttonHeld_ = true;
          pointer_ = e.position;
        }
        if (touch == touches_.end())
          touches_.push_back({e.finger, e.position, {}, TouchPhase::Began});
        break;
      case EventKind::PointerMove:
        if (e.finger == 0) pointer_ = e.position;
        if (touch != touches_.end()) {
          // Several moves in one frame add up: from 10 to 14 to 20 gives a delta of 4 + 6 = 10.
          touch->deltaPosition += e.position - touch->position;
          touch->position = e.position;
          // Began outlasts a move in the same frame, so game code does not miss the start of the
          // touch.
          if (touch->phase != TouchPhase::Began) touch->phase = TouchPhase::Moved;
        }
        break;
      case EventKind::PointerUp:
        if (e.finger == 0) {
          buttonUp_ = true;
          buttonHeld_ = false;
          pointer_ = e.position;
        }
        if (touch != touches_.end()) {
          touch->position = e.position;
          touch->phase = TouchPhase::Ended;
        }
        break;
      case EventKind::KeyDown:
        keyDown_[int(e.key)] = true;
        keyHeld_[int(e.key)] = true;
        // A key pressed during capture stays hidden until the frame after its release, so neither
        // the rest of the press nor its release shows once capture ends.
        if (captured_) keyHidden_[int(e.key)] = true;
        break;
      case EventKind::KeyUp:
        if (!keyHeld_[int(e.key)]) break;  // already released
        keyUp_[int(e.key)] = true;
        keyHeld_[int(e.key)] = false;
        break;
    }
  }
}

}  // namespace engine
