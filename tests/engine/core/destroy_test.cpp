// Destroy and lifecycle edge cases: callbacks that re-parent, destroy again or build during a
// destroy; steps after the destroy mark; reactivation inside a build; scene unloads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// A component whose callbacks the case fills in; it counts its steps and notes its calls.
class Hook : public Component {
 public:
  // Both pointers are borrowed. The hooks of one Scene share them, so the log keeps the order of
  // callbacks across objects.
  Hook(std::vector<std::string>* log, int* progress) : log_(log), progress_(progress) {}
  std::function<void(Hook&)> whenDestroyed, whenFixed;
  int updates = 0;
  // Called just after a wait or from a delayed call, so a progress of 0 means that nothing resumed
  // or fired.
  void advance() { ++*progress_; }

  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  // The entry is written before the case's callback runs. If a nested destroy called onDestroy a
  // second time, it would show as a second entry.
  void onDestroy() override {
    note("destroy");
    if (whenDestroyed) whenDestroyed(*this);
  }
  void fixedUpdate() override {
    if (whenFixed) whenFixed(*this);
  }
  void update() override { ++updates; }

  // The wait is taken by value so that it lives in the coroutine's frame while the routine is
  // suspended; a reference could dangle by then. Resuming reaches advance through this, so the
  // component must still exist.
  template <class Wait>
  Routine afterWait(Wait w) {
    co_await w;
    advance();
  }
  Routine afterRoutine(RoutineHandle other) {
    co_await other;
    advance();
  }
  // Ends after one physics step. It serves as the routine another one waits for, and finishes in
  // the very frame in which the waiting owner is marked.
  Routine oneFixedStep() { co_await wait::fixedStep(); }

 private:
  // Entries read "P:destroy": the object's name, a colon and the callback.
  void note(const std::string& what) { log_->push_back(name() + ":" + what); }
  std::vector<std::string>* log_;
  int* progress_;  // outlives the component: cases read it after the destroy
};

// Parent P with child C, and a live object L beside them; each has a Hook.
struct Scene {
  Sim sim{Sim::Options{.frameSeconds = 0.025}};  // one physics step per frame
  std::vector<std::string> log;
  int progress = 0;  // steps of the routines and delayed calls after their wait
  // These initialisers call make, which uses sim, log and progress. Members are initialised in
  // declaration order, so those three must stay declared above.
  Object* p = make("P");
  Object* c = make("C", p);
  Object* l = make("L");
  // A Ref turns false once its object is destroyed, while p, c and l keep the old address. Check
  // the Ref before following the raw pointer.
  Ref<Object> pRef{p}, cRef{c}, lRef{l};

  // The hook keeps the addresses of log and progress, so a Scene must stay where it was built and
  // not be copied or moved.
  Object* make(const std::string& name, Object* parent = nullptr) {
    Object* o = sim.world().createObject(name, parent ? &parent->transform() : nullptr);
    o->addComponent<Hook>(&log, &progress);
    return o;
  }
  static Hook& hook(Object* o) { return *o->getComponent<Hook>(); }
  int count(const std::string& entry) const {
    return int(std::count(log.begin(), log.end(), entry));
  }
};

// act sets up the callbacks and carries out the destroys; expect then judges the same Scene, which
// is still alive, so callbacks that captured it by reference stay valid.
struct DestroyCase {
  const char* name;
  std::function<void(Scene&)> act;
  std::function<void(Scene&)> expect;
};

class DestroyCases : public ::testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyCases, BehaveSoundly) {
  Scene s;
  GetParam().act(s);
  GetParam().expect(s);
}

