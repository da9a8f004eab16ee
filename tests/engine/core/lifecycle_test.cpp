// Lifecycle and frame order of components, destroy rules and handles.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/statics.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Drives a Sim frame by frame and compares the order of the calls that components receive with a
// written-out sequence. The recording components append to this shared list, or to a vector of the
// test's own, at the moment each call arrives. The fixture empties the list before each test body,
// and some tests empty it again to drop the events of creation. The tests at the end use no
// recorder: they change process-wide values under one Sim and check that a second Sim starts
// without the change.
std::vector<std::string> gEvents;

// Records every lifecycle call as "<label>:<step>".
class Recorder : public Component {
 public:
  explicit Recorder(std::string label) : label_(std::move(label)) {}
  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void start() override { note("start"); }
  void fixedUpdate() override {
    if (recordSteps) note("fixed");
  }
  void update() override {
    // Steps are recorded on request, so tests about waking, enabling and destroying are not
    // flooded with an entry per frame.
    if (recordSteps) note("update");
    // Calling an empty std::function throws, hence the check. The hook gets the recorder itself
    // and runs inside the update step, which lets a test create objects in the middle of a frame.
    if (onUpdate) onUpdate(*this);
  }
  void lateUpdate() override {
    if (recordSteps) note("late");
  }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
  void note(const std::string& what) { gEvents.push_back(label_ + ":" + what); }

  bool recordSteps = false;
  std::function<void(Recorder&)> onUpdate;

 private:
  std::string label_;
};

class LifecycleTest : public ::testing::Test {
 protected:
  void SetUp() override { gEvents.clear(); }
  Sim sim;
};

TEST_F(LifecycleTest, CreationEnableStartStepsDisableDestroyInOrder) {
  Object* o = sim.world().createObject("A");
  auto* r = o->addComponent<Recorder>("a");
  r->recordSteps = true;
  // Adding a component to an active object runs awake and onEnable inside addComponent; start
  // waits for the next frame.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a:awake", "a:enable"}));
  sim.frame();
  // 1/60 s is less than one physics step (0.02 s): no fixed step on the first frame.
  EXPECT_EQ(gEvents,
            (std::vector<std::string>{"a:awake", "a:enable", "a:start", "a:update", "a:late"}));
  gEvents.clear();
  // Disabling reports at once. The destroy that follows must not report a second disable, and its
  // onDestroy comes only with the next frame.
  r->setEnabled(false);
  sim.world().destroy(o);
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a:disable"}));
  sim.frame();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"a:disable", "a:destroy"}));
}

TEST_F(LifecycleTest, TemplateCopyWakesOnlyOnceTheTreeIsBuilt) {
  int childSeenAtAwake = -1;
  struct Probe : Component {
    // Points at a local of the test, so the result can be read without reaching into the copied
    // object.
    int* seen;
    explicit Probe(int* s) : seen(s) {}
    void awake() override { *seen = object().transform().childCount(); }
  };
  Template t{"Tree", [&] {
               Object* root = world().createObject("Root");
               // The probe is added before the child exists. An awake fired straight from
               // addComponent would store 0; the expected 1 shows that instantiate holds awake
               // back until the builder has returned.
               root->addComponent<Probe>(&childSeenAtAwake);
               world().createObject("Child", &root->transform());
               return root;
             }};
  Object* copy = sim.world().instantiate(t, Vec3{1, 2, 0}, Quat::identity());
  EXPECT_EQ(childSeenAtAwake, 1);
  EXPECT_EQ(copy->transform().position(), (Vec3{1, 2, 0}));
}

TEST_F(LifecycleTest, ObjectCopiedDuringFrameStepStartsBeforeItsFirstStep) {
  Object* spawner = sim.world().createObject("Spawner");
  auto* s = spawner->addComponent<Recorder>("s");
  s->onUpdate = [](Recorder& self) {
    // Update runs in each frame, so without this check the second frame would spawn another object
    // and mix its events into the list.
    if (world().find("Spawned")) return;
    Object* o = world().createObject("Spawned");
    o->addComponent<Recorder>("n")->recordSteps = true;
  };
  sim.frame();
  sim.frame();
  std::vector<std::string> spawned;
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  for (auto& e : gEvents)
    if (e.rfind("n:", 0) == 0) spawned.push_back(e);
  // Must stop the test when it fails, because the entries up to index 3 are read below.
  ASSERT_GE(spawned.size(), 4u);
  EXPECT_EQ(spawned[0], "n:awake");
  EXPECT_EQ(spawned[1], "n:enable");
  EXPECT_EQ(spawned[2], "n:start");
  // Its first step of any kind comes after start.
  EXPECT_NE(spawned[3], "n:start");
}

