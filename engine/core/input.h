// Pointer, touch and key input as the games poll it. Back ends (SDL, the simulator, input
// scripts) queue events; the world applies them at the start of each frame.
//
// Screen points are pixels with the origin at the bottom-left corner, y up.
#pragma once

#include <string>
#include <vector>

#include "engine/math/vec.h"

namespace engine {

enum class Key {
  None,
  Escape,
  Space,
  Return,
  Backspace,
  Left,
  Right,
  Up,
  Down,
  F1,
  F2,
  F3,
  F4,
  A,
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Num0,
  Num1,
  Num2,
  Num3,
  Num4,
  Num5,
  Num6,
  Num7,
  Num8,
  Num9
};
/// "Escape", "Space", "A".."Z" (either case), "0".."9"; Key::None when unknown.
Key keyFromName(const std::string& name);
/// The name keyFromName reads back: "Escape", "Left", "F2", "M", "7"; "" for Key::None.
std::string keyName(Key k);

/// What a key means to a game. Games read actions, never keys, so one table (input.cpp) says
/// which keys play every game: Space, Return and Up tap; Left/A and Right/D steer; M flips the
/// game's own sound switch; Escape is the phone's back key.
enum class Action { Tap, SteerLeft, SteerRight, SoundSwitch, Back };

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };
struct Touch {
  int fingerId = 0;
  Vec2 position;
  Vec2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Polling, as the games use it. Button 0 is the primary pointer (mouse or first finger).
  bool getMouseButtonDown(int button) const;
  bool getMouseButton(int button) const;
  bool getMouseButtonUp(int button) const;
  Vec3 mousePosition() const { return {pointer_.x, pointer_.y, 0}; }
  int touchCount() const { return pointerHidden() ? 0 : int(touches_.size()); }
  Touch getTouch(int i) const { return touches_.at(i); }
  bool getKeyDown(Key k) const;
  bool getKey(Key k) const;
  bool getKeyUp(Key k) const;
  bool anyKeyDown() const;
  /// Any key of the action went down this frame / is held / went up this frame.
  bool actionDown(Action a) const;
  bool action(Action a) const;
  bool actionUp(Action a) const;
  /// -1 while only a steer-left key is held, +1 for steer-right, 0 for none or both.
  float steerAxis() const;

  // Feeding, by back ends. Positions in screen pixels, bottom-left origin.
  enum class EventKind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
  struct Event {
    EventKind kind;
    int finger = 0;  // 0 = primary pointer
    Vec2 position;
    Key key = Key::None;
    bool mouse = false;  // from a mouse (it hovers after a release); else a finger
  };
  void queue(Event e) { queued_.push_back(e); }
  // Fingers unless `mouse` says so: the simulator and input scripts play a phone's screen.
  void pointerDown(Vec2 p, int finger = 0, bool mouse = false) {
    queue({EventKind::PointerDown, finger, p, Key::None, mouse});
  }
  void pointerMove(Vec2 p, int finger = 0, bool mouse = false) {
    queue({EventKind::PointerMove, finger, p, Key::None, mouse});
  }
  void pointerUp(Vec2 p, int finger = 0, bool mouse = false) {
    queue({EventKind::PointerUp, finger, p, Key::None, mouse});
  }
  void keyDown(Key k) { queue({EventKind::KeyDown, 0, {}, k}); }
  void keyUp(Key k) { queue({EventKind::KeyUp, 0, {}, k}); }
  /// The focus went elsewhere: every key held (or pressed and not yet read) gets a key-up, so
  /// nothing goes on steering. A later key-up of a key not held is dropped (the platform may
  /// send its own).
  void releaseKeys();

  /// While captured, the polls above (pointer buttons, touches and keys) read as nothing: a
  /// screen over the game (the host's) has the pointer and the keys, and reads them through
  /// frameEvents() like the UI. The frame in which the capture ends stays hidden too, so the
  /// release or the key that closed the screen does not reach the game either; a key that went
  /// down under the screen stays hidden until it is released.
  void setCaptured(bool captured);
  bool captured() const { return captured_; }
  /// The key went down this frame under the capture: what the capturing screen reads.
  bool capturedKeyDown(Key k) const { return keyDown_[int(k)] && keyHidden_[int(k)]; }

  /// Applies the queued events as this frame's input (called by the world).
  void beginFrame();
  /// The events applied this frame, in order (the UI reads them).
  const std::vector<Event>& frameEvents() const { return frameEvents_; }

 private:
  static constexpr int kKeys = int(Key::Num9) + 1;
  std::vector<Event> queued_, frameEvents_;
  std::vector<Touch> touches_;
  Vec2 pointer_;
  bool pointerHidden() const { return captured_ || releasedThisFrame_; }
  bool keyHidden(Key k) const;
  bool buttonHeld_ = false, buttonDown_ = false, buttonUp_ = false;
  bool captured_ = false, releasedThisFrame_ = false;
  bool keyHeld_[kKeys] = {}, keyDown_[kKeys] = {}, keyUp_[kKeys] = {};
  bool keyHidden_[kKeys] = {};  // went down under a capture, not yet released
};

/// Screen size in pixels (the window's drawable, or the simulator's screen).
struct Screen {
  int width = 540;
  int height = 960;
  float dpi = 160;
};

}  // namespace engine
