// Transforms (poses, parents, children), components (routines, exposed methods, delayed
// calls) and objects (activation, the destroy mark).
#include "engine/core/object.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/internal/world_internal.h"

namespace engine {

// Keeps the object tree and the state derived from it. Local poses are what is stored. World
// matrices are rebuilt on demand after a change has marked the subtree dirty, while the active and
// destroy flags are pushed down the tree at once. Linking goes through setParent, which updates
// both ends of the link before the flags are refreshed and the world is told. Components keep
// their named methods and texts themselves, but hand routines, delayed calls and enabling to the
// world, so they work only once attach has given them an object.
Object* Collision::otherObject() const {
  return other.get();
}

// --- Transform ---------------------------------------------------------------------------------

void Transform::markDirty() {
  // No early exit when already dirty: version_ has to move on each change, even if nobody read the
  // matrix in between.
  dirty_ = true;
  ++version_;
  for (Object* c : children_) c->transform_.markDirty();
}

void Transform::setLocalPosition(Vec3 p) {
  if (p == localPosition_) return;
  localPosition_ = p;
  markDirty();
}
void Transform::setLocalRotation(Quat q) {
  // Normalized before the comparison, so a scaled multiple of the current rotation can match it
  // and leave the subtree clean.
  q = q.normalized();
  if (q == localRotation_) return;
  localRotation_ = q;
  markDirty();
}
void Transform::setLocalScale(Vec3 s) {
  if (s == localScale_) return;
  localScale_ = s;
  markDirty();
}

const Mat4& Transform::localToWorld() const {
  // The parent call climbs until it meets a clean matrix and cleans the ancestors on its way, so a
  // clean transform has clean ancestors. With no rotation and unit scale, a parent at x = 10 and a
  // local x of 2 give 12.
  if (dirty_) {
    Mat4 local = Mat4::trs(localPosition_, localRotation_, localScale_);
    world_ = parent_ ? parent_->transform_.localToWorld() * local : local;
    dirty_ = false;
  }
  return world_;
}

Vec3 Transform::position() const {
  const Mat4& m = localToWorld();
  return {m.m[12], m.m[13], m.m[14]};
}

// Takes the point into the parent's space: under an unrotated parent at x = 10 with scale 2, world
// x = 14 is stored as local x = 2.
void Transform::setPosition(Vec3 p) {
  setLocalPosition(parent_ ? parent_->transform_.inverseTransformPoint(p) : p);
}

// Composed from the quaternions up the chain rather than read from the matrix, so scale cannot
// distort it. It is not cached, so the cost grows with depth.
Quat Transform::rotation() const {
  return parent_ ? (parent_->transform_.rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::setRotation(Quat q) {
  setLocalRotation(parent_ ? parent_->transform_.rotation().inverse() * q : q);
}

// Multiplies the scales axis by axis and ignores rotation: a child turned 90 degrees about z under
// a parent scaled (2, 1, 1) reports x = 2, though its x axis lies along the parent's unscaled y.
Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Object* p = parent_; p; p = p->transform_.parent_)
    s = Vec3::scale(s, p->transform_.localScale_);
  return s;
}

void Transform::translate(Vec3 d, Space space) {
  // Only the direction is turned; the length stays in world units. Under a parent of scale 2,
  // moving by 1 changes the local position by 0.5.
  if (space == Space::Self) d = rotation() * d;
  setPosition(position() + d);
}

void Transform::rotate(Vec3 eulerDeg, Space space) {
  Quat r = Quat::euler(eulerDeg);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    setLocalRotation(localRotation_ * r);
  else
    setRotation(r * rotation());
}

void Transform::lookAt(Vec3 p, Vec3 up) {
  setRotation(Quat::lookRotation(p - position(), up));
}

Transform* Transform::parent() const {
  return parent_ ? &parent_->transform_ : nullptr;
}

Transform* Transform::child(int i) const {
  if (i < 0 || i >= int(children_.size())) return nullptr;
  return &children_[i]->transform_;
}

void Transform::setParent(Transform* newParent, bool keepWorldPose) {
  Object* np = newParent ? newParent->object_ : nullptr;
  if (np == parent_) return;
  // The walk starts at the new parent itself, so it also catches parenting to oneself. A cycle
  // would make the recursive walks over children endless.
  for (Object* a = np; a; a = a->transform_.parent_)
    if (a == object_) {
      log("Cannot make an object a child of itself or of its own child: " + object_->name());
      return;
    }
  // The world pose and active state depend on parent_, so they are read before the links change.
  Vec3 wp = position();
  Quat wr = rotation();
  Vec3 ws = lossyScale();
  bool wasActive = object_->activeInHierarchy();
  if (parent_) std::erase(parent_->transform_.children_, object_);
  parent_ = np;
  if (np) np->transform_.children_.push_back(object_);
  if (keepWorldPose) {
    // A world scale of 6 under a parent of 2 becomes 3 locally. An axis where the parent's scale
    // is 0 keeps the world value, as there is nothing to divide by.
    Vec3 ps = np ? np->transform_.lossyScale() : Vec3::one();
    localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                   ps.z != 0 ? ws.z / ps.z : ws.z};
    localRotation_ = np ? (np->transform_.rotation().inverse() * wr).normalized() : wr;
    localPosition_ = np ? np->transform_.inverseTransformPoint(wp) : wp;
  }
  // Needed even when the local pose is kept, since the new parent changes the world pose. The
  // fields above are written directly, so this one call covers all three.
  markDirty();
  object_->refreshHierarchyActive();
  object_->refreshDestroyMark();
  detail::WorldInternal::hierarchyChanged(object_->world());
  bool nowActive = object_->activeInHierarchy();
  // Only a change of the effective state is reported: an object switched off itself stays inactive
  // under either parent.
  if (wasActive != nowActive)
    detail::WorldInternal::activationChanged(object_->world(), *object_, nowActive);
}

