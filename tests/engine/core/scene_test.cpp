// Scene loading at the end of the frame, survivors, message dispatch.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

class Receiver : public Component {
 public:
  std::vector<std::string> got;
  void awake() override {
    // The name given here is what postMessage looks up, and it need not match a C++ method. The
    // callback captures this, so it is valid only while the component lives.
    expose("GetVideoCallback", [this](const std::string& arg) { got.push_back(arg); });
  }
};

// Gives both scenes explicit indexes, so calling it again puts SceneB back at 1 even where a test
// has rebound that name to 7.
void registerTestScenes() {
  registerScene({"SceneA", 0, [] {
                   world().createObject("Main Camera")->addComponent<Receiver>();
                   world().createObject("OnlyInA");
                 }});
  registerScene({"SceneB", 1, [] { world().createObject("OnlyInB"); }});
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registerTestScenes();
    sim.loadScene("SceneA");
  }
  Sim sim;
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
  Object* keeper = sim.world().createObject("Keeper");
  sim.world().dontDestroyOnLoad(keeper);
  // The child is never marked itself; it survives because its parent does.
  Object* keeperChild = sim.world().createObject("KeeperChild", &keeper->transform());
  struct Loader : Component {
    bool sawOldSceneAfterRequest = false;
    void update() override {
      // The single sim.frame() below is frame 1, so the request is made from inside a running
      // update pass.
      if (time().frameCount() != 1) return;
      world().loadScene("SceneB");
      sawOldSceneAfterRequest = world().find("OnlyInA") != nullptr;
    }
  };
  auto* loader = sim.find("OnlyInA")->addComponent<Loader>();
  // Taken before the frame, since the load frees the component and leaves the raw pointer
  // dangling.
  Ref<Loader> loaderRef(loader);
  sim.frame();
  EXPECT_FALSE(loaderRef);  // went with its scene
  EXPECT_EQ(sim.world().activeSceneName(), "SceneB");
  EXPECT_EQ(sim.world().activeSceneIndex(), 1);
  EXPECT_EQ(sim.find("OnlyInA"), nullptr);
  EXPECT_NE(sim.find("OnlyInB"), nullptr);
  EXPECT_EQ(sim.find("Keeper"), keeper);
  EXPECT_EQ(sim.find("Keeper/KeeperChild"), keeperChild);
}

TEST_F(SceneTest, LoadByBuildIndexAndUnknownScenes) {
  sim.world().loadScene(1);
  sim.frame();
  EXPECT_EQ(sim.world().activeSceneName(), "SceneB");
  // An unknown name is reported in the log and the active scene stays, so the check after the
  // frame still finds SceneB.
  sim.world().loadScene("NoSuchScene");
  sim.frame();
  EXPECT_EQ(sim.world().activeSceneName(), "SceneB");
  EXPECT_TRUE(sim.logged("Scene 'NoSuchScene' couldn't be loaded: it is not in the build"));
}

TEST_F(SceneTest, MessagesAreDeliveredBetweenFramesToTheRegisteredMethod) {
  auto* r = sim.get<Receiver>("Main Camera");
  ASSERT_NE(r, nullptr);
  sim.world().postMessage("Main Camera", "GetVideoCallback", "true");
  EXPECT_TRUE(r->got.empty());  // not before the next frame
  sim.frame();
  EXPECT_EQ(r->got, std::vector<std::string>{"true"});
}

TEST_F(SceneTest, MessagesToMissingMethodsOrObjectsLogAndChangeNothing) {
  auto* r = sim.get<Receiver>("Main Camera");
  // Two separate failures: here the object exists but exposes no such name, and in the next call
  // no object has the name. Each logs its own text.
  sim.world().postMessage("Main Camera", "NoSuchMethod", "1");
  sim.world().postMessage("Nobody", "GetVideoCallback", "1");
  sim.frame();
  EXPECT_TRUE(r->got.empty());
  EXPECT_TRUE(sim.logged("SendMessage NoSuchMethod has no receiver on 'Main Camera'"));
  EXPECT_TRUE(sim.logged("SendMessage: no object named 'Nobody'"));
}

}  // namespace

namespace {

// Kept outside the component, which is already destroyed when the test reads the count.
int gNeverStartedStarts = 0;
struct NeverStarted : Component {
  void start() override { ++gNeverStartedStarts; }
};

TEST_F(SceneTest, ComponentsThatNeverStartedGoCleanlyWithTheirScene) {
  gNeverStartedStarts = 0;
  Object* hidden = sim.world().createObject("Hidden");
  // Inactive before the component is added, so its start stays pending and is still waiting when
  // the scene is unloaded.
  hidden->setActive(false);
  hidden->addComponent<NeverStarted>();
  sim.world().loadScene("SceneB");
  sim.runFrames(3);  // would read freed memory if the pending start outlived the component
  EXPECT_EQ(gNeverStartedStarts, 0);
  EXPECT_EQ(sim.world().activeSceneName(), "SceneB");
}

}  // namespace

namespace {

TEST_F(SceneTest, ReRegisteringANameKeepsItsBuildIndexUnlessGivenOne) {
  // An index of -1 means none is given: the builder is replaced and SceneB stays at 1.
  registerScene({"SceneB", -1, [] { world().createObject("NewB"); }});
  EXPECT_EQ(findScene("SceneB")->buildIndex, 1);
  sim.world().loadScene(1);
  sim.frame();
  EXPECT_NE(sim.find("NewB"), nullptr);  // the new builder, at the old index
  registerScene({"SceneB", 7, [] { world().createObject("OnlyInB"); }});
  EXPECT_EQ(findScene("SceneB")->buildIndex, 7);
}

}  // namespace