const DestroyCase kDestroyCases[] = {
    {"ReparentedInOnDestroyLivesOnUnderItsNewParent",
     [](Scene& s) {
       Scene::hook(s.p).whenDestroyed = [&s](Hook&) {
         s.c->transform().setParent(&s.l->transform());
       };
       // destroy only marks P, and C along with it; onDestroy runs later, within the frame. The
       // first frame therefore gives C no update and the second gives it one.
       s.sim.world().destroy(s.p);
       s.sim.frame();
       s.sim.frame();
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       ASSERT_TRUE(s.cRef);
       // Fatal, because the next line follows child(0).
       ASSERT_EQ(s.l->transform().childCount(), 1);
       EXPECT_EQ(&s.l->transform().child(0)->object(), s.c);
       EXPECT_EQ(&s.c->transform().parent()->object(), s.l);
       EXPECT_FALSE(s.c->markedForDestroy());
       EXPECT_EQ(s.count("C:destroy"), 0);
       EXPECT_EQ(Scene::hook(s.c).updates, 1);  // no step while marked, then on again
       EXPECT_EQ(s.sim.find("L/C"), s.c);
     }},
    {"ReparentedInOnDestroyOfAnImmediateDestroyLivesOn",
     [](Scene& s) {
       Scene::hook(s.p).whenDestroyed = [&s](Hook&) {
         s.c->transform().setParent(&s.l->transform());
       };
       // destroyImmediate has run the callback and freed P by the time it returns, so no frame is
       // needed before the checks.
       s.sim.world().destroyImmediate(s.p);
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       ASSERT_TRUE(s.cRef);
       EXPECT_EQ(s.l->transform().childCount(), 1);
       EXPECT_EQ(s.c->transform().parent(), &s.l->transform());
     }},
    {"OnDestroyThatDestroysItsOwnObjectAtOnce",
     [](Scene& s) {
       Scene::hook(s.p).whenDestroyed = [&s](Hook& h) {
         // Re-enters the destroy of an object that is already being destroyed. The counts of 1
         // show that the nested call does not tear P or C down again.
         s.sim.world().destroyImmediate(&h.object());
       };
       s.sim.world().destroy(s.p);
       s.sim.frame();
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       EXPECT_FALSE(s.cRef);
       EXPECT_EQ(s.count("P:destroy"), 1);
       EXPECT_EQ(s.count("C:destroy"), 1);
     }},
    {"ChildOnDestroyThatDestroysItsDyingParent",
     [](Scene& s) {
       // Here the re-entry comes from below: destroying P reaches C, whose callback asks for P
       // again.
       Scene::hook(s.c).whenDestroyed = [&s](Hook&) { s.sim.world().destroyImmediate(s.p); };
       s.sim.world().destroyImmediate(s.p);
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       EXPECT_FALSE(s.cRef);
       EXPECT_EQ(s.count("P:destroy"), 1);
       EXPECT_EQ(s.count("C:destroy"), 1);
     }},
    {"ChildDestroyedAloneWhoseOnDestroyDestroysItsParent",
     [](Scene& s) {
       // Unlike the case above, P is not being destroyed when C's callback starts. The nested call
       // begins P's destroy while its child is halfway through its own, and C must still get just
       // one onDestroy.
       Scene::hook(s.c).whenDestroyed = [&s](Hook&) { s.sim.world().destroyImmediate(s.p); };
       s.sim.world().destroyImmediate(s.c);
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       EXPECT_FALSE(s.cRef);
       EXPECT_EQ(s.count("P:destroy"), 1);
       EXPECT_EQ(s.count("C:destroy"), 1);
       EXPECT_TRUE(s.lRef);
     }},
    {"ChildDetachedFromAMarkedParentIsNoLongerMarked",
     [](Scene& s) {
       s.sim.world().destroy(s.p);
       // C was marked only through its parent, so leaving P before the frame clears the mark. It
       // then steps in both frames, which gives 2 updates, against 1 when it is moved during
       // onDestroy.
       s.c->transform().setParent(nullptr);
       s.sim.frame();
       s.sim.frame();
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       ASSERT_TRUE(s.cRef);
       EXPECT_FALSE(s.c->markedForDestroy());
       EXPECT_EQ(s.sim.find("C"), s.c);
       EXPECT_EQ(Scene::hook(s.c).updates, 2);
       EXPECT_EQ(s.count("C:destroy"), 0);
     }},
    {"ChildDestroyedItselfStaysMarkedWhenDetached",
     [](Scene& s) {
       // C gets a mark of its own here besides the one it shares with P. Detaching removes only
       // the inherited one, so C is still destroyed.
       s.sim.world().destroy(s.c);
       s.sim.world().destroy(s.p);
       s.c->transform().setParent(nullptr);
       s.sim.frame();
     },
     [](Scene& s) {
       EXPECT_FALSE(s.pRef);
       EXPECT_FALSE(s.cRef);
     }},
    {"ChildMovedUnderADyingObjectGoesWithIt",
     [](Scene& s) {
       s.sim.world().destroy(s.p);
       // The mark is taken on at the move itself: L is checked before any frame runs.
       s.l->transform().setParent(&s.p->transform());
       EXPECT_TRUE(s.l->markedForDestroy());
       s.sim.frame();
     },
     [](Scene& s) {
       EXPECT_FALSE(s.lRef);
       EXPECT_EQ(s.count("L:destroy"), 1);
     }},
    {"ObjectMadeInOnDestroyOfADyingTreeIsKept",
     [](Scene& s) {
       // The new object is made without a parent while P is being torn down, so it does not belong
       // to the dying tree.
       Scene::hook(s.p).whenDestroyed = [&s](Hook&) { s.make("Spawned"); };
       s.sim.world().destroy(s.p);
       s.sim.frame();
     },
     [](Scene& s) {
       // Outside a scene unload an object made in onDestroy is an ordinary new object.
       EXPECT_NE(s.sim.find("Spawned"), nullptr);
     }},
};