TEST_F(LifecycleTest, FrameOrderOfPhases) {
  struct Phases : Component {
    std::vector<std::string>& out;
    explicit Phases(std::vector<std::string>& o) : out(o) {}
    void start() override {
      // The four routines begin in start, during the first frame, so their first waits run out in
      // the second frame, the one that is compared.
      startRoutine(ticks());
      startRoutine(endOfFrame());
      startRoutine(timed());
      startRoutine(fixed());
    }
    void fixedUpdate() override { out.push_back("fixed"); }
    void update() override { out.push_back("update"); }
    void lateUpdate() override { out.push_back("late"); }
    void onDestroy() override { out.push_back("destroy"); }
    Routine ticks() {
      co_await wait::nextFrame();
      out.push_back("routine-next-frame");
    }
    Routine timed() {
      // Shorter than the 0.025 s frame, so the wait is over by the next frame.
      co_await wait::seconds(0.01f);
      out.push_back("routine-seconds");
    }
    Routine endOfFrame() {
      co_await wait::nextFrame();
      // The first wait moves the routine into the second frame; this one then holds it until after
      // the draw.
      co_await wait::endOfFrame();
      out.push_back("routine-end-of-frame");
      // Called after drawing, yet onDestroy still arrives within the same frame, as the last
      // entry.
      world().destroy(&object());
    }
    Routine fixed() {
      co_await wait::nextFrame();
      // The second frame's physics step has already run when the first wait ends, so this one
      // waits for a step in the third frame.
      co_await wait::fixedStep();
      out.push_back("routine-fixed");
    }
  };
  std::vector<std::string> out;
  Object* o = sim.world().createObject("P");
  o->addComponent<Phases>(out);
  sim.world().onDraw = [&] { out.push_back("draw"); };
  // A 0.025 s frame holds one 0.02 s step and carries 0.005 s over. The second frame then has 0.03
  // s to spend, which is still one step, so the list holds a single "fixed".
  sim.setFrameSeconds(0.025f);  // one physics step per frame
  sim.frame();
  // Drops the first frame, in which the component starts and its routines reach their first waits.
  out.clear();
  sim.frame();
  EXPECT_EQ(out,
            (std::vector<std::string>{"fixed", "update", "routine-next-frame", "routine-seconds",
                                      "late", "draw", "routine-end-of-frame", "destroy"}));
  EXPECT_EQ(sim.find("P"), nullptr);
  out.clear();
  sim.frame();
  // The fixed-step routine never ran: its object went at the end of the previous frame.
  EXPECT_EQ(out, (std::vector<std::string>{"draw"}));
}

TEST_F(LifecycleTest, DestroyIsDeferredAndHandlesReadNullAfter) {
  Object* o = sim.world().createObject("Doomed");
  Object* child = sim.world().createObject("Kid", &o->transform());
  auto* r = child->addComponent<Recorder>("k");
  Ref<Object> ref(o);
  // Only the parent is destroyed below; this handle shows that components on its children go with
  // it.
  Ref<Recorder> compRef(r);
  sim.world().destroy(o);
  ASSERT_TRUE(ref);  // still answers during this frame
  EXPECT_EQ(ref->name(), "Doomed");
  EXPECT_EQ(sim.find("Doomed"), nullptr);  // but is no longer found
  sim.frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(compRef);
  EXPECT_EQ(ref.get(), nullptr);
  // A new object may reuse the slot: the old handle must still read null.
  Object* fresh = sim.world().createObject("Fresh");
  EXPECT_FALSE(ref);
  EXPECT_TRUE(Ref<Object>(fresh));
}

