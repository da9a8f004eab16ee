#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/statics.h"

namespace engine {

// --- process world, scene registry, application -----------------------------------------------

namespace {
// Waits of a whole number of frames must not lose a frame to the rounding of the clock sums.
constexpr double kClockTolerance = 1e-6;
World* gWorld = nullptr;
std::vector<std::unique_ptr<SceneInfo>>& sceneRegistry() {
  static std::vector<std::unique_ptr<SceneInfo>> r;
  return r;
}
// Process-wide: a fresh simulated process starts with none of them set.
struct ApplicationState {
  bool quit = false;
  bool autoplay = false;
  std::function<void(const std::string&)> openURL;
};
Static<ApplicationState> gApp;
}  // namespace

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

void registerScene(SceneInfo info) {
  for (auto& s : sceneRegistry())
    if (s->name == info.name) {
      // A scene registered again without a build index keeps the one it had.
      if (info.buildIndex < 0) info.buildIndex = s->buildIndex;
      *s = std::move(info);
      return;
    }
  sceneRegistry().push_back(std::make_unique<SceneInfo>(std::move(info)));
}
const SceneInfo* findScene(std::string_view name) {
  for (auto& s : sceneRegistry())
    if (s->name == name) return s.get();
  return nullptr;
}
const SceneInfo* findScene(int buildIndex) {
  for (auto& s : sceneRegistry())
    if (s->buildIndex == buildIndex) return s.get();
  return nullptr;
}
std::vector<const SceneInfo*> allScenes() {
  std::vector<const SceneInfo*> out;
  for (auto& s : sceneRegistry()) out.push_back(s.get());
  std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->buildIndex < b->buildIndex; });
  return out;
}

namespace application {
void quit() {
  gApp->quit = true;
}
bool quitRequested() {
  return gApp->quit;
}
void resetQuit() {
  gApp->quit = false;
}
void openURL(const std::string& url) {
  if (gApp->openURL)
    gApp->openURL(url);
  else
    log("Open URL: " + url);
}
void setOpenURLHandler(std::function<void(const std::string&)> h) {
  gApp->openURL = std::move(h);
}
void setAutoplay(bool on) {
  gApp->autoplay = on;
}
bool autoplay() {
  return gApp->autoplay;
}
}  // namespace application

// --- construction ------------------------------------------------------------------------------

World::World() = default;

World::~World() {
  // Tear down without callbacks: the process (or test) is over.
  for (auto& r : routines_)
    if (r.handle) r.handle.destroy();
  routines_.clear();
  if (gWorld == this) gWorld = nullptr;
  systems_.clear();
  systemIndex_.clear();
  objects_.clear();
}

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

Object* World::instantiate(const Template& t, Transform* parent) {
  beginBuild();
  Object* root = t.build ? t.build() : createObject(t.name);
  if (parent && root) root->transform().setParent(parent, false);
  endBuild();
  return root;
}

Object* World::instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
  beginBuild();
  Object* root = t.build ? t.build() : createObject(t.name);
  if (root) {
    if (parent) root->transform().setParent(parent, false);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
  }
  endBuild();
  return root;
}

void World::registerComponent(Component* c) {
  c->worldSlot_ = components_.size();
  components_.push_back(c);
  pendingStart_.push_back(c);
  if (building()) {
    pendingWake_.push_back(c);
  } else if (c->object().activeInHierarchy() && !c->object().markedForDestroy()) {
    wakeComponent(*c);
  }
}

void World::endBuild() {
  if (--buildDepth_ > 0) return;
  // Every component of the finished tree wakes, in the order it was added.
  std::vector<Ref<Component>> wake = std::move(pendingWake_);
  pendingWake_.clear();
  for (auto& ref : wake) {
    Component* c = ref.get();
    if (c && !c->markedForDestroy() && c->object().activeInHierarchy()) wakeComponent(*c);
  }
}

void World::wakeComponent(Component& c) {
  if (c.awoken_) return;
  c.awoken_ = true;
  Ref<Component> ref(&c);
  c.awake();
  if (!ref) return;
  if (c.isActiveAndEnabled()) notifyEnable(c, true);
}

