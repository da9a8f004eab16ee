// The world's list of components with steps: a class without a step leaves that pass, and the
// list follows components that are disabled, destroyed (at the end of the frame or at once,
// in the middle of a pass), re-enabled, made mid-frame or carried into the next scene. Also
// starts that wait for an activation, an enable or a move out of a dying tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

std::vector<std::string> gSteps;

// Has a frame step only: it writes "<label>".
class Ticker : public Component {
 public:
  explicit Ticker(std::string label) : label(std::move(label)) {}
  void update() override { gSteps.push_back(label); }
  std::string label;
};

// Has no step of its own: after its first frame it is in no pass, and must not drag a
// neighbour's entry out with it.
class Quiet : public Component {};

// Only a late step or only a physics step.
class LateOnly : public Component {
 public:
  void lateUpdate() override { gSteps.push_back("late"); }
};
class FixedOnly : public Component {
 public:
  void fixedUpdate() override { gSteps.push_back("fixed"); }
};

class StepsTest : public ::testing::Test {
 protected:
  void SetUp() override { gSteps.clear(); }
  Ticker* ticker(const std::string& label) {
    return sim.world().createObject(label)->addComponent<Ticker>(label);
  }
  std::vector<std::string> frame() {
    gSteps.clear();
    sim.frame();
    return gSteps;
  }
  using Steps = std::vector<std::string>;
  Sim sim;
};

TEST_F(StepsTest, ClassesWithoutAStepLeaveThePassOthersKeepTheirOrder) {
  // Quiet ones between the tickers: their entries go, and the tickers' entries move.
  for (int i = 0; i < 40; ++i) {
    sim.world().createObject("q")->addComponent<Quiet>();
    if (i % 10 == 0) ticker("t" + std::to_string(i / 10));
  }
  EXPECT_EQ(frame(), (Steps{"t0", "t1", "t2", "t3"}));
  EXPECT_EQ(frame(), (Steps{"t0", "t1", "t2", "t3"}));
  // A ticker destroyed after the list was compacted takes only its own entry.
  sim.world().destroy(sim.find("t1"));
  EXPECT_EQ(frame(), (Steps{"t0", "t2", "t3"}));  // marked: no step, freed at the end
  EXPECT_EQ(frame(), (Steps{"t0", "t2", "t3"}));
  ticker("t4");
  EXPECT_EQ(frame(), (Steps{"t0", "t2", "t3", "t4"}));
}

TEST_F(StepsTest, LateAndPhysicsStepsAloneAreKept) {
  sim.world().createObject("L")->addComponent<LateOnly>();
  sim.world().createObject("F")->addComponent<FixedOnly>();
  sim.runFrames(3);
  gSteps.clear();
  sim.runSeconds(0.2f);  // ten physics steps, twelve frames
  EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), "fixed"), 10);
  EXPECT_EQ(std::count(gSteps.begin(), gSteps.end(), "late"), 12);
}

TEST_F(StepsTest, DisabledOrInactiveGetNoStepAndComeBackInCreationOrder) {
  Ticker* a = ticker("a");
  Ticker* b = ticker("b");
  ticker("c");
  frame();
  a->setEnabled(false);
  b->object().setActive(false);
  EXPECT_EQ(frame(), (Steps{"c"}));
  EXPECT_EQ(frame(), (Steps{"c"}));
  a->setEnabled(true);
  b->object().setActive(true);
  EXPECT_EQ(frame(), (Steps{"a", "b", "c"}));
}

TEST_F(StepsTest, DestroyedAtOnceInTheMiddleOfAPass) {
  // "a" frees "b" and then "c"'s object from its own step; the pass goes on to "d".
  struct Killer : Ticker {
    using Ticker::Ticker;
    Ref<Object> first, second;
    void update() override {
      Ticker::update();
      if (Object* o = first.get()) world().destroyImmediate(o);
      if (Object* o = second.get()) world().destroyImmediate(o);
    }
  };
  auto* killer = sim.world().createObject("a")->addComponent<Killer>("a");
  ticker("b");
  ticker("c");
  ticker("d");
  frame();
  killer->first = sim.find("b");
  killer->second = sim.find("c");
  EXPECT_EQ(frame(), (Steps{"a", "d"}));  // ASan: no step reaches a freed component
  EXPECT_EQ(frame(), (Steps{"a", "d"}));
}

TEST_F(StepsTest, ADestroyedComponentOnALiveObjectLeavesAlone) {
  Ticker* a = ticker("a");
  Ticker* second = a->object().addComponent<Ticker>("a2");
  ticker("b");
  frame();
  sim.world().destroy(second);
  frame();
  EXPECT_EQ(frame(), (Steps{"a", "b"}));
}

TEST_F(StepsTest, MadeDuringAStepStepsFromTheNextFrame) {
  struct Maker : Ticker {
    using Ticker::Ticker;
    bool made = false;
    void update() override {
      Ticker::update();
      if (made) return;
      made = true;
      world().createObject("new")->addComponent<Ticker>("new");
    }
  };
  sim.world().createObject("m")->addComponent<Maker>("m");
  ticker("z");
  EXPECT_EQ(frame(), (Steps{"m", "z"}));
  EXPECT_EQ(frame(), (Steps{"m", "z", "new"}));
}

TEST_F(StepsTest, ASurvivorKeepsSteppingInTheNextScene) {
  registerScene({"StepsA", 90, [] { world().createObject("a")->addComponent<Ticker>("a"); }});
  registerScene({"StepsB", 91, [] { world().createObject("b")->addComponent<Ticker>("b"); }});
  sim.loadScene("StepsA");
  Ticker* kept = ticker("kept");
  sim.world().dontDestroyOnLoad(&kept->object());
  EXPECT_EQ(frame(), (Steps{"a", "kept"}));
  sim.world().loadScene("StepsB");
  frame();
  EXPECT_EQ(frame(), (Steps{"kept", "b"}));
}

TEST_F(StepsTest, WaitingStartsRunOnceTheirComponentMayStart) {
  struct Starter : Component {
    int starts = 0;
    void start() override { ++starts; }
  };
  Object* hidden = sim.world().createObject("hidden");
  hidden->setActive(false);
  auto* onHidden = hidden->addComponent<Starter>();
  auto* disabled = sim.world().createObject("disabled")->addComponent<Starter>();
  disabled->setEnabled(false);
  sim.runFrames(3);
  EXPECT_EQ(onHidden->starts + disabled->starts, 0);
  // In a tree being destroyed, moved out of it by a frame step of the same frame.
  struct Mover : Component {
    Ref<Object> child;
    void update() override {
      if (Object* c = child.get()) c->transform().setParent(nullptr);
      child = nullptr;
    }
  };
  Object* dying = sim.world().createObject("dying");
  Object* child = sim.world().createObject("child", &dying->transform());
  sim.world().createObject("mover")->addComponent<Mover>()->child = child;
  auto* rescued = child->addComponent<Starter>();
  sim.world().destroy(dying);
  sim.frame();
  EXPECT_EQ(rescued->starts, 0) << "marked when the frame's starts ran";
  ASSERT_NE(sim.find("child"), nullptr);
  sim.frame();
  EXPECT_EQ(rescued->starts, 1);
  hidden->setActive(true);
  sim.frame();
  EXPECT_EQ(onHidden->starts, 1);
  disabled->setEnabled(true);
  sim.frame();
  EXPECT_EQ(disabled->starts, 1);
  sim.runFrames(2);
  EXPECT_EQ(onHidden->starts + disabled->starts + rescued->starts, 3);
}

}  // namespace
