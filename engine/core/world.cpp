// The world: objects and their lookups, the systems, and the frame (World::step). The
// lifecycle, the scheduler, scene loads and messages have files of their own.
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/internal/lifecycle.h"
#include "engine/core/internal/messages.h"
#include "engine/core/internal/scheduler.h"

namespace engine {

// --- the process's world -----------------------------------------------------------------------

namespace {
// Borrowed pointer: nothing here deletes the world it names, and that world's destructor resets it
// to null.
World* gWorld = nullptr;
}  // namespace

// The fallback is built on the first call that finds no world set and then lives until the program
// exits. After setWorld(nullptr) a later call returns that same fallback, with whatever objects it
// already holds.
World& world() {
  if (!gWorld) {
    static World fallback;
    gWorld = &fallback;
  }
  return *gWorld;
}
void setWorld(World* w) {
  gWorld = w;
}

Object* makeChild(Object* parent, std::string name, Vec3 localPosition) {
  Object* o = world().createObject(std::move(name), parent ? &parent->transform() : nullptr);
  o->transform().setLocalPosition(localPosition);
  return o;
}

namespace detail {
double gameTime() {
  return world().time().preciseTime();
}
double realTime() {
  return world().time().preciseUnscaledTime();
}
int frameCount() {
  return world().time().frameCount();
}
}  // namespace detail

// --- construction ------------------------------------------------------------------------------

World::World()
    : lifecycle_(std::make_unique<detail::Lifecycle>(*this)),
      scheduler_(std::make_unique<detail::Scheduler>()),
      messages_(std::make_unique<detail::MessageQueue>()) {}

// Routine frames go first, while the objects they may refer to still exist; systems go before
// objects. Once gWorld is cleared, world() no longer returns this one.
World::~World() {
  // Tear down without callbacks: the process (or test) is over.
  scheduler_->clear();
  if (gWorld == this) gWorld = nullptr;
  systems_.clear();
  systemIndex_.clear();
  objects_.clear();
}

// worldSlot_ must equal the object's index in objects_; compact() renumbers it. The list owns
// objects through unique_ptr, so the returned pointer stays valid when the vector grows. The
// parent link is written on both sides by hand, so the state derived from the parent (matrices,
// active flag, destroy mark) has to be refreshed here too.
Object* World::createObject(std::string name, Transform* parent) {
  auto o = std::unique_ptr<Object>(new Object(this, std::move(name)));
  Object* raw = o.get();
  raw->worldSlot_ = objects_.size();
  objects_.push_back(std::move(o));
  if (parent) {
    raw->transform_.parent_ = &parent->object();
    parent->object().transform_.children_.push_back(raw);
    raw->transform_.markDirty();
    raw->refreshHierarchyActive();
    raw->refreshDestroyMark();
  }
  return raw;
}

// Parenting happens inside the beginBuild/endBuild pair, so components wake with the tree already
// in its final place. A build that returns null still reaches endBuild, and null is returned.
Object* World::instantiate(const Template& t, Transform* parent) {
  lifecycle_->beginBuild();
  Object* root = t.build ? t.build() : createObject(t.name);
  if (parent && root) root->transform().setParent(parent, false);
  lifecycle_->endBuild();
  return root;
}

// The pose is set after parenting, so position and rotation are in world space even under a moved
// or turned parent.
Object* World::instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  lifecycle_->beginBuild();
  Object* root = t.build ? t.build() : createObject(t.name);
  if (root) {
    if (parent) root->transform().setParent(parent, false);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
  }
  lifecycle_->endBuild();
  return root;
}

// --- destruction -------------------------------------------------------------------------------

void World::destroy(Object* o, float delaySeconds) {
  lifecycle_->destroy(o, delaySeconds);
}
void World::destroy(Component* c) {
  lifecycle_->destroy(c);
}
void World::destroyImmediate(Object* o) {
  lifecycle_->destroyImmediate(o);
}

// Only a root carries the flag: a child is detached first. Its own children keep their flags
// unchanged.
void World::dontDestroyOnLoad(Object* o) {
  if (!o) return;
  if (o->transform_.parent_) o->transform_.setParent(nullptr, true);
  o->dontDestroyOnLoad_ = true;
}