void World::notifyEnable(Component& c, bool enable) {
  if (enable && !c.enableNotified_) {
    c.enableNotified_ = true;
    c.onEnable();
  } else if (!enable && c.enableNotified_) {
    c.enableNotified_ = false;
    c.onDisable();
  }
}

void World::componentEnabledChanged(Component& c) {
  if (!c.awoken_ || c.markedForDestroy()) return;
  if (!c.object().activeInHierarchy()) return;
  notifyEnable(c, c.enabled_);
}

void World::activationChanged(Object& o, bool nowActive) {
  std::vector<Ref<Component>> comps;
  std::vector<Object*> stack{&o};
  while (!stack.empty()) {
    Object* cur = stack.back();
    stack.pop_back();
    for (auto& c : cur->components_) comps.emplace_back(c.get());
    for (auto it = cur->transform_.children_.rbegin(); it != cur->transform_.children_.rend(); ++it)
      if ((*it)->activeSelf_) stack.push_back(*it);
  }
  for (auto& ref : comps) {
    Component* c = ref.get();
    if (!c || c->markedForDestroy()) continue;
    if (nowActive) {
      if (!c->object().activeInHierarchy()) continue;
      if (!c->awoken_) {
        // Inside a build, components wake when the whole tree exists.
        if (building())
          pendingWake_.emplace_back(c);
        else
          wakeComponent(*c);
      } else if (c->enabled_) {
        notifyEnable(*c, true);
      }
    } else {
      notifyEnable(*c, false);
      stopRoutines(c);
    }
  }
}

// --- destruction -------------------------------------------------------------------------------

void World::destroy(Object* o, float delay) {
  if (!o || o->destroyRequested_) return;
  if (delay > 0) {
    timedDestroys_.emplace_back(Ref<Object>(o), time_.time_ + delay);
    return;
  }
  markForDestroy(o);
  destroyQueue_.emplace_back(o);
}

void World::markForDestroy(Object* o) {
  o->destroyRequested_ = true;
  o->refreshDestroyMark();
}

void World::destroy(Component* c) {
  if (!c || c->markedForDestroy_) return;
  c->markedForDestroy_ = true;
  // The sweep at the end of the frame looks for marked components on queued objects.
  destroyQueue_.emplace_back(&c->object());
}

void World::destroyImmediate(Object* o) {
  if (!o) return;
  if (!o->destroyRequested_) markForDestroy(o);
  doDestroy(o);
}

void World::dontDestroyOnLoad(Object* o) {
  if (!o) return;
  if (o->transform_.parent_) o->transform_.setParent(nullptr, true);
  o->dontDestroyOnLoad_ = true;
}

