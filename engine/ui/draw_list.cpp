// Walks every root canvas in order and lists its visible graphics (see draw_list.h).
#include "engine/ui/draw_list.h"

#include <algorithm>
#include <optional>

namespace engine::ui {

namespace {

// Passed by value down the tree: what an object adds reaches its descendants and is gone again
// when the walk moves on to its siblings.
struct WalkState {
  GroupState groups;
  bool clipped = false;
  Rect clip;
  int stencilMask = -1;
};

// The order runs round the outline, as the event system's hit test takes consecutive corners as
// edges.
std::array<Vec3, 4> corners(const Mat4& m, const Rect& r) {
  return {m.transformPoint({r.x, r.y, 0}), m.transformPoint({r.x, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y + r.height, 0}),
          m.transformPoint({r.x + r.width, r.y, 0})};
}

// The upright box around the four points, so a rotated rect clips to its bounding box: a 100 x 100
// square turned by 45 degrees gives about 141 x 141.
Rect screenBounds(const std::array<Vec3, 4>& c) {
  Vec2 lo = c[0].xy(), hi = c[0].xy();
  for (const Vec3& p : c) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
  }
  return Rect::fromMinMax(lo, hi);
}

// Goes depth first and adds an object's graphics before its children's, so the item order is the
// draw order.
class Walker {
 public:
  Walker(DrawList& out, bool overlay) : out_(out), overlay_(overlay) {}

  void walk(Object& o, WalkState s, Vec2 parentSize) {
    if (!o.activeSelf()) return;
    // One pass over the components: groups first (they apply to this object's graphics too).
    // Parts are told apart by their kind bits, not a dynamic_cast each.
    Mask* mask = nullptr;
    bool rectMask = false, graphics = false;
    RectTransform* rt = nullptr;
    for (const auto& c : o.components()) {
      Component* comp = c.get();
      const uint16_t kind = comp->kinds();
      // Taken before the enabled test, so a disabled RectTransform still gives the layout.
      if (!rt && (kind & kinds::kRectTransform)) rt = static_cast<RectTransform*>(comp);
      if (!kind || !comp->enabled()) continue;
      graphics = graphics || (kind & kinds::kGraphic);
      if (kind & kinds::kCanvasGroup) {
        auto* g = static_cast<CanvasGroup*>(comp);
        // Drops what the groups above gathered, then applies this group's own values: alpha 0.5
        // under 0.5 gives 0.25, but 0.5 with the flag set.
        if (g->ignoreParentGroups()) s.groups = GroupState{};
        s.groups.alpha *= g->alpha();
        s.groups.interactable = s.groups.interactable && g->interactable();
        s.groups.blocksRaycasts = s.groups.blocksRaycasts && g->blocksRaycasts();
      } else if (kind & kinds::kMask) {
        if (!mask) mask = static_cast<Mask*>(comp);
      } else if (kind & kinds::kRectMask2D) {
        rectMask = true;
      }
    }
    Rect rect = rt ? rt->rectIn(parentSize) : Rect{};
    int maskItem = -1;
    for (size_t i = 0; graphics && i < o.components().size(); ++i) {
      Component* comp = o.components()[i].get();
      if (!(comp->kinds() & kinds::kGraphic) || !comp->enabled()) continue;
      auto* g = static_cast<Graphic*>(comp);
      int index = add(*g, s, rect);
      // The first enabled graphic gives the mask its shape. It is itself listed with the outer
      // stencil, as s.stencilMask changes only after this loop.
      if (mask && maskItem < 0) {
        maskItem = index;
        out_.items[index].maskOnly = !mask->showMaskGraphic();
      }
    }
    // Narrowed after the object's own graphics are listed, so it limits the children only.
    // World-space corners are not screen pixels and give no clip.
    if ((mask || rectMask) && overlay_ && rt) {
      Rect bounds = screenBounds(corners(o.transform().drawnToWorld(), rect));
      s.clip = s.clipped ? Rect::intersect(s.clip, bounds) : bounds;
      s.clipped = true;
    }
    // A mask without an enabled graphic has no shape to offer, so the outer stencil stays in
    // force.
    if (maskItem >= 0) s.stencilMask = maskItem;
    Transform& t = o.transform();
    for (int i = 0; i < t.childCount(); ++i) walk(t.child(i)->object(), s, rect.size());
  }

 private:
  int add(const Graphic& g, const WalkState& s, const Rect& rect) {
    DrawItem item;
    item.graphic = &g;
    item.localToScreen = g.transform().drawnToWorld();
    item.rect = rect;
    item.corners = corners(item.localToScreen, rect);
    item.color = g.color() * g.tint();
    item.color.a *= s.groups.alpha;
    item.clipped = s.clipped;
    item.clip = s.clip;
    item.stencilMask = s.stencilMask;
    item.raycastable = g.raycastTarget() && s.groups.blocksRaycasts;
    item.interactable = s.groups.interactable;
    out_.items.push_back(item);
    // An index stays valid when a later push_back moves the items; a pointer would not.
    return int(out_.items.size()) - 1;
  }

  DrawList& out_;
  bool overlay_;
};

}  // namespace

void buildDrawList(World& world, DrawList& out) {
  out.canvases.clear();
  out.items.clear();
  canvasRegistry(world).forEachActive([&out](Canvas& c) {
    // Nested canvases are reached by the walk from their root; listing them here too would draw
    // them twice.
    if (c.enabled() && c.isRootCanvas())
      out.canvases.push_back({&c, c.renderMode(), c.sortingOrder(), 0, 0});
  });
  // World-space canvases draw with the scene, under every overlay; then by sortingOrder,
  // equal orders in creation order.
  std::stable_sort(out.canvases.begin(), out.canvases.end(),
                   [](const CanvasDraw& a, const CanvasDraw& b) {
                     bool aOverlay = a.renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
                     bool bOverlay = b.renderMode == Canvas::RenderMode::ScreenSpaceOverlay;
                     // When the modes differ, a goes first exactly when b is the overlay.
                     if (aOverlay != bOverlay) return bOverlay;
                     return a.sortingOrder < b.sortingOrder;
                   });
  for (CanvasDraw& cd : out.canvases) {
    cd.firstItem = int(out.items.size());
    Object& root = cd.canvas->object();
    // The walk begins at the canvas itself, so groups on objects above it must be gathered
    // beforehand.
    WalkState start;
    if (Transform* parent = root.transform().parent())
      start.groups = groupStateOf(parent->object());
    RectTransform* parentRect = rectOf(root)->parentRect();
    Vec2 parentSize = parentRect ? parentRect->rect().size() : Vec2{};
    Walker(out, cd.renderMode == Canvas::RenderMode::ScreenSpaceOverlay)
        .walk(root, start, parentSize);
    // Each canvas owns one unbroken run of items, which the event system reads backwards to find
    // the topmost hit.
    cd.itemCount = int(out.items.size()) - cd.firstItem;
  }
}

}  // namespace engine::ui
