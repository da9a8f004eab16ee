// The event system: raycasts each pointer event into the UI and sends the handlers' events.
#include "engine/ui/events.h"

#include <algorithm>

#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

EventSystem::EventSystem() {
  worldToScreen = [](Vec3 p) -> std::optional<Vec2> {
    Camera* c = Camera::main(world());
    if (!c) return std::nullopt;
    Vec3 s = c->worldToScreenPoint(p);
    if (s.z <= 0) return std::nullopt;
    return Vec2{s.x, s.y};
  };
}

namespace {

Object* parentOf(Object& o) {
  Transform* p = o.transform().parent();
  return p ? &p->object() : nullptr;
}

template <class Handler>
bool hasHandler(const Object& o) {
  for (const auto& c : o.components())
    if (dynamic_cast<Handler*>(c.get()) && c->isActiveAndEnabled()) return true;
  return false;
}

/// The nearest object from `from` upwards with an active handler of this kind.
template <class Handler>
Object* handlerObject(Object* from) {
  for (Object* o = from; o; o = parentOf(*o))
    if (hasHandler<Handler>(*o)) return o;
  return nullptr;
}

/// Calls `send` on every active handler of this kind on the object. Handlers may destroy or
/// change anything, so the list is taken first and each one re-checked before its call.
template <class Handler, class Send>
void sendTo(Object* target, Send send) {
  if (!target) return;
  std::vector<Ref<Component>> handlers;
  for (const auto& c : target->components())
    if (dynamic_cast<Handler*>(c.get())) handlers.push_back(c.get());
  for (const Ref<Component>& r : handlers) {
    Component* c = r.get();
    if (c && c->isActiveAndEnabled() && !c->markedForDestroy()) send(*dynamic_cast<Handler*>(c));
  }
}

// Inside a convex quad given in either winding (a flipped rect has the other one).
bool insideQuad(const std::array<Vec2, 4>& q, Vec2 p) {
  bool anyPositive = false, anyNegative = false;
  float area = 0;
  for (int i = 0; i < 4; ++i) {
    Vec2 a = q[i], b = q[(i + 1) % 4];
    float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    anyPositive = anyPositive || cross > 0;
    anyNegative = anyNegative || cross < 0;
    area += a.x * b.y - b.x * a.y;
  }
  return std::abs(area) > 1e-6f && !(anyPositive && anyNegative);
}

}  // namespace

EventSystem& eventSystem() {
  return world().system<EventSystem>();
}

bool isPointerOverUI(int pointerId) {
  EventSystem* events = world().findSystem<EventSystem>();
  return events && events->isPointerOver(pointerId);
}

std::optional<Vec2> screenCentre(const Object& object) {
  if (!object.activeInHierarchy()) return std::nullopt;
  auto* rt = partOf<RectTransform>(object);
  if (!rt) return std::nullopt;
  std::optional<std::array<Vec2, 4>> c = rt->screenCorners();
  if (!c) return std::nullopt;
  return ((*c)[0] + (*c)[2]) * 0.5f;
}

void EventSystem::earlyUpdate() {
  World& w = world();
  canvasRegistry(w).forEachActive([](Canvas& c) { c.refresh(); });
  bool listed = false;
  for (const Input::Event& e : w.input().frameEvents())
    if (e.kind == Input::EventKind::PointerDown || e.kind == Input::EventKind::PointerMove ||
        e.kind == Input::EventKind::PointerUp) {
      // One hit list for the frame's pointer events, built at the first of them.
      if (!listed) buildHitList();
      listed = true;
      handle(e);
    }
}

void EventSystem::beforeDraw() {
  // Canvases made during the frame steps fit the screen before they are first drawn.
  canvasRegistry(world()).forEachActive([](Canvas& c) { c.refresh(); });
}

void EventSystem::buildHitList() {
  hits_.clear();
  buildDrawList(world(), scratch_);
  const DrawList& list = scratch_;
  // Topmost first: canvases from the last drawn, and within each from the last item.
  for (auto canvas = list.canvases.rbegin(); canvas != list.canvases.rend(); ++canvas) {
    bool overlay = canvas->renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
    if (!overlay && !worldToScreen) continue;
    for (int i = canvas->firstItem + canvas->itemCount - 1; i >= canvas->firstItem; --i) {
      const DrawItem& item = list.items[i];
      if (!item.raycastable) continue;
      Hit hit;
      bool mapped = true;
      for (int k = 0; k < 4 && mapped; ++k) {
        if (overlay) {
          hit.quad[k] = item.corners[k].xy();
        } else if (std::optional<Vec2> s = worldToScreen(item.corners[k])) {
          hit.quad[k] = *s;
        } else {
          mapped = false;
        }
      }
      if (!mapped) continue;
      hit.graphic = const_cast<Graphic*>(item.graphic);
      hit.clipped = item.clipped;
      hit.clip = item.clip;
      hits_.push_back(hit);
    }
  }
}

Graphic* EventSystem::hitAt(Vec2 screen) const {
  for (const Hit& hit : hits_) {
    if (hit.clipped && !hit.clip.contains(screen)) continue;
    if (!insideQuad(hit.quad, screen)) continue;
    // A handler of an earlier event this frame may have hidden or destroyed it.
    Graphic* g = hit.graphic.get();
    if (g && g->isActiveAndEnabled()) return g;
  }
  return nullptr;
}

Graphic* EventSystem::raycast(Vec2 screen) {
  buildHitList();
  return hitAt(screen);
}

EventSystem::Pointer& EventSystem::pointer(int id) {
  for (Pointer& p : pointers_)
    if (p.id == id) return p;
  pointers_.push_back({});
  pointers_.back().id = id;
  return pointers_.back();
}