void World::doDestroy(Object* o) {
  // Destroying an object already being destroyed (from its own or a child's onDestroy) does
  // nothing: the first call finishes the job.
  if (o->destroying_) return;
  Ref<Object> root(o);
  // The object and everything below it, parents before children.
  auto subtreeOf = [](Object* top) {
    std::vector<Object*> out{top};
    for (size_t i = 0; i < out.size(); ++i)
      for (Object* ch : out[i]->transform_.children_) out.push_back(ch);
    return out;
  };
  std::vector<Ref<Object>> visited;
  // Callbacks, parents first. They may move children out of the tree (those live on) or new
  // ones in (those go too), so the tree is walked again until no object is left unvisited.
  for (bool again = true; again && root;) {
    again = false;
    std::vector<Ref<Object>> visit;
    for (Object* cur : subtreeOf(o))
      if (!cur->destroying_) visit.emplace_back(cur);
    for (Ref<Object>& r : visit) {
      Object* cur = r.get();
      if (!cur || cur->destroying_ || !cur->markedForDestroy_) continue;
      if (!root || !cur->transform_.isChildOf(&o->transform_)) continue;
      cur->destroying_ = true;
      visited.push_back(r);
      again = true;
      // A callback may free this object (by destroying its parent at once).
      for (size_t i = 0; r && i < cur->components_.size(); ++i) {
        Component* c = cur->components_[i].get();
        Ref<Component> alive(c);
        stopRoutines(c);
        cancelInvokes(c, nullptr);
        if (c->enableNotified_) {
          c->enableNotified_ = false;
          c->onDisable();
        }
        if (alive && c->awoken_) c->onDestroy();
      }
    }
  }
  // A callback may have destroyed the object's parent, and the object with it.
  if (!root) return;
  // One that moved itself out after its callbacks lives on and may be destroyed again.
  for (Ref<Object>& r : visited)
    if (Object* cur = r.get(); cur && !cur->transform_.isChildOf(&o->transform_))
      cur->destroying_ = false;
  std::vector<Object*> doomed = subtreeOf(o);
  std::vector<Ref<Object>> refs(doomed.begin(), doomed.end());
  for (auto& s : systems_)
    for (auto& r : refs)
      if (Object* cur = r.get()) s->onObjectDestroyed(*cur);
  if (!root) return;
  doomed = subtreeOf(o);
  if (o->transform_.parent_) std::erase(o->transform_.parent_->transform_.children_, o);
  o->transform_.parent_ = nullptr;
  // Free deepest first so parents outlive their children's destructors.
  for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
    Object* cur = *it;
    for (auto& c : cur->components_) {
      stopRoutines(c.get());
      cancelInvokes(c.get(), nullptr);
      components_[c->worldSlot_] = nullptr;
    }
    cur->components_.clear();
    objects_[cur->worldSlot_].reset();
  }
  needsCompact_ = true;
}

void World::flushDestroys() {
  if (!timedDestroys_.empty()) {
    std::vector<Ref<Object>> due;
    for (auto it = timedDestroys_.begin(); it != timedDestroys_.end();) {
      if (time_.time_ + kClockTolerance >= it->second) {
        due.push_back(it->first);
        it = timedDestroys_.erase(it);
      } else {
        ++it;
      }
    }
    for (auto& d : due)
      if (Object* o = d.get()) destroy(o);
  }
  while (!destroyQueue_.empty()) {
    std::vector<Ref<Object>> queue = std::move(destroyQueue_);
    destroyQueue_.clear();
    for (auto& r : queue) {
      Object* o = r.get();
      if (!o) continue;
      if (o->markedForDestroy_) {
        doDestroy(o);
        continue;
      }
      // Single components marked on a live object.
      for (size_t i = 0; r && i < o->components_.size();) {
        Component* c = o->components_[i].get();
        if (!c->markedForDestroy_) {
          ++i;
          continue;
        }
        Ref<Component> ref(c);
        stopRoutines(c);
        cancelInvokes(c, nullptr);
        if (c->enableNotified_) {
          c->enableNotified_ = false;
          c->onDisable();
        }
        if (ref && c->awoken_) c->onDestroy();
        needsCompact_ = true;
        // Callbacks may have destroyed the object or changed the list: find it again.
        if (!r || !ref) break;
        auto it = std::find_if(o->components_.begin(), o->components_.end(),
                               [c](auto& p) { return p.get() == c; });
        if (it != o->components_.end()) {
          stopRoutines(c);
          cancelInvokes(c, nullptr);
          components_[c->worldSlot_] = nullptr;
          o->components_.erase(it);
        }
      }
    }
  }
}

void World::compact() {
  if (!needsCompact_) return;
  needsCompact_ = false;
  size_t w = 0;
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]) {
      objects_[i]->worldSlot_ = w;
      if (w != i) objects_[w] = std::move(objects_[i]);
      ++w;
    }
  objects_.resize(w);
  w = 0;
  for (size_t i = 0; i < components_.size(); ++i)
    if (components_[i]) {
      components_[i]->worldSlot_ = w;
      components_[w++] = components_[i];
    }
  components_.resize(w);
}

// --- finding -----------------------------------------------------------------------------------