// Closes the null gaps in the three lists while keeping creation order: [A, null, B, null, C]
// becomes [A, B, C] with slots 0, 1, 2.
void World::compact() {
  // A pass walks the step list by index: a load at once inside one waits for the end of the
  // frame to close the gaps.
  if (!needsCompact_ || stepping_ > 0) return;
  needsCompact_ = false;
  size_t w = 0;
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]) {
      // The slot is written before the move, because objects_[i] is null afterwards.
      objects_[i]->worldSlot_ = w;
      if (w != i) objects_[w] = std::move(objects_[i]);
      ++w;
    }
  objects_.resize(w);
  w = 0;
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]) {
      components_[i]->worldSlot_ = uint32_t(w);
      components_[w++] = components_[i];
    }
  components_.resize(w);
  w = 0;
  // An entry also leaves when its component lives but has no step bits left. Such a component
  // keeps an outdated stepperSlot_, which is why forgetComponent() checks the entry before
  // clearing it.
  for (size_t i = 0; i < steppers_.size(); ++i)
    if (steppers_[i].component && steppers_[i].steps) {
      steppers_[i].component->stepperSlot_ = uint32_t(w);
      steppers_[w++] = steppers_[i];
    }
  steppers_.resize(w);
}

// --- finding -----------------------------------------------------------------------------------

Object* World::findInList(std::string_view name, bool requireActive) const {
  for (auto& o : objects_)
    if (o && !o->markedForDestroy_ && o->name_ == name &&
        (!requireActive || o->activeInHierarchy()))
      return o.get();
  return nullptr;
}

// For "A/B/C" each root named A is tried in turn with the path "B/C". At each level the first
// child of that name is taken without backtracking: if two children are called B and only the
// second has C, this root yields nothing. "A/" gives the root itself.
Object* World::find(std::string_view name) const {
  size_t slash = name.find('/');
  if (slash == std::string_view::npos) return findInList(name, true);
  // The path below a root, skipping objects marked for destroy (Transform::find keeps them).
  auto below = [](const Object* from, std::string_view path) -> Object* {
    const Object* cur = from;
    while (cur && !path.empty()) {
      size_t cut = path.find('/');
      std::string_view part = path.substr(0, cut);
      const Object* next = nullptr;
      for (const Object* c : cur->transform_.children_)
        if (!c->markedForDestroy_ && c->name_ == part) {
          next = c;
          break;
        }
      cur = next;
      path = cut == std::string_view::npos ? std::string_view{} : path.substr(cut + 1);
    }
    return const_cast<Object*>(cur);
  };
  std::string_view rootName = name.substr(0, slash);
  for (auto& o : objects_) {
    if (!o || o->transform_.parent_ || o->markedForDestroy_ || o->name_ != rootName) continue;
    // An inactive match does not end the search; a later root of the same name may still hold an
    // active one.
    if (Object* found = below(o.get(), name.substr(slash + 1)))
      if (found->activeInHierarchy()) return found;
  }
  return nullptr;
}

Object* World::findWithTag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o && !o->markedForDestroy_ && o->tag_ == tag && o->activeInHierarchy()) return o.get();
  return nullptr;
}

std::vector<Object*> World::findObjectsWithTag(std::string_view tag) const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->markedForDestroy_ && o->tag_ == tag && o->activeInHierarchy())
      out.push_back(o.get());
  return out;
}

std::vector<Object*> World::roots() const {
  std::vector<Object*> out;
  for (auto& o : objects_)
    if (o && !o->transform_.parent_ && !o->markedForDestroy_) out.push_back(o.get());
  return out;
}

// --- the frame ---------------------------------------------------------------------------------

// One kind of step for every started, active and enabled component that has it, in creation
// order. Components made during the loop wait for the next one.
void World::stepComponents(void (Component::*step)(), uint8_t bit) {
  // The count is fixed up front and entries are read by index, since a step may create components
  // and reallocate the list. While stepping_ is above zero compact() does nothing, so index i
  // keeps naming the same entry.
  const size_t n = steppers_.size();
  ++stepping_;
  for (size_t i = 0; i < n; ++i) {
    if (!(steppers_[i].steps & bit)) continue;
    Component* c = steppers_[i].component;
    if (!c || !c->started_ || !c->isActiveAndEnabled()) continue;
    (c->*step)();
    // The step may have freed the component (its entry is null then).
    if (Component* after = steppers_[i].component; after && (after->baseSteps_ & bit)) {
      // A class that overrides only update() is called once for each other kind of step, then
      // loses those bits and is skipped from then on.
      steppers_[i].steps &= uint8_t(~bit);
      if (steppers_[i].steps == 0) needsCompact_ = true;
    }
  }
  --stepping_;
}