TEST_F(LifecycleTest, DestroyImmediateIsGoneAtOnce) {
  Object* o = sim.world().createObject("Now");
  o->addComponent<Recorder>("n");
  Ref<Object> ref(o);
  sim.world().destroyImmediate(o);
  EXPECT_FALSE(ref);
  // No frame runs in this test, so onDestroy must have been called before destroyImmediate
  // returned.
  EXPECT_EQ(gEvents.back(), "n:destroy");
}

// The first instance wins; later copies destroy themselves on creation.
struct Single : Component {
  // A plain static lives longer than any one Sim, which is why the test clears it before creating
  // the first instance.
  static inline Single* instance = nullptr;
  void awake() override {
    if (instance && instance != this) {
      // Destruction is deferred, so the object still exists when awake returns. The world has to
      // notice the request and skip onEnable, start and update for it. Leaving before the
      // assignment below keeps the first instance registered.
      world().destroy(&object());
      return;
    }
    instance = this;
  }
  void start() override { gEvents.push_back("start:" + name()); }
  void update() override { gEvents.push_back("update:" + name()); }
  void onEnable() override { gEvents.push_back("enable:" + name()); }
};

TEST_F(LifecycleTest, DuplicateThatDestroysItselfOnCreationGetsNoFurtherCalls) {
  Single::instance = nullptr;
  sim.world().createObject("first")->addComponent<Single>();
  sim.world().createObject("second")->addComponent<Single>();
  sim.frame();
  // An "enable:second" here would mean that a component was enabled after asking for its own
  // destruction in awake.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"enable:first", "start:first", "update:first"}));
  EXPECT_EQ(sim.find("second"), nullptr);
}

TEST_F(LifecycleTest, DeactivationDisablesChildrenAndReactivationEnables) {
  Object* parent = sim.world().createObject("Parent");
  Object* child = sim.world().createObject("Child", &parent->transform());
  child->addComponent<Recorder>("c");
  // Removes the awake and enable events of creation, so that only the effects of the two switches
  // remain.
  gEvents.clear();
  parent->setActive(false);
  // The child's own switch stays on; it is inactive because its parent is. That is how turning the
  // parent back on can restore it.
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->setActive(true);
  // Reactivation enables again but does not repeat awake. No start appears because no frame has
  // run.
  EXPECT_EQ(gEvents, (std::vector<std::string>{"c:disable", "c:enable"}));
}

TEST_F(LifecycleTest, ComponentOnInactiveObjectWakesOnFirstActivation) {
  Object* o = sim.world().createObject("Sleeper");
  // Must come before addComponent: on an active object awake would run at once.
  o->setActive(false);
  o->addComponent<Recorder>("z");
  sim.frame();
  EXPECT_TRUE(gEvents.empty());
  o->setActive(true);
  sim.frame();
  EXPECT_EQ(gEvents, (std::vector<std::string>{"z:awake", "z:enable", "z:start"}));
}

TEST_F(LifecycleTest, TimeScaleZeroStopsPhysicsStepsButNotFrameSteps) {
  Object* o = sim.world().createObject("T");
  auto* r = o->addComponent<Recorder>("t");
  r->recordSteps = true;
  // Physics steps follow the scaled clock, which now stands still. Frame steps go on with a delta
  // time of 0, while the unscaled delta keeps its real length.
  sim.world().time().setTimeScale(0);
  gEvents.clear();
  sim.runFrames(10);
  int fixed = 0, updates = 0;
  for (auto& e : gEvents) {
    // The comparison adds 1 for a match and 0 otherwise.
    fixed += e == "t:fixed";
    updates += e == "t:update";
  }
  EXPECT_EQ(fixed, 0);
  EXPECT_EQ(updates, 10);
  EXPECT_EQ(sim.world().time().deltaTime(), 0.0f);
  EXPECT_GT(sim.world().time().unscaledDeltaTime(), 0.0f);
}