Object* World::findInList(std::string_view name, bool requireActive) const {
  for (auto& o : objects_)
    if (o && !o->markedForDestroy_ && o->name_ == name &&
        (!requireActive || o->activeInHierarchy()))
      return o.get();
  return nullptr;
}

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

// --- scenes ------------------------------------------------------------------------------------

void World::loadScene(std::string_view name) {
  const SceneInfo* s = findScene(name);
  if (!s) {
    log("Scene '" + std::string(name) + "' couldn't be loaded: it is not in the build");
    return;
  }
  pendingScene_ = s;
}

void World::loadScene(int buildIndex) {
  const SceneInfo* s = findScene(buildIndex);
  if (!s) {
    log("Scene with build index " + std::to_string(buildIndex) + " couldn't be loaded");
    return;
  }
  pendingScene_ = s;
}

void World::loadSceneNow(std::string_view name) {
  loadScene(name);
  applySceneLoad();
}

void World::unloadScene() {
  // Objects made by onDestroy calls during the unload belong to the scene being left: sweep
  // again until only the survivors remain.
  constexpr int kMaxSweeps = 64;
  for (int sweep = 0;; ++sweep) {
    std::vector<Ref<Object>> doomed;
    for (auto& o : objects_)
      if (o && !o->transform_.parent_ && !o->dontDestroyOnLoad_) doomed.emplace_back(o.get());
    if (doomed.empty()) return;
    if (sweep == kMaxSweeps) {
      log("Scene unload: objects made while it unloads keep making more; " +
          std::to_string(doomed.size()) + " left in the next scene");
      return;
    }
    for (auto& r : doomed)
      if (Object* o = r.get()) {
        if (!o->destroyRequested_) markForDestroy(o);
        doDestroy(o);
      }
  }
}

int World::activeSceneIndex() const {
  const SceneInfo* s = findScene(activeScene_);
  return s ? s->buildIndex : -1;
}

void World::applySceneLoad() {
  const SceneInfo* s = pendingScene_;
  pendingScene_ = nullptr;
  if (!s) return;
  unloadScene();
  compact();
  activeScene_ = s->name;
  beginBuild();
  if (s->build) s->build();
  endBuild();
}

// --- messages ----------------------------------------------------------------------------------

void World::postMessage(std::string object, std::string method, std::string arg) {
  messages_.emplace_back(std::move(object), std::move(method), std::move(arg));
}

bool World::sendMessage(std::string_view object, std::string_view method, const std::string& arg) {
  Object* o = find(object);
  if (!o) {
    log("SendMessage: no object named '" + std::string(object) + "'");
    return false;
  }
  bool any = false;
  std::vector<Ref<Component>> comps;
  for (auto& c : o->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    Component* c = r.get();
    if (!c) continue;
    if (const Component::Method* m = c->findMethod(method)) {
      Component::Method call = *m;  // the method may replace itself
      call(arg);
      any = true;
    }
  }
  if (!any)
    log("SendMessage " + std::string(method) + " has no receiver on '" + std::string(object) + "'");
  return any;
}

void World::deliverMessages() {
  size_t n = messages_.size();
  for (size_t i = 0; i < n && !messages_.empty(); ++i) {
    auto [obj, method, arg] = std::move(messages_.front());
    messages_.pop_front();
    sendMessage(obj, method, arg);
  }
}

// --- routines ----------------------------------------------------------------------------------

RoutineHandle World::startRoutine(Component& owner, Routine r) {
  if (!r.valid()) return {};
  if (!owner.object().activeInHierarchy() || owner.markedForDestroy()) {
    log("Coroutine couldn't be started because the game object '" + owner.name() +
        "' is inactive!");
    return {};
  }
  RoutineRecord rec;
  rec.owner = &owner;
  rec.handle = r.release();
  rec.status = std::make_shared<RoutineStatus>();
  RoutineHandle handle(rec.status);
  routines_.push_back(std::move(rec));
  resumeRecord(routines_.size() - 1);
  return handle;
}