// An empty path gives this transform, and a trailing slash is ignored. The first child with a
// matching name is taken without backtracking: if two are named "A" and only the second holds "B",
// "A/B" gives nullptr.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Object* c : cur->children_)
      if (c->name() == part) {
        next = &c->transform_;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  auto& sib = parent_->transform_.children_;
  return int(std::find(sib.begin(), sib.end(), object_) - sib.begin());
}

// The index counts positions after the object is taken out: moving A to 1 in A, B, C gives B, A,
// C. Values out of range are clamped to the ends.
void Transform::setSiblingIndex(int i) {
  if (!parent_) return;
  auto& sib = parent_->transform_.children_;
  std::erase(sib, object_);
  i = std::clamp(i, 0, int(sib.size()));
  sib.insert(sib.begin() + i, object_);
  // Order does not affect the pose, so the cached matrix stays valid and only this object's
  // version moves.
  ++version_;
}

void Transform::setAsLastSibling() {
  // The size is one past the last place once the object is removed, and the clamp brings it back:
  // with three children, 3 becomes 2.
  if (parent_) setSiblingIndex(int(parent_->transform_.children_.size()));
}

// Counts a transform as a child of itself; a null argument gives false.
bool Transform::isChildOf(const Transform* other) const {
  for (const Object* o = object_; o; o = o->transform_.parent_)
    if (&o->transform_ == other) return true;
  return false;
}

Transform* Transform::root() {
  Object* o = object_;
  while (o->transform_.parent_) o = o->transform_.parent_;
  return &o->transform_;
}

void Transform::detachChildren() {
  // setParent erases from children_, so the loop runs over a copy.
  auto copy = children_;
  for (Object* c : copy) c->transform_.setParent(nullptr, true);
}

// --- Component ---------------------------------------------------------------------------------

Component::~Component() = default;

Transform& Component::transform() const {
  return object_->transform();
}
const std::string& Component::name() const {
  return object_->name();
}
const std::string& Component::tag() const {
  return object_->tag();
}
bool Component::compareTag(std::string_view t) const {
  return object_->tag() == t;
}

void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  detail::WorldInternal::componentEnabledChanged(object_->world(), *this);
}

RoutineHandle Component::startRoutine(Routine routine) {
  return detail::WorldInternal::startRoutine(object_->world(), *this, std::move(routine));
}
void Component::stopRoutine(RoutineHandle handle) {
  detail::WorldInternal::stopRoutine(object_->world(), handle);
}
void Component::stopAllRoutines() {
  detail::WorldInternal::stopRoutines(object_->world(), this);
}

// Exposing a name again replaces its method in place. That can happen while the method runs, which
// is why World::sendMessage calls a copy.
void Component::expose(std::string name, Method method) {
  if (!exposed_) exposed_ = std::make_unique<Exposed>();
  for (auto& m : exposed_->methods)
    if (m.first == name) {
      m.second = std::move(method);
      return;
    }
  exposed_->methods.emplace_back(std::move(name), std::move(method));
}

