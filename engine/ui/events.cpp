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
/// change anything, so the list is taken first and the target and each handler are looked up
/// again before every call: a target gone or hidden gets nothing more.
template <class Handler, class Send>
void sendTo(const Ref<Object>& target, Send send) {
  Object* o = target.get();
  if (!o) return;
  std::vector<Ref<Component>> handlers;
  for (const auto& c : o->components())
    if (dynamic_cast<Handler*>(c.get())) handlers.push_back(c.get());
  for (const Ref<Component>& r : handlers) {
    Component* c = r.get();
    if (!target || !c || !c->isActiveAndEnabled() || c->markedForDestroy()) continue;
    send(*dynamic_cast<Handler*>(c));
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

void EventSystem::updateHover(int id, const Ref<Object>& hit, const PointerEvent& ev) {
  std::vector<Ref<Object>> chain;
  for (Object* o = hit.get(); o; o = parentOf(*o)) chain.emplace_back(o);
  auto in = [](const std::vector<Ref<Object>>& list, const Ref<Object>& r) {
    return std::find(list.begin(), list.end(), r) != list.end();
  };
  std::vector<Ref<Object>> before = std::move(pointer(id).entered);
  pointer(id).entered = chain;
  for (const Ref<Object>& r : before)
    if (r && !in(chain, r))
      sendTo<PointerExitHandler>(r, [&](PointerExitHandler& h) { h.onPointerExit(ev); });
  for (const Ref<Object>& r : chain)
    if (!in(before, r))
      sendTo<PointerEnterHandler>(r, [&](PointerEnterHandler& h) { h.onPointerEnter(ev); });
  // What the handlers destroyed was never entered.
  std::erase_if(pointer(id).entered, [](const Ref<Object>& r) { return !r; });
}

void EventSystem::release(int id, const Ref<Object>& hit, PointerEvent ev, bool mayClick) {
  Pointer& q = pointer(id);
  const Ref<Object> pressTarget = q.pressTarget, clickTarget = q.clickTarget;
  const Ref<Object> dragTarget = q.dragging ? q.dragTarget : Ref<Object>();
  q.down = false;
  q.dragging = false;
  q.pressTarget.reset();
  q.clickTarget.reset();
  q.dragTarget.reset();
  ev.pressed = pressTarget;
  sendTo<PointerUpHandler>(pressTarget, [&](PointerUpHandler& h) { h.onPointerUp(ev); });
  // The up handler may have destroyed or hidden the hit or the click's target.
  if (mayClick && clickTarget && hit && clickTarget->activeInHierarchy() &&
      handlerObject<PointerClickHandler>(hit.get()) == clickTarget.get())
    sendTo<PointerClickHandler>(clickTarget, [&](PointerClickHandler& h) { h.onPointerClick(ev); });
  sendTo<DragHandler>(dragTarget, [&](DragHandler& h) { h.onEndDrag(ev); });
}

void EventSystem::handle(const Input::Event& e) {
  Pointer& p = pointer(e.finger);
  const int id = p.id;
  const Vec2 delta = p.known ? e.position - p.position : Vec2{};
  p.known = true;
  p.position = e.position;
  Graphic* hitGraphic = hitAt(e.position);
  const Ref<Object> hit(hitGraphic ? &hitGraphic->object() : nullptr);
  p.hit = hit;
  p.overUI = bool(hit);
  PointerEvent ev = eventFor(p, delta);
  // Handlers change the UI: the pointer is looked up again after every call rather than held,
  // and every target is held by Ref and looked up again before its next event.
  updateHover(id, hit, ev);

  switch (e.kind) {
    case Input::EventKind::PointerDown: {
      // A press whose release never came (a lost touch) ends before the new one begins.
      if (pointer(id).down) release(id, hit, ev, false);
      Pointer& q = pointer(id);
      q.down = true;
      q.dragging = false;
      q.pressPosition = e.position;
      Object* downTarget = handlerObject<PointerDownHandler>(hit.get());
      Object* clickTarget = handlerObject<PointerClickHandler>(hit.get());
      q.clickTarget = clickTarget;
      q.pressTarget = downTarget ? downTarget : clickTarget;
      q.dragTarget = handlerObject<DragHandler>(hit.get());
      ev = eventFor(q, delta);
      sendTo<PointerDownHandler>(Ref<Object>(downTarget),
                                 [&](PointerDownHandler& h) { h.onPointerDown(ev); });
      break;
    }
    case Input::EventKind::PointerMove: {
      Pointer& q = pointer(id);
      if (!q.down || !q.dragTarget) break;
      const Ref<Object> dragTarget = q.dragTarget;
      const bool begin = !q.dragging;
      q.dragging = true;
      if (begin) sendTo<DragHandler>(dragTarget, [&](DragHandler& h) { h.onBeginDrag(ev); });
      sendTo<DragHandler>(dragTarget, [&](DragHandler& h) { h.onDrag(ev); });
      break;
    }
    case Input::EventKind::PointerUp: {
      if (!pointer(id).down) break;
      release(id, hit, ev, true);
      // A lifted finger leaves whatever it was over; a mouse keeps hovering. The primary
      // pointer stays known, so isPointerOverUI() still answers for the release's frame.
      if (!e.mouse) updateHover(id, Ref<Object>(), ev);
      if (id != 0) std::erase_if(pointers_, [&](const Pointer& x) { return x.id == id; });
      break;
    }
    default:
      break;
  }
}

}  // namespace engine::ui
