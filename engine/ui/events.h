// Pointer events for UI objects, and the per-world event system that sends them.
//
// Each frame, right after input is read (System::earlyUpdate), the event system takes
// World::input().frameEvents() in order and, for every pointer (finger), raycasts the UI: the
// hit is the topmost Graphic with raycastTarget under the point, across root canvases by
// sortingOrder, then in reverse draw (hierarchy) order, skipping inactive or disabled objects,
// points outside masks, and subtrees whose CanvasGroups do not block raycasts. The targets are
// listed once per frame, at its first pointer event; a target that an earlier event's handler
// hid or destroyed is skipped. Handlers may free anything, their own object and canvas included:
// every target is held by handle and looked up again after each handler, and one that is gone
// or hidden gets no further event.
//
// A component receives an event by implementing the matching interface below; an event goes
// to the nearest object from the hit upwards that has a handler for it (so a button's label
// passes taps to the button). Enter and exit go to every object of the hit's chain that the
// pointer entered or left; a lifted finger leaves them all (a mouse keeps hovering). A click
// is sent on release over the object that took the press.
// A CanvasGroup with interactable false leaves the events flowing; the controls under it
// (Selectable) stop reacting, as with their own interactable flag.
//
// The UI never swallows input: Input::getMouseButtonDown and the touches still report every
// tap. Games that must ignore taps on buttons ask ui::isPointerOverUI().
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "engine/core/world.h"
#include "engine/math/vec.h"
#include "engine/ui/draw_list.h"

namespace engine::ui {

class Graphic;

struct PointerEvent {
  int pointerId = 0;    // finger; 0 = the primary pointer (mouse or first touch)
  Vec2 position;        // screen pixels, bottom-left origin
  Vec2 delta;           // since the previous event of this pointer
  Vec2 pressPosition;   // where the current press began
  Ref<Object> hit;      // object of the topmost graphic under the pointer, if any
  Ref<Object> pressed;  // object that took the current press, if any
};

class PointerEnterHandler {
 public:
  virtual ~PointerEnterHandler() = default;
  virtual void onPointerEnter(const PointerEvent& e) = 0;
};
class PointerExitHandler {
 public:
  virtual ~PointerExitHandler() = default;
  virtual void onPointerExit(const PointerEvent& e) = 0;
};
class PointerDownHandler {
 public:
  virtual ~PointerDownHandler() = default;
  virtual void onPointerDown(const PointerEvent& e) = 0;
};
/// Sent to the object that took the press, wherever the pointer is released.
class PointerUpHandler {
 public:
  virtual ~PointerUpHandler() = default;
  virtual void onPointerUp(const PointerEvent& e) = 0;
};
class PointerClickHandler {
 public:
  virtual ~PointerClickHandler() = default;
  virtual void onPointerClick(const PointerEvent& e) = 0;
};
/// Moves of a held pointer, sent to the object that took the press (no threshold).
class DragHandler {
 public:
  virtual ~DragHandler() = default;
  virtual void onBeginDrag(const PointerEvent&) {}
  virtual void onDrag(const PointerEvent& e) = 0;
  virtual void onEndDrag(const PointerEvent&) {}
};

class EventSystem : public System {
 public:
  void earlyUpdate() override;
  void beforeDraw() override;

  /// The topmost raycast-target graphic at a screen point as the UI stands now, or null
  /// (valid this frame only). The frame's pointer events share one hit list instead.
  Graphic* raycast(Vec2 screen);
  /// True when the pointer's last known position is over a UI graphic that blocks raycasts.
  bool isPointerOver(int pointerId = 0) const;
  /// The object under the pointer at its last event, or null.
  Object* hovered(int pointerId = 0) const;
  /// The object holding the pointer's current press, or null.
  Object* pressed(int pointerId = 0) const;

  EventSystem();

  /// Maps a world point to screen pixels (empty when behind the camera); world-space canvases
  /// take pointer events through it. Defaults to the main camera, headless runs included.
  std::function<std::optional<Vec2>(Vec3)> worldToScreen;

 private:
  struct Pointer {
    int id = 0;
    Vec2 position;
    Vec2 pressPosition;
    bool known = false;  // has had an event (position is real)
    bool down = false;
    bool dragging = false;
    bool overUI = false;
    Ref<Object> hit;
    std::vector<Ref<Object>> entered;  // objects that received enter and not yet exit
    Ref<Object> pressTarget;           // receives up (and drags)
    Ref<Object> clickTarget;           // receives the click if released over it
    Ref<Object> dragTarget;
  };
  Pointer& pointer(int id);
  const Pointer* findPointer(int id) const;
  void handle(const Input::Event& e);
  void updateHover(int id, const Ref<Object>& hit, const PointerEvent& ev);
  PointerEvent eventFor(const Pointer& p, Vec2 delta) const;
  void release(int id, const Ref<Object>& hit, PointerEvent ev, bool mayClick);
  // The raycast targets in screen pixels, topmost first.
  struct Hit {
    Ref<Graphic> graphic;
    std::array<Vec2, 4> quad;
    bool clipped = false;
    Rect clip;
  };
  void buildHitList();
  Graphic* hitAt(Vec2 screen) const;
  std::vector<Pointer> pointers_;
  std::vector<Hit> hits_;
  DrawList scratch_;  // reused so taps allocate nothing once they have grown
};

/// The event system of the current world (engine::world()).
EventSystem& eventSystem();
/// True when the pointer (0 = primary) is over a UI graphic that blocks raycasts; games use it
/// to ignore taps meant for buttons.
bool isPointerOverUI(int pointerId = 0);
/// The screen point (pixels, bottom-left origin) at the centre of an active UI object's rect;
/// empty when it has no rect, is inactive or is not on a canvas that maps to the screen.
std::optional<Vec2> screenCentre(const Object& object);

}  // namespace engine::ui
