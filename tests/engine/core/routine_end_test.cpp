// Routines whose end or whose condition runs game code that starts, stops or ends routines and
// their owners, and conditions that capture values with destructors. Run under AddressSanitizer
// these show any use of a freed record or frame.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Runs its action when the routine's frame is destroyed (a scope guard).
struct OnEnd {
  std::function<void()> action;
  ~OnEnd() {
    if (action) action();
  }
};

class Worker : public Component {
 public:
  int steps = 0;
  Routine guarded(std::function<void()> onEnd, int frames) {
    OnEnd guard{std::move(onEnd)};
    for (int i = 0; i < frames; ++i) co_await wait::nextFrame();
  }
  Routine counting() {
    for (;;) {
      ++steps;
      co_await wait::nextFrame();
    }
  }
  Routine waitingFor(std::function<bool()> condition, bool* resumed) {
    co_await wait::until([&condition] { return condition(); });
    *resumed = true;
  }
};

// How the guarded routine ends.
enum class End { Returns, StoppedByHandle, StopAll, OwnerDeactivated, OwnerDestroyed, TearDown };
// What its guard does then.
enum class Act { StartsMany, StopsOwnersRoutines, DeactivatesOwner, StopsItself, DestroysOwnerNow };

struct EndCase {
  const char* name;
  End end;
};
struct ActCase {
  const char* name;
  Act act;
};

class RoutineEnd : public ::testing::TestWithParam<std::tuple<EndCase, ActCase>> {};

TEST_P(RoutineEnd, GameCodeRunByTheEndCannotBreakTheScheduler) {
  const End end = std::get<0>(GetParam()).end;
  const Act act = std::get<1>(GetParam()).act;
  std::optional<Sim> sim(std::in_place);
  Worker* owner = sim->world().createObject("Owner")->addComponent<Worker>();
  Worker* other = sim->world().createObject("Other")->addComponent<Worker>();
  Ref<Worker> ownerRef(owner), otherRef(other);
  RoutineHandle self;
  std::vector<RoutineHandle> started;
  auto action = [&] {
    Worker* o = ownerRef.get();
    switch (act) {
      case Act::StartsMany:
        // Enough to move the scheduler's records in memory.
        if (Worker* w = otherRef.get())
          for (int i = 0; i < 200; ++i) started.push_back(w->startRoutine(w->counting()));
        break;
      case Act::StopsOwnersRoutines:
        if (o) o->stopAllRoutines();
        break;
      case Act::DeactivatesOwner:
        if (o) o->object().setActive(false);
        break;
      case Act::StopsItself:
        if (o) o->stopRoutine(self);
        break;
      case Act::DestroysOwnerNow:
        if (o) world().destroyImmediate(&o->object());
        break;
    }
  };
  // Routines of the owner before and after the guarded one, and others elsewhere.
  RoutineHandle before = owner->startRoutine(owner->counting());
  self = owner->startRoutine(owner->guarded(action, 1));
  RoutineHandle after = owner->startRoutine(owner->counting());
  RoutineHandle elsewhere = other->startRoutine(other->counting());

  switch (end) {
    case End::Returns:
      sim->frame();
      break;
    case End::StoppedByHandle:
      owner->stopRoutine(self);
      break;
    case End::StopAll:
      owner->stopAllRoutines();
      break;
    case End::OwnerDeactivated:
      owner->object().setActive(false);
      break;
    case End::OwnerDestroyed:
      sim->world().destroy(&owner->object());
      sim->frame();
      break;
    case End::TearDown:
      sim.reset();
      EXPECT_TRUE(self.done() && before.done() && after.done() && elsewhere.done());
      for (const RoutineHandle& h : started)
        EXPECT_FALSE(h.valid()) << "started while the world goes";
      return;
  }
  EXPECT_TRUE(self.done());
  const int otherSteps = other->steps;
  sim->runFrames(2);
  EXPECT_FALSE(elsewhere.done());
  const bool ownerEnds = end != End::Returns && end != End::StoppedByHandle;
  const bool actEndsOwner = act != Act::StartsMany && act != Act::StopsItself;
  EXPECT_EQ(before.done(), ownerEnds || actEndsOwner);
  EXPECT_EQ(after.done(), ownerEnds || actEndsOwner);
  if (act == Act::StartsMany) {
    ASSERT_EQ(started.size(), 200u);
    for (const RoutineHandle& h : started) EXPECT_FALSE(h.done());
    EXPECT_EQ(other->steps, otherSteps + 2 * 201);  // every routine of it resumed each frame
  }
  EXPECT_EQ(bool(ownerRef), act != Act::DestroysOwnerNow && end != End::OwnerDestroyed);
}

const EndCase kEnds[] = {{"Returns", End::Returns},
                         {"StoppedByHandle", End::StoppedByHandle},
                         {"StopAll", End::StopAll},
                         {"OwnerDeactivated", End::OwnerDeactivated},
                         {"OwnerDestroyed", End::OwnerDestroyed},
                         {"TearDown", End::TearDown}};
const ActCase kActs[] = {{"StartsMany", Act::StartsMany},
                         {"StopsOwnersRoutines", Act::StopsOwnersRoutines},
                         {"DeactivatesOwner", Act::DeactivatesOwner},
                         {"StopsItself", Act::StopsItself},
                         {"DestroysOwnerNow", Act::DestroysOwnerNow}};

INSTANTIATE_TEST_SUITE_P(Core, RoutineEnd,
                         ::testing::Combine(::testing::ValuesIn(kEnds), ::testing::ValuesIn(kActs)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" +
                                  std::get<1>(info.param).name;
                         });