// Entries are nulled rather than erased, because a pass may be walking the list by index.
void World::forgetComponent(Component* c) {
  components_[c->worldSlot_] = nullptr;
  if (c->stepperSlot_ < steppers_.size() && steppers_[c->stepperSlot_].component == c)
    steppers_[c->stepperSlot_].component = nullptr;
  needsCompact_ = true;
}

void World::step(double realDt) {
  setWorld(this);
  messages_->deliver(*this);

  input_.beginFrame();
  ++time_.frameCount_;
  // Negative time counts as 0, so the clocks never run backwards.
  realDt = std::max(0.0, realDt);
  time_.unscaledDeltaTime_ = float(realDt);
  time_.unscaledTime_ += realDt;
  // The one cap on frame time: a stall moves the game clock by at most this much.
  const double dt = std::min(realDt, Time::kMaximumDeltaTime) * time_.timeScale_;
  // The cap applies before the scale: a 0.5 s stall adds 0.5 to the unscaled clock and 0.333 to
  // the game clock, or 0.667 at time scale 2.
  time_.deltaTime_ = float(dt);
  time_.time_ += dt;
  // Each frame counts for a fifth: from the initial 1/60, one frame of 1/30 s gives 0.0133 +
  // 0.0067 = 0.02.
  smoothed_ = smoothed_ * 0.8f + float(dt) * 0.2f;
  time_.smoothDeltaTime_ = smoothed_;

  // Indexed, with the size read again each time, because a system may create another through
  // system<T>() and grow the list.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->earlyUpdate();
  lifecycle_->runPendingStarts();

  // Physics steps catch up with the scaled clock.
  const double fixed = time_.fixedDeltaTime_;
  // The remainder carries over: from equal clocks, a 0.333 s frame runs 16 steps of 0.02 and
  // leaves 0.013 for later. The small tolerance keeps rounding from delaying a step that is
  // exactly due.
  while (time_.fixedTime_ + fixed <= time_.time_ + 1e-5) {
    time_.fixedTime_ += fixed;
    beginInterpolatedStep();
    time_.inFixedStep_ = true;
    stepComponents(&Component::fixedUpdate, Component::kFixedStep);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(float(fixed));
    // Cleared before routines resume, so those waiting for a physics step read the frame clock,
    // not the fixed one.
    time_.inFixedStep_ = false;
    scheduler_->resume(WaitKind::FixedStep, time_);
    endInterpolatedStep();
    lifecycle_->runPendingStarts();
  }

  lifecycle_->runPendingStarts();
  stepComponents(&Component::update, Component::kFrameStep);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->update();

  scheduler_->resume(WaitKind::NextFrame, time_);
  scheduler_->runInvokes(time_);

  stepComponents(&Component::lateUpdate, Component::kLateStep);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->lateUpdate();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beforeDraw();
  if (onDraw) {
    prepareDrawnPoses();
    onDraw();
    ++drawStamp_;  // the drawn matrices are for this drawing only
  }

  scheduler_->resume(WaitKind::EndOfFrame, time_);

  lifecycle_->flushDestroys();
  if (pendingScene_) applySceneLoad();
  compact();
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endOfFrame();
}

void World::sendApplicationPause(bool paused) {
  // Copied as Refs because a callback may free components or add new ones. Freed ones read null
  // and are skipped; new ones miss this notice.
  std::vector<Ref<Component>> comps(components_.begin(), components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onApplicationPause(paused);
}

void World::sendApplicationFocus(bool focused) {
  // Keys held as the focus goes would never see their release.
  if (!focused) input_.releaseKeys();
  std::vector<Ref<Component>> comps(components_.begin(), components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onApplicationFocus(focused);
}

}  // namespace engine