void World::resumeRecord(size_t index) {
  Routine::Handle h = routines_[index].handle;
  auto status = routines_[index].status;
  if (!h || status->stopRequested) return;
  routines_[index].running = true;
  h.resume();
  // The vector may have grown while the body ran.
  RoutineRecord& rec = routines_[index];
  rec.running = false;
  rec.kind = h.done() ? WaitKind::None : h.promise().kind;
  if (h.done() || status->stopRequested) {
    h.destroy();
    rec.handle = {};
    rec.owner.reset();
    status->done = true;
  }
}

void World::stopRoutine(const RoutineHandle& handle) {
  if (!handle.valid() || handle.done()) return;
  for (auto& r : routines_)
    if (r.status == handle.status()) {
      r.status->stopRequested = true;
      if (!r.running && r.handle) {
        r.handle.destroy();
        r.handle = {};
        r.owner.reset();
        r.status->done = true;
      }
    }
}

void World::stopRoutines(const Component* owner) {
  if (!owner) return;
  for (auto& r : routines_)
    if (r.handle && r.owner.get() == owner) {
      r.status->stopRequested = true;
      if (!r.running) {
        r.handle.destroy();
        r.handle = {};
        r.status->done = true;
      }
      r.owner.reset();
    }
}

void World::resumeRoutines(WaitKind phase) {
  int frame = time_.frameCount_;
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineRecord& r = routines_[i];
    if (!r.handle || r.running) continue;
    // The record's copy of the wait kind spares a visit to every coroutine frame.
    if (phase == WaitKind::FixedStep || phase == WaitKind::EndOfFrame) {
      if (r.kind != phase) continue;
    } else if (r.kind == WaitKind::FixedStep || r.kind == WaitKind::EndOfFrame) {
      continue;
    }
    // No steps once destroy is marked; the destroy itself ends the routine.
    const Component* owner = r.owner.get();
    if (!owner || owner->markedForDestroy()) continue;
    auto& p = r.handle.promise();
    bool due = false;
    if (phase == WaitKind::FixedStep || phase == WaitKind::EndOfFrame) {
      due = true;
    } else {
      switch (p.kind) {
        case WaitKind::NextFrame:
          due = frame > p.yieldFrame;
          break;
        case WaitKind::Seconds:
          due = frame > p.yieldFrame && time_.time_ + kClockTolerance >= p.wakeAt;
          break;
        case WaitKind::RealSeconds:
          due = frame > p.yieldFrame && time_.unscaledTime_ + kClockTolerance >= p.wakeAt;
          break;
        case WaitKind::Until:
          due = frame > p.yieldFrame && p.condition && p.condition();
          break;
        case WaitKind::Routine:
          due = !p.awaited || p.awaited->done;
          break;
        default:
          break;
      }
    }
    if (due) {
      p.kind = WaitKind::None;
      resumeRecord(i);
    }
  }
}

// --- delayed calls -----------------------------------------------------------------------------

void World::addInvoke(Component& owner, const std::string& name, float delay, float rate,
                      std::function<void()> call) {
  InvokeRecord rec;
  rec.owner = &owner;
  rec.name = name;
  rec.fireAt = time_.time_ + std::max(0.0f, delay);
  rec.rate = rate;
  rec.call = std::move(call);
  invokes_.push_back(std::move(rec));
}

void World::cancelInvokes(const Component* owner, const std::string* name) {
  for (auto& r : invokes_)
    if (!r.cancelled && r.owner.get() == owner && (!name || r.name == *name)) r.cancelled = true;
}

bool World::isInvoking(const Component* owner, const std::string* name) const {
  for (auto& r : invokes_)
    if (!r.cancelled && r.owner.get() == owner && (!name || r.name == *name)) return true;
  return false;
}