// The case names become test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Core, DestroyCases, ::testing::ValuesIn(kDestroyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- no steps once destroy is marked ------------------------------------------------------------

// Started before the first frame; due in the first frame, after its one physics step, in
// which the owner's destroy is marked.
struct WaitCase {
  const char* name;
  // The delayed-call cases have no routine and return an empty handle, whose done() must also be
  // true for the shared check.
  std::function<RoutineHandle(Hook& owner, Hook& live)> start;
};

struct MarkCase {
  const char* name;
  bool wholeObject;  // else the component alone
};

class StepsAfterMark : public ::testing::TestWithParam<std::tuple<WaitCase, MarkCase>> {};

TEST_P(StepsAfterMark, RoutinesAndDelayedCallsNeverResume) {
  const auto& [waitCase, markCase] = GetParam();
  Scene s;
  Hook& owner = Scene::hook(s.p);
  Hook& live = Scene::hook(s.l);
  Ref<Hook> ownerRef(&owner);
  RoutineHandle handle = waitCase.start(owner, live);
  bool wholeObject = markCase.wholeObject;
  // Runs in the frame's one physics step, so the mark is set before the wait would be served.
  // Waits of 0.01 s fall due within this 0.025 s frame and would resume if the mark did not
  // prevent it.
  owner.whenFixed = [&s, wholeObject](Hook& h) {
    if (wholeObject)
      s.sim.world().destroy(&h.object());
    else
      s.sim.world().destroy(&h);
  };
  s.sim.frame();
  EXPECT_EQ(s.progress, 0) << "resumed after the destroy mark";
  // Shows that the destroy really happened in this frame; otherwise a progress of 0 could just
  // mean that nothing was due yet.
  EXPECT_FALSE(ownerRef) << "not destroyed";
  EXPECT_TRUE(handle.done());
}