TEST(ExposedText, ReadsTheCurrentValueAndTheLastExposureWins) {
  Sim sim;
  Component* c = sim.world().createObject("Panel")->addComponent<Component>();
  std::string key = "Bird3";
  // Stores the function and not its result. The lambda captures key by reference, so the later
  // change to Bird4 shows up in the next read.
  c->exposeText("Key", [&] { return key; });
  key = "Bird4";
  EXPECT_EQ(c->exposedText("Key"), std::optional<std::string>("Bird4"));
  c->exposeText("Key", [] { return std::string("other"); });
  EXPECT_EQ(c->exposedText("Key"), std::optional<std::string>("other"));
  EXPECT_EQ(c->exposedText("key"), std::nullopt);  // names are case-sensitive
}

namespace {

// A load at once from inside a step pass: the survivors after the loader in the pass still
// get that frame's step, and the new scene's components wait for the next frame.
struct PassCase {
  const char* name;
  void (Component::*step)();
  // Counts update calls on a new component. A frame runs physics steps, then update, then
  // lateUpdate, so a load from fixedUpdate still leaves the update pass ahead (1), while a load
  // from update or lateUpdate comes too late for it (0).
  int newSceneFrameSteps;  // in the frame of the load
};

class Counter : public Component {
 public:
  int fixed = 0, frame = 0, late = 0;
  void fixedUpdate() override { ++fixed; }
  void update() override { ++frame; }
  void lateUpdate() override { ++late; }
};

class NowLoader : public Component {
 public:
  // Null matches no step, so nothing loads until the test picks the pass.
  void (Component::*when)() = nullptr;
  bool done = false;
  void fixedUpdate() override { maybeLoad(&Component::fixedUpdate); }
  void update() override { maybeLoad(&Component::update); }
  void lateUpdate() override { maybeLoad(&Component::lateUpdate); }
  void maybeLoad(void (Component::*step)()) {
    if (done || step != when) return;
    // Set before the load because the loader survives it: without the flag it would load Crowded
    // again in every later frame.
    done = true;
    world().loadSceneNow("Crowded");
  }
};

class LoadFromAStep : public ::testing::TestWithParam<PassCase> {};

TEST_P(LoadFromAStep, SurvivorsLaterInThePassStillStep) {
  registerTestScenes();
  // Enough new components to move the step list in memory.
  registerScene({"Crowded", 2, [] {
                   for (int i = 0; i < 64; ++i)
                     world().createObject("New")->addComponent<Counter>();
                 }});
  Sim sim{Sim::Options{.frameSeconds = 0.02}};  // one physics step a frame
  sim.loadScene("SceneA");
  auto keep = [&](const char* name) {
    Object* o = sim.world().createObject(name);
    sim.world().dontDestroyOnLoad(o);
    return o->addComponent<Counter>();
  };
  // Components step in creation order: First, eight Gone, the loader, eight Gone, Last. First has
  // therefore stepped before the load, and Last must still be reached after it in the same pass.
  Counter* first = keep("First");
  // Scene objects between the survivors: the load frees their entries.
  for (int i = 0; i < 8; ++i) sim.world().createObject("Gone")->addComponent<Counter>();
  Object* loaderObject = sim.world().createObject("Loader");
  sim.world().dontDestroyOnLoad(loaderObject);
  auto* loader = loaderObject->addComponent<NowLoader>();
  for (int i = 0; i < 8; ++i) sim.world().createObject("Gone")->addComponent<Counter>();
  Counter* last = keep("Last");
  sim.frame();  // starts everything
  // Set after the starting frame, so the load falls in the second frame, when each survivor
  // already has one step of every kind.
  loader->when = GetParam().step;
  sim.frame();
  ASSERT_TRUE(loader->done);
  EXPECT_EQ(sim.world().activeSceneName(), "Crowded");
  for (Counter* c : {first, last}) {
    SCOPED_TRACE(c->name());
    // One step from the starting frame and one from the frame of the load: 1 would mean a survivor
    // was skipped, 3 that it was stepped twice.
    EXPECT_EQ(c->fixed, 2);
    EXPECT_EQ(c->frame, 2);
    EXPECT_EQ(c->late, 2);
  }
  EXPECT_EQ(sim.find("Gone"), nullptr);
  // The new scene's components start before the next frame pass.
  auto* fresh = sim.find("New")->getComponent<Counter>();
  EXPECT_EQ(fresh->frame, GetParam().newSceneFrameSteps);
  sim.frame();
  // One ordinary frame adds one update whatever pass the load came from: 1 becomes 2 for Physics,
  // 0 becomes 1 for Frame and Late.
  EXPECT_EQ(fresh->frame, GetParam().newSceneFrameSteps + 1);
  EXPECT_EQ(last->frame, 3);
}

INSTANTIATE_TEST_SUITE_P(Core, LoadFromAStep,
                         ::testing::Values(PassCase{"Physics", &Component::fixedUpdate, 1},
                                           PassCase{"Frame", &Component::update, 0},
                                           PassCase{"Late", &Component::lateUpdate, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
