// RectTransform: anchors, pivot and size over the object's Transform (see rect_transform.h).
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/events.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

namespace {
Vec2 scale2(Vec2 a, Vec2 b) {
  return {a.x * b.x, a.y * b.y};
}
}  // namespace

// Each axis is clamped on its own, so rects that miss each other never yield a negative size. With
// x spans 0..10 and 20..30, lo is 20 and hi is 10; hi is raised to 20 and the width becomes 0.
Rect Rect::intersect(const Rect& a, const Rect& b) {
  Vec2 lo{std::max(a.x, b.x), std::max(a.y, b.y)};
  Vec2 hi{std::min(a.x + a.width, b.x + b.width), std::min(a.y + a.height, b.y + b.height)};
  if (hi.x < lo.x) hi.x = lo.x;
  if (hi.y < lo.y) hi.y = lo.y;
  return fromMinMax(lo, hi);
}

RectTransform* rectOf(Object& object) {
  if (auto* r = partOf<RectTransform>(object)) return r;
  return object.addComponent<RectTransform>();
}

// Although const, this may add a RectTransform to the parent. With a null result, parentSize() and
// anchorReference() are both zero, so anchoredPosition() equals the local position.
RectTransform* RectTransform::parentRect() const {
  Transform* p = transform().parent();
  if (!p) return nullptr;
  Object& parent = p->object();
  if (auto* r = partOf<RectTransform>(parent)) return r;
  // Inside a template build a canvas or graphic wakes (and adds its rect) only after its
  // children were placed; give it its rect now so they are placed in it, not at its pivot.
  if (partOf<Canvas>(parent) || partOf<Graphic>(parent)) return rectOf(parent);
  return nullptr;
}

Canvas* RectTransform::canvas() const {
  return object().getComponentInParent<Canvas>();
}

Vec2 RectTransform::parentSize() const {
  RectTransform* p = parentRect();
  return p ? p->rect().size() : Vec2{};
}