void World::runInvokes() {
  size_t n = invokes_.size();
  for (size_t i = 0; i < n; ++i) {
    if (invokes_[i].cancelled || time_.time_ + kClockTolerance < invokes_[i].fireAt) continue;
    // A delayed call outlives its object's deactivation, not its destroy.
    Component* owner = invokes_[i].owner.get();
    if (!owner) {
      invokes_[i].cancelled = true;
      continue;
    }
    if (owner->markedForDestroy()) continue;
    if (invokes_[i].rate > 0)
      invokes_[i].fireAt += invokes_[i].rate;
    else
      invokes_[i].cancelled = true;
    std::function<void()> call = invokes_[i].call;
    std::string name = invokes_[i].name;
    if (call) {
      call();
    } else if (const Component::Method* m = owner->findMethod(name)) {
      Component::Method method = *m;
      method("");
    } else {
      log("Trying to Invoke method: " + name + " couldn't be called.");
    }
  }
  std::erase_if(invokes_, [](const InvokeRecord& r) { return r.cancelled; });
}

// --- the frame ---------------------------------------------------------------------------------

void World::runPendingStarts() {
  if (pendingStart_.empty()) return;
  std::vector<Ref<Component>> pending = std::move(pendingStart_);
  pendingStart_.clear();
  std::vector<Ref<Component>> keep;
  for (size_t i = 0; i < pending.size(); ++i) {
    Component* c = pending[i].get();
    if (!c || c->started_) continue;
    // One marked for destroy waits: moved out of a dying tree, it lives on.
    if (!c->markedForDestroy() && c->awoken_ && c->isActiveAndEnabled()) {
      c->started_ = true;
      c->start();
    } else {
      keep.push_back(pending[i]);
    }
  }
  // Components that became pending while starts ran are already in pendingStart_.
  for (const Ref<Component>& c : keep)
    if (c) pendingStart_.push_back(c);
}

// One kind of step for every started, active and enabled component, in creation order.
// Components made during the loop wait for the next one.
void World::stepComponents(void (Component::*step)()) {
  const size_t n = components_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = components_[i];
    if (c && c->started_ && c->isActiveAndEnabled()) (c->*step)();
  }
}

void World::step(double realDt) {
  setWorld(this);
  deliverMessages();

  input_.beginFrame();
  ++time_.frameCount_;
  realDt = std::max(0.0, realDt);
  time_.unscaledDeltaTime_ = float(realDt);
  time_.unscaledTime_ += realDt;
  // The one cap on frame time: a stall moves the game clock by at most this much.
  const double dt = std::min(realDt, Time::kMaximumDeltaTime) * time_.timeScale_;
  time_.deltaTime_ = float(dt);
  time_.time_ += dt;
  smoothed_ = smoothed_ * 0.8f + float(dt) * 0.2f;
  time_.smoothDeltaTime_ = smoothed_;

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->earlyUpdate();
  runPendingStarts();

  // Physics steps catch up with the scaled clock.
  const double fixed = time_.fixedDeltaTime_;
  while (time_.fixedTime_ + fixed <= time_.time_ + 1e-5) {
    time_.fixedTime_ += fixed;
    time_.inFixedStep_ = true;
    stepComponents(&Component::fixedUpdate);
    for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->physicsStep(float(fixed));
    time_.inFixedStep_ = false;
    resumeRoutines(WaitKind::FixedStep);
    runPendingStarts();
  }

  runPendingStarts();
  stepComponents(&Component::update);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->update();

  resumeRoutines(WaitKind::NextFrame);
  runInvokes();

  stepComponents(&Component::lateUpdate);
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->lateUpdate();

  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->beforeDraw();
  if (onDraw) onDraw();

  resumeRoutines(WaitKind::EndOfFrame);

  flushDestroys();
  if (pendingScene_) applySceneLoad();
  compact();
  std::erase_if(routines_, [](const RoutineRecord& r) { return !r.handle; });
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->endOfFrame();
}

void World::sendApplicationPause(bool paused) {
  std::vector<Ref<Component>> comps(components_.begin(), components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onApplicationPause(paused);
}

void World::sendApplicationFocus(bool focused) {
  std::vector<Ref<Component>> comps(components_.begin(), components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->isActiveAndEnabled()) c->onApplicationFocus(focused);
}

}  // namespace engine