const WaitCase kWaitCases[] = {
    {"NextFrame", [](Hook& o, Hook&) { return o.startRoutine(o.afterWait(wait::nextFrame())); }},
    {"Seconds", [](Hook& o, Hook&) { return o.startRoutine(o.afterWait(wait::seconds(0.01f))); }},
    {"RealSeconds",
     [](Hook& o, Hook&) { return o.startRoutine(o.afterWait(wait::realSeconds(0.01f))); }},
    {"EndOfFrame", [](Hook& o, Hook&) { return o.startRoutine(o.afterWait(wait::endOfFrame())); }},
    {"FixedStep", [](Hook& o, Hook&) { return o.startRoutine(o.afterWait(wait::fixedStep())); }},
    {"Until",
     [](Hook& o, Hook&) { return o.startRoutine(o.afterWait(wait::until([] { return true; }))); }},
    {"AnotherRoutine",
     [](Hook& o, Hook& live) {
       // The awaited routine runs on the live hook, so it does finish. Only the routine waiting
       // for it belongs to the marked owner.
       RoutineHandle other = live.startRoutine(live.oneFixedStep());
       return o.startRoutine(o.afterRoutine(other));
     }},
    {"DelayedCall",
     [](Hook& o, Hook&) {
       // The callback holds a reference to the owner, so running it after the destroy would touch
       // a dead component.
       o.invoke("later", 0.01f, [&o] { o.advance(); });
       return RoutineHandle{};
     }},
    {"RepeatedCall",
     [](Hook& o, Hook&) {
       o.invokeRepeating("often", 0.01f, 0.01f, [&o] { o.advance(); });
       return RoutineHandle{};
     }},
};
const MarkCase kMarkCases[] = {{"Object", true}, {"Component", false}};