Rect RectTransform::rectIn(Vec2 parent) const {
  // Anchors are fractions of the parent. Parent width 200, anchors 0.25 to 0.75 and a sizeDelta of
  // 20 give 100 + 20 = 120; with pivot 0.5 the rect then starts at x = -60.
  Vec2 size = scale2(parent, anchorMax_ - anchorMin_) + sizeDelta_;
  return {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
}

// Nothing is cached: parentSize() asks the parent for its own rect(), and so on up the chain, so
// the cost grows with depth.
Rect RectTransform::rect() const {
  return rectIn(parentSize());
}

Vec2 RectTransform::referenceIn(const Rect& parentRect) const {
  // The pivot picks the point between the two anchors. For a parent rect from x = -100 with width
  // 200, anchors 0 and 1 and pivot 0.25 give -100 + 50 = -50.
  Vec2 a = anchorMin_ + scale2(anchorMax_ - anchorMin_, pivot_);
  return parentRect.min() + scale2(parentRect.size(), a);
}

Vec2 RectTransform::anchorReference() const {
  RectTransform* p = parentRect();
  return p ? referenceIn(p->rect()) : Vec2{};
}

Vec2 RectTransform::anchoredPosition() const {
  return transform().localPosition().xy() - anchorReference();
}

// `t`'s rect was `oldRect` and has changed: children keep their anchored positions, so each
// moves by the change of its anchor reference, and their own children follow in turn.
void RectTransform::keepChildrenAnchored(Transform& t, const Rect& oldRect) {
  for (int i = 0; i < t.childCount(); ++i) {
    Transform* c = t.child(i);
    auto* rt = partOf<RectTransform>(c->object());
    if (!rt) continue;
    // The parent already has its new rect here, so rt->rect() would give the new size. The child's
    // old rect has to be rebuilt from oldRect for the recursion below.
    Rect childOld = rt->rectIn(oldRect.size());
    // New reference minus old. If a centre-pivoted parent grows from 200 to 300 wide, a child
    // anchored at its right edge goes from 100 to 150 and moves by 50, while a centred one stays
    // at 0.
    Vec2 moveBy = rt->anchorReference() - rt->referenceIn(oldRect);
    if (!(moveBy == Vec2{})) {
      Vec3 p = c->localPosition();
      c->setLocalPosition({p.x + moveBy.x, p.y + moveBy.y, p.z});
    }
    // Recurse even when the child did not move: a stretched child can keep its reference point and
    // still change size, which shifts its own children.
    keepChildrenAnchored(*c, childOld);
  }
}

// The setters funnel through here. They pass the anchored position as a value worked out
// beforehand, because it is derived from the anchors and pivot that are about to be overwritten.
void RectTransform::changeLayout(Vec2 newAnchorMin, Vec2 newAnchorMax, Vec2 newPivot,
                                 Vec2 newSizeDelta, Vec2 newAnchoredPosition) {
  // Must be read before the fields change; the children's movement is measured against it.
  Rect oldRect = rect();
  anchorMin_ = newAnchorMin;
  anchorMax_ = newAnchorMax;
  pivot_ = newPivot;
  sizeDelta_ = newSizeDelta;
  Vec3 p = transform().localPosition();
  // anchorReference() now uses the new anchors and pivot, so the local position is rebuilt around
  // the new reference point.
  Vec2 local = anchorReference() + newAnchoredPosition;
  if (!(local == p.xy())) transform().setLocalPosition({local.x, local.y, p.z});
  // Children depend on this rect's size and pivot offset, not on where it sits, so a pure move
  // skips the walk and carries them along through the Transform.
  if (!(rect() == oldRect)) keepChildrenAnchored(transform(), oldRect);
}

void RectTransform::setAnchorMin(Vec2 v) {
  changeLayout(v, anchorMax_, pivot_, sizeDelta_, anchoredPosition());
}
void RectTransform::setAnchorMax(Vec2 v) {
  changeLayout(anchorMin_, v, pivot_, sizeDelta_, anchoredPosition());
}
void RectTransform::setAnchors(Vec2 min, Vec2 max) {
  changeLayout(min, max, pivot_, sizeDelta_, anchoredPosition());
}
// The anchored position is kept, so the box itself shifts: with both anchors at one point and
// width 100, going from pivot 0.5 to 0 moves the left edge from -50 to 0 relative to the pivot.
void RectTransform::setPivot(Vec2 v) {
  changeLayout(anchorMin_, anchorMax_, v, sizeDelta_, anchoredPosition());
}
void RectTransform::setSizeDelta(Vec2 v) {
  changeLayout(anchorMin_, anchorMax_, pivot_, v, anchoredPosition());
}
void RectTransform::setAnchoredPosition(Vec2 v) {
  changeLayout(anchorMin_, anchorMax_, pivot_, sizeDelta_, v);
}

Vec2 RectTransform::offsetMin() const {
  return anchoredPosition() - scale2(sizeDelta_, pivot_);
}
Vec2 RectTransform::offsetMax() const {
  return anchoredPosition() + scale2(sizeDelta_, Vec2{1, 1} - pivot_);
}

// Moves the lower-left corner and leaves offsetMax() as it was. With position 10, size 100 and
// pivot 0.5 the offsets are -40 and 60; setting -20 gives change 20, size 80 and position 20, so
// the offsets become -20 and 60.
void RectTransform::setOffsetMin(Vec2 v) {
  Vec2 change = v - offsetMin();
  changeLayout(anchorMin_, anchorMax_, pivot_, sizeDelta_ - change,
               anchoredPosition() + scale2(change, Vec2{1, 1} - pivot_));
}
void RectTransform::setOffsetMax(Vec2 v) {
  Vec2 change = v - offsetMax();
  changeLayout(anchorMin_, anchorMax_, pivot_, sizeDelta_ + change,
               anchoredPosition() + scale2(change, pivot_));
}

void RectTransform::setSizeWithCurrentAnchors(Axis axis, float size) {
  Vec2 parent = parentSize();
  Vec2 delta = sizeDelta_;
  // Subtract the part the anchors already supply: for 300 in a parent 400 wide with anchors 0 and
  // 1, sizeDelta becomes -100.
  if (axis == Axis::Horizontal)
    delta.x = size - parent.x * (anchorMax_.x - anchorMin_.x);
  else
    delta.y = size - parent.y * (anchorMax_.y - anchorMin_.y);
  setSizeDelta(delta);
}

void RectTransform::place(Vec2 anchorAndPivot, Vec2 position, Vec2 size) {
  changeLayout(anchorAndPivot, anchorAndPivot, anchorAndPivot, size, position);
}

void RectTransform::stretch(Vec2 insetMin, Vec2 insetMax) {
  // With anchors at the corners, sizeDelta is the (negative) sum of the insets.
  Vec2 size = Vec2{-insetMin.x - insetMax.x, -insetMin.y - insetMax.y};
  // Insets count inwards on both sides. Insets 10 and 30 with pivot 0.5 give size -40 and position
  // 10 - 20 = -10, hence offsets 10 and -30.
  Vec2 position = insetMin + scale2(size, pivot_);
  changeLayout({0, 0}, {1, 1}, pivot_, size, position);
}

std::array<Vec3, 4> RectTransform::worldCorners() const {
  Rect r = rect();
  const Mat4& m = transform().localToWorld();
  // screenToLocal() relies on this corner order, taking entries 0, 1 and 3 as its origin and axis
  // ends.
  return {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y, 0})};
}