TEST_F(LifecycleTest, PhysicsStepsCatchUpWithTheScaledClock) {
  Object* o = sim.world().createObject("T");
  auto* r = o->addComponent<Recorder>("t");
  r->recordSteps = true;
  gEvents.clear();
  sim.runSeconds(1.0f);  // 60 frames of 1/60 s
  int fixed = 0;
  for (auto& e : gEvents) fixed += e == "t:fixed";
  // 1 s / 0.02 s = 50 steps spread over 60 frames. Some frames therefore run no step, and their
  // time must be carried over rather than dropped.
  EXPECT_EQ(fixed, 50);
}

TEST_F(LifecycleTest, TransformReparentKeepsOrDropsWorldPose) {
  Object* a = sim.world().createObject("A");
  a->transform().setPosition({10, 0, 0});
  a->transform().setLocalEulerAngles({0, 0, 90});
  Object* b = sim.world().createObject("B");
  b->transform().setPosition({10, 5, 0});
  // True keeps the world pose, so the local one is recalculated. B lies (0, 5) from A; undoing A's
  // 90 degree turn gives (5, 0), the local x checked below.
  b->transform().setParent(&a->transform(), true);
  EXPECT_NEAR(b->transform().position().x, 10, 1e-4);
  EXPECT_NEAR(b->transform().position().y, 5, 1e-4);
  EXPECT_NEAR(b->transform().localPosition().x, 5, 1e-4);  // rotated into A's frame
  Object* c = sim.world().createObject("C");
  c->transform().setPosition({1, 0, 0});
  // False keeps the local numbers and lets the world pose change: (1, 0, 0) turned by 90 degrees
  // is (0, 1, 0), and adding A's position gives (10, 1, 0).
  c->transform().setParent(&a->transform(), false);
  EXPECT_EQ(c->transform().localPosition(), (Vec3{1, 0, 0}));
  EXPECT_NEAR(c->transform().position().y, 1, 1e-4);
  EXPECT_EQ(a->transform().find("B"), &b->transform());
  Object* d = sim.world().createObject("D", &b->transform());
  EXPECT_EQ(a->transform().find("B/D"), &d->transform());
  // A path given to the world begins with the root's name, while one given to a transform begins
  // below that transform.
  EXPECT_EQ(sim.world().find("A/B/D"), d);
  EXPECT_EQ(a->transform().find("B/X"), nullptr);
}

// Process statics: each Sim is a fresh process.
struct Counter {
  int value = 0;
};
Static<Counter> gCounter;

TEST(ProcessStatics, EverySimulatedProcessStartsFresh) {
  {
    // The inner block ends this Sim before the next one is created, so the two never overlap.
    Sim sim;
    gCounter->value = 41;
  }
  Sim sim;
  EXPECT_EQ(gCounter->value, 0);
}

// The engine's own process-wide values start fresh too.
struct ProcessValueCase {
  const char* name;
  // Moves the value away from its initial state; fresh then tells whether it is back there.
  std::function<void()> set;
  std::function<bool()> fresh;
};

class ProcessValues : public ::testing::TestWithParam<ProcessValueCase> {};

TEST_P(ProcessValues, ResetWithEveryNewSimulatedProcess) {
  {
    Sim first;
    GetParam().set();
    // Proves that set had an effect. Without it, a setter that did nothing would let the final
    // check pass.
    ASSERT_FALSE(GetParam().fresh());
  }
  Sim second;
  EXPECT_TRUE(GetParam().fresh());
}

bool gHandlerCalled = false;
const ProcessValueCase kProcessValues[] = {
    {"Autoplay", [] { application::setAutoplay(true); }, [] { return !application::autoplay(); }},
    {"Quit", [] { application::quit(); }, [] { return !application::quitRequested(); }},
    {"LinkHandler",
     [] {
       application::setOpenURLHandler([](const std::string&) { gHandlerCalled = true; });
       application::openURL("https://example.com");
     },
     [] {
       // The call in set has already raised the flag, so it is lowered before the URL is opened
       // again. With a handler installed the flag goes up and the result is false; without one the
       // engine logs the URL instead, and both halves must hold.
       gHandlerCalled = false;
       application::openURL("https://example.com");
       return !gHandlerCalled && logging::wasLogged("Open URL: https://example.com");
     }},
};
// The name of each case becomes part of a gtest test name, so it must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Core, ProcessValues, ::testing::ValuesIn(kProcessValues),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