// Combine pairs each of the 9 waits with both marks, which gives 18 tests with names such as
// Seconds_Object.
INSTANTIATE_TEST_SUITE_P(Core, StepsAfterMark,
                         ::testing::Combine(::testing::ValuesIn(kWaitCases),
                                            ::testing::ValuesIn(kMarkCases)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// Games schedule calls on managers that hide and show their panels (the gift refresh, "2 s
// later the black screen hides"): a delayed call outlives its object's deactivation, while
// routines end with it.
TEST(DelayedCalls, OutliveDeactivationButNotDestroy) {
  Scene s;
  Hook& h = Scene::hook(s.p);
  int fired = 0;
  // The call and the routine below share the same 0.05 s delay, so after 0.1 s the only difference
  // between them is how they take the deactivation.
  h.invoke("later", 0.05f, [&fired] { ++fired; });
  RoutineHandle routine = h.startRoutine(h.afterWait(wait::seconds(0.05f)));
  s.p->setActive(false);
  s.sim.runFrames(4);  // 0.1 s
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(routine.done());
  EXPECT_EQ(s.progress, 0);

  s.p->setActive(true);
  // The period equals one frame of 0.025 s, so a single frame fires it once and takes fired from 1
  // to 2. The three frames after the destroy would otherwise add three more.
  h.invokeRepeating("often", 0.025f, 0.025f, [&fired] { ++fired; });
  s.sim.frame();
  EXPECT_EQ(fired, 2);
  s.sim.world().destroy(s.p);
  s.sim.runFrames(3);
  EXPECT_EQ(fired, 2);
}

// --- builds -------------------------------------------------------------------------------------

TEST(Builds, AnAwakeObjectDeactivatedAndActivatedInsideABuildIsEnabledAgain) {
  Scene s;
  // Drops the entries from creating P, C and L, so the comparison sees only what the build caused.
  s.log.clear();
  Template pool{"Pool", [&s] {
                  // L was awake before the build began. Switching it off and on inside the builder
                  // must still call both callbacks, in this order.
                  s.l->setActive(false);
                  s.l->setActive(true);
                  return world().createObject("PoolRoot");
                }};
  s.sim.world().instantiate(pool);
  EXPECT_EQ(s.log, (std::vector<std::string>{"L:disable", "L:enable"}));
  EXPECT_TRUE(Scene::hook(s.l).isActiveAndEnabled());
}

TEST(Builds, AComponentAddedToAnInactiveObjectWakesWhenABuildActivatesIt) {
  Scene s;
  Object* sleeper = s.sim.world().createObject("Sleeper");
  // Deactivated before the hook is added, so the component's first enable is left to the build
  // that activates the object.
  sleeper->setActive(false);
  sleeper->addComponent<Hook>(&s.log, &s.progress);
  s.log.clear();
  Template wake{"Wake", [sleeper] {
                  sleeper->setActive(true);
                  return world().createObject("WakeRoot");
                }};
  s.sim.world().instantiate(wake);
  EXPECT_EQ(s.log, (std::vector<std::string>{"Sleeper:enable"}));
}

// --- scene unloads ------------------------------------------------------------------------------

TEST(SceneUnload, ObjectsMadeWhileItUnloadsBelongToTheSceneBeingLeft) {
  static std::vector<std::string> log;  // the builders outlive the test
  // The log is static and keeps its entries if the test is repeated in the same process.
  log.clear();
  registerScene({"UnloadProbeA", -1, [] {
                   Object* o = world().createObject("Leaving");
                   // The builder captures nothing, so the counter needs static storage to give the
                   // hook an address that stays valid after the builder returns.
                   static int progress = 0;
                   Hook* h = o->addComponent<Hook>(&log, &progress);
                   h->whenDestroyed = [](Hook&) {
                     // Made while scene A is being unloaded, so it counts as part of A and is
                     // destroyed with it. The single destroy entry proves that it existed and did
                     // not leak into B.
                     Object* made = world().createObject("MadeInOnDestroy");
                     static int progress = 0;
                     made->addComponent<Hook>(&log, &progress);
                   };
                   Object* keeper = world().createObject("Keeper");
                   // Keeps this object across the scene change. With Arrived it makes the two
                   // roots counted at the end.
                   world().dontDestroyOnLoad(keeper);
                 }});
  registerScene({"UnloadProbeB", -1, [] { world().createObject("Arrived"); }});
  Sim sim;
  sim.loadScene("UnloadProbeA");
  sim.loadScene("UnloadProbeB");
  EXPECT_EQ(sim.find("MadeInOnDestroy"), nullptr);
  EXPECT_EQ(std::count(log.begin(), log.end(), "MadeInOnDestroy:destroy"), 1);
  EXPECT_NE(sim.find("Keeper"), nullptr);
  EXPECT_NE(sim.find("Arrived"), nullptr);
  sim.frame();
  EXPECT_EQ(sim.world().roots().size(), 2u);
}

// --- children marked for destroy ----------------------------------------------------------------

TEST(Children, ATransformListsAChildUntilTheFrameFreesItAndTheWorldStopsFindingItAtOnce) {
  Scene s;
  Transform& p = s.p->transform();
  // The mark alone hides C from world lookups, while its parent's transform goes on listing it
  // until the frame frees it.
  s.sim.world().destroy(s.c);
  // The child still answers during the frame: the transform's count, index and path agree.
  EXPECT_EQ(p.childCount(), 1);
  EXPECT_EQ(p.child(0), &s.c->transform());
  EXPECT_EQ(p.find("C"), &s.c->transform());
  // Scene lookups skip it.
  EXPECT_EQ(s.sim.find("P/C"), nullptr);
  EXPECT_EQ(s.sim.find("C"), nullptr);
  s.sim.frame();
  EXPECT_EQ(p.childCount(), 0);
  // An index past the last child gives null.
  EXPECT_EQ(p.child(0), nullptr);
  EXPECT_EQ(p.find("C"), nullptr);
}

TEST(Children, APathLookupFindsTheLiveOneOfTwoNamesakes) {
  Scene s;
  // The twin is made after C, and C is then marked. A lookup that gave up at the first matching
  // name could miss the live one.
  Object* twin = s.make("C", s.p);
  s.sim.world().destroy(s.c);
  EXPECT_EQ(s.sim.find("P/C"), twin);
}

}  // namespace