// The pointer leads into the vector, so a later expose() may leave it dangling; use or copy it at
// once.
const Component::Method* Component::findMethod(std::string_view name) const {
  if (!exposed_) return nullptr;
  for (auto& m : exposed_->methods)
    if (m.first == name) return &m.second;
  return nullptr;
}

void Component::exposeText(std::string name, Property get) {
  if (!exposed_) exposed_ = std::make_unique<Exposed>();
  for (auto& p : exposed_->properties)
    if (p.first == name) {
      p.second = std::move(get);
      return;
    }
  exposed_->properties.emplace_back(std::move(name), std::move(get));
}

// The getter runs on each call, so the text is current. An empty text is still a value, distinct
// from nullopt.
std::optional<std::string> Component::exposedText(std::string_view name) const {
  if (!exposed_) return std::nullopt;
  for (auto& p : exposed_->properties)
    if (p.first == name) return p.second();
  return std::nullopt;
}

void Component::invoke(const std::string& name, float delay) {
  // A rate of -1 marks a single call, and the null function leaves the exposed method of that name
  // to be called.
  detail::WorldInternal::addInvoke(object_->world(), *this, name, delay, -1, nullptr);
}
void Component::invoke(const std::string& name, float delay, std::function<void()> call) {
  detail::WorldInternal::addInvoke(object_->world(), *this, name, delay, -1, std::move(call));
}
void Component::invokeRepeating(const std::string& name, float delay, float rate) {
  detail::WorldInternal::addInvoke(object_->world(), *this, name, delay, rate, nullptr);
}
void Component::invokeRepeating(const std::string& name, float delay, float rate,
                                std::function<void()> call) {
  detail::WorldInternal::addInvoke(object_->world(), *this, name, delay, rate, std::move(call));
}
void Component::cancelInvoke() {
  // A null name covers all of this component's delayed calls, here and in isInvoking().
  detail::WorldInternal::cancelInvokes(object_->world(), this, nullptr);
}
void Component::cancelInvoke(const std::string& name) {
  detail::WorldInternal::cancelInvokes(object_->world(), this, &name);
}
bool Component::isInvoking(const std::string& name) const {
  return detail::WorldInternal::isInvoking(object_->world(), this, &name);
}
bool Component::isInvoking() const {
  return detail::WorldInternal::isInvoking(object_->world(), this, nullptr);
}

// --- Object ------------------------------------------------------------------------------------

Object::Object(World* world, std::string name) : world_(world), name_(std::move(name)) {
  transform_.object_ = this;
}

Object::~Object() = default;

void Object::refreshHierarchyActive() {
  // Reads the parent's stored flag, not the whole chain, so the parent must be up to date first;
  // the recursion goes downwards for that reason.
  hierarchyActive_ = activeSelf_ && (!transform_.parent_ || transform_.parent_->hierarchyActive_);
  for (Object* c : transform_.children_) c->refreshHierarchyActive();
}

void Object::refreshDestroyMark() {
  // Recomputed rather than only set, so an object moved out from under a marked parent loses the
  // inherited mark but keeps its own request.
  markedForDestroy_ =
      destroyRequested_ || (transform_.parent_ && transform_.parent_->markedForDestroy_);
  for (Object* c : transform_.children_) c->refreshDestroyMark();
}

void Object::setActive(bool on) {
  if (activeSelf_ == on) return;
  bool was = activeInHierarchy();
  activeSelf_ = on;
  refreshHierarchyActive();
  bool now = activeInHierarchy();
  // Under an inactive parent only activeSelf_ changes, and the world is told nothing.
  if (was != now) detail::WorldInternal::activationChanged(*world_, *this, now);
}

// Only the root's flag counts; one set on a child has no effect while it has a parent.
bool Object::survivesSceneLoad() const {
  const Object* o = this;
  while (o->transform_.parent_) o = o->transform_.parent_;
  return o->dontDestroyOnLoad_;
}

void Object::attach(std::unique_ptr<Component> c) {
  // The owner is set and the component listed before registration, because registering may wake it
  // at once and its awake() may use its object or look up components.
  c->object_ = this;
  Component* raw = c.get();
  components_.push_back(std::move(c));
  detail::WorldInternal::registerComponent(*world_, raw);
}

}  // namespace engine