std::optional<std::array<Vec2, 4>> RectTransform::screenCorners() const {
  Canvas* root = rootCanvasOf(object());
  if (!root) return std::nullopt;
  std::array<Vec3, 4> w = worldCorners();
  std::array<Vec2, 4> out;
  if (root->renderMode() == Canvas::RenderMode::ScreenSpaceOverlay) {
    for (int i = 0; i < 4; ++i) out[i] = w[i].xy();
    return out;
  }
  EventSystem* events = object().world().findSystem<EventSystem>();
  if (!events || !events->worldToScreen) return std::nullopt;
  for (int i = 0; i < 4; ++i) {
    std::optional<Vec2> s = events->worldToScreen(w[i]);
    // One corner that cannot be projected voids the whole result.
    if (!s) return std::nullopt;
    out[i] = *s;
  }
  return out;
}

std::optional<Vec2> RectTransform::screenToLocal(Vec2 screen) const {
  std::optional<std::array<Vec2, 4>> c = screenCorners();
  if (!c) return std::nullopt;
  // The rect maps affinely to the screen: solve screen = bl + u * (br - bl) + v * (tl - bl).
  Vec2 origin = (*c)[0], ex = (*c)[3] - (*c)[0], ey = (*c)[1] - (*c)[0];
  float det = ex.x * ey.y - ex.y * ey.x;
  // det is the cross product of the two edges. It is near zero for a rect with no width or height
  // on screen, where the divisions below have no usable answer.
  if (std::fabs(det) < 1e-9f) return std::nullopt;
  Vec2 d = screen - origin;
  float u = (d.x * ey.y - d.y * ey.x) / det;
  float v = (ex.x * d.y - ex.y * d.x) / det;
  Rect r = rect();
  // u and v are not clamped, so a point outside the rect maps to coordinates outside it;
  // containsScreenPoint() depends on that.
  return Vec2{r.x + u * r.width, r.y + v * r.height};
}

bool RectTransform::containsScreenPoint(Vec2 screen) const {
  std::optional<Vec2> local = screenToLocal(screen);
  return local && rect().contains(*local);
}

}  // namespace engine::ui