const EventSystem::Pointer* EventSystem::findPointer(int id) const {
  for (const Pointer& p : pointers_)
    if (p.id == id) return &p;
  return nullptr;
}

bool EventSystem::isPointerOver(int pointerId) const {
  const Pointer* p = findPointer(pointerId);
  return p && p->overUI && p->hit;
}

Object* EventSystem::hovered(int pointerId) const {
  const Pointer* p = findPointer(pointerId);
  return p ? p->hit.get() : nullptr;
}

Object* EventSystem::pressed(int pointerId) const {
  const Pointer* p = findPointer(pointerId);
  return p && p->down ? p->pressTarget.get() : nullptr;
}

PointerEvent EventSystem::eventFor(const Pointer& p, Vec2 delta) const {
  PointerEvent ev;
  ev.pointerId = p.id;
  ev.position = p.position;
  ev.delta = delta;
  ev.pressPosition = p.pressPosition;
  ev.hit = p.hit;
  ev.pressed = p.pressTarget;
  return ev;
}

void EventSystem::updateHover(Pointer& p, Object* hitObject, const PointerEvent& ev) {
  std::vector<Object*> chain;
  for (Object* o = hitObject; o; o = parentOf(*o)) chain.push_back(o);
  auto inChain = [&](Object* o) { return std::find(chain.begin(), chain.end(), o) != chain.end(); };
  std::vector<Ref<Object>> before = std::move(p.entered);
  p.entered.clear();
  for (const Ref<Object>& r : before)
    if (Object* o = r.get(); o && !inChain(o))
      sendTo<PointerExitHandler>(o, [&](PointerExitHandler& h) { h.onPointerExit(ev); });
  for (Object* o : chain) p.entered.push_back(o);
  for (Object* o : chain) {
    bool wasIn = std::any_of(before.begin(), before.end(),
                             [&](const Ref<Object>& r) { return r.get() == o; });
    if (!wasIn)
      sendTo<PointerEnterHandler>(o, [&](PointerEnterHandler& h) { h.onPointerEnter(ev); });
  }
}

void EventSystem::release(Pointer& q, Object* hitObject, PointerEvent ev, bool mayClick) {
  Object* pressTarget = q.pressTarget.get();
  Object* clickTarget = q.clickTarget.get();
  Object* dragTarget = q.dragging ? q.dragTarget.get() : nullptr;
  q.down = false;
  q.dragging = false;
  q.pressTarget.reset();
  q.clickTarget.reset();
  q.dragTarget.reset();
  ev.pressed = pressTarget;
  sendTo<PointerUpHandler>(pressTarget, [&](PointerUpHandler& h) { h.onPointerUp(ev); });
  if (mayClick && clickTarget && handlerObject<PointerClickHandler>(hitObject) == clickTarget)
    sendTo<PointerClickHandler>(clickTarget, [&](PointerClickHandler& h) { h.onPointerClick(ev); });
  if (dragTarget) sendTo<DragHandler>(dragTarget, [&](DragHandler& h) { h.onEndDrag(ev); });
}

void EventSystem::handle(const Input::Event& e) {
  Pointer& p = pointer(e.finger);
  int id = p.id;
  Vec2 delta = p.known ? e.position - p.position : Vec2{};
  p.known = true;
  p.position = e.position;
  Graphic* hitGraphic = hitAt(e.position);
  Object* hitObject = hitGraphic ? &hitGraphic->object() : nullptr;
  pointer(id).hit = hitObject;
  pointer(id).overUI = hitObject != nullptr;
  PointerEvent ev = eventFor(pointer(id), delta);
  // Handlers may add pointers (no) or change the UI (yes); look the pointer up again after
  // every call rather than holding the reference.
  updateHover(pointer(id), hitObject, ev);

  switch (e.kind) {
    case Input::EventKind::PointerDown: {
      // A press whose release never came (a lost touch) ends before the new one begins.
      if (pointer(id).down) release(pointer(id), hitObject, ev, false);
      Pointer& q = pointer(id);
      q.down = true;
      q.dragging = false;
      q.pressPosition = e.position;
      Object* downTarget = handlerObject<PointerDownHandler>(hitObject);
      Object* clickTarget = handlerObject<PointerClickHandler>(hitObject);
      q.clickTarget = clickTarget;
      q.pressTarget = downTarget ? downTarget : clickTarget;
      q.dragTarget = handlerObject<DragHandler>(hitObject);
      ev = eventFor(q, delta);
      sendTo<PointerDownHandler>(downTarget, [&](PointerDownHandler& h) { h.onPointerDown(ev); });
      break;
    }
    case Input::EventKind::PointerMove: {
      Pointer& q = pointer(id);
      if (!q.down) break;
      Object* dragTarget = q.dragTarget.get();
      if (!dragTarget) break;
      bool begin = !q.dragging;
      q.dragging = true;
      if (begin) sendTo<DragHandler>(dragTarget, [&](DragHandler& h) { h.onBeginDrag(ev); });
      sendTo<DragHandler>(dragTarget, [&](DragHandler& h) { h.onDrag(ev); });
      break;
    }
    case Input::EventKind::PointerUp: {
      if (!pointer(id).down) break;
      release(pointer(id), hitObject, ev, true);
      // A lifted finger leaves whatever it was over; a mouse keeps hovering. The primary
      // pointer stays known, so isPointerOverUI() still answers for the release's frame.
      if (!e.mouse) updateHover(pointer(id), nullptr, ev);
      if (id != 0) std::erase_if(pointers_, [&](const Pointer& x) { return x.id == id; });
      break;
    }
    default:
      break;
  }
}

}  // namespace engine::ui