// A condition that ends its routine's owner in one way or another: the routine never resumes,
// and the condition's own captures stay readable until it returns.
struct ConditionCase {
  const char* name;
  std::function<void(Worker&, RoutineHandle&)> act;
  bool resumes;        // whether the routine goes on after the condition holds
  bool ownerSurvives;  // past the end of the frame
};

class ConditionEndsOwner : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(ConditionEndsOwner, TheRoutineResumesOnlyIfItsOwnerStillMay) {
  const ConditionCase& c = GetParam();
  Sim sim;
  Worker* owner = sim.world().createObject("Owner")->addComponent<Worker>();
  Ref<Worker> ownerRef(owner);
  RoutineHandle self;
  int reads = 0;
  int* counter = &reads;
  std::string text(64, 'x');  // on the heap: a freed condition would be seen reading it
  std::function<bool()> condition = [&c, owner, &self, counter, text] {
    c.act(*owner, self);
    *counter += int(text.size());  // captures read after the act
    return true;
  };
  bool resumed = false;
  self = owner->startRoutine(owner->waitingFor(std::move(condition), &resumed));
  sim.frame();
  EXPECT_EQ(reads, 64);
  EXPECT_EQ(resumed, c.resumes);
  EXPECT_TRUE(self.done());
  sim.frame();
  EXPECT_EQ(bool(ownerRef), c.ownerSurvives);
  EXPECT_EQ(reads, 64) << "the condition ran again";
}

const ConditionCase kConditionCases[] = {
    {"DeactivatesOwner", [](Worker& o, RoutineHandle&) { o.object().setActive(false); }, false,
     true},
    {"StopsOwnersRoutines", [](Worker& o, RoutineHandle&) { o.stopAllRoutines(); }, false, true},
    {"StopsItself", [](Worker& o, RoutineHandle& self) { o.stopRoutine(self); }, false, true},
    {"DestroysOwnerNow", [](Worker& o, RoutineHandle&) { world().destroyImmediate(&o.object()); },
     false, false},
    {"MarksOwnerForDestroy", [](Worker& o, RoutineHandle&) { world().destroy(&o.object()); }, false,
     false},
    {"MarksItsComponentForDestroy", [](Worker& o, RoutineHandle&) { world().destroy(&o); }, false,
     false},
    // Disabling keeps routines: this one goes on.
    {"DisablesOwner", [](Worker& o, RoutineHandle&) { o.setEnabled(false); }, true, true},
};

INSTANTIATE_TEST_SUITE_P(Core, ConditionEndsOwner, ::testing::ValuesIn(kConditionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A wait whose callable has destructors is named before it is awaited (see routine.h).
template <class A>
concept HasOwnCoAwait = requires(A& a) {
  a.operator co_await();
};
template <class A>
concept AwaitableAsTemporary = !HasOwnCoAwait<A> || requires(A && a) {
  std::move(a).operator co_await();
};

auto withString = [s = std::string("held")] { return !s.empty(); };
auto withPointer = [p = std::make_shared<int>(1)] { return *p > 0; };
Worker* someWorker = nullptr;
auto withThis = [w = someWorker] { return w != nullptr; };
Ref<Object> someRef;
auto withRef = [r = someRef] { return !r; };

static_assert(!AwaitableAsTemporary<decltype(wait::until(withString))>);
static_assert(!AwaitableAsTemporary<decltype(wait::until(withPointer))>);
static_assert(!AwaitableAsTemporary<decltype(wait::whileTrue(withPointer))>);
static_assert(AwaitableAsTemporary<decltype(wait::until(withThis))>);
static_assert(AwaitableAsTemporary<decltype(wait::until(withRef))>);

class Holder : public Component {
 public:
  std::string seen;
  Routine untilShared(std::shared_ptr<int> value, std::string name) {
    auto set = wait::until([value, name] { return *value > 0 && name == "gate"; });
    co_await set;
    seen = name + std::to_string(*value);
    auto cleared = wait::whileTrue([value, names = std::vector<std::string>{name, name}] {
      return *value > 0 && names.size() == 2;
    });
    co_await cleared;
    seen += " cleared";
  }
  Routine child(std::string text) {
    co_await wait::nextFrame();
    seen += text;
  }
  // A routine started in the operand of its co_await (its argument has a destructor).
  Routine parent() {
    co_await startRoutine(child(std::string(40, 'c')));
    seen += " after";
  }
};

TEST(RoutineConditions, CapturesWithDestructorsLiveUntilTheWaitEnds) {
  Sim sim;
  auto* h = sim.world().createObject("H")->addComponent<Holder>();
  auto value = std::make_shared<int>(0);
  RoutineHandle r = h->startRoutine(h->untilShared(value, "gate"));
  sim.runFrames(3);
  EXPECT_EQ(h->seen, "");
  EXPECT_GT(value.use_count(), 1);  // the waiting condition holds it
  *value = 5;
  sim.frame();
  EXPECT_EQ(h->seen, "gate5");
  *value = 0;
  sim.frame();
  EXPECT_EQ(h->seen, "gate5 cleared");
  EXPECT_TRUE(r.done());
  EXPECT_EQ(value.use_count(), 1);  // every copy released once
}

TEST(RoutineConditions, ARoutineStartedInsideTheAwaitRunsAndIsAwaited) {
  Sim sim;
  auto* h = sim.world().createObject("H")->addComponent<Holder>();
  RoutineHandle r = h->startRoutine(h->parent());
  sim.runFrames(3);
  EXPECT_EQ(h->seen, std::string(40, 'c') + " after");
  EXPECT_TRUE(r.done());
}

}  // namespace
