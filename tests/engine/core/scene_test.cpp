// Scene loading at the end of the frame, survivors, message dispatch.
#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/testing/sim.h"

using namespace engine;

namespace {

// Registers two small scenes, loads the first, and checks what a scene change removes, what it
// keeps and how posted messages reach a component. Requests to load a scene or deliver a message
// are only queued; the next frame() carries them out, so the checks come after it. Receiver
// exposes one method by name and stores each argument it gets, which shows whether a message
// arrived. The last test needs no scene and reads exposed text straight from a component.
class Receiver : public Component {
 public:
  std::vector<std::string> got;
  void awake() override {
    // Exposed in awake, so the name can be reached as soon as the scene has been built.
    expose("GetVideoCallback", [this](const std::string& arg) { got.push_back(arg); });
  }
};

void registerTestScenes() {
  // The builder runs on each load and creates its objects in the world that is current at that
  // time.
  registerScene({"SceneA", 0, [] {
                   world().createObject("Main Camera")->addComponent<Receiver>();
                   world().createObject("OnlyInA");
                 }});
  registerScene({"SceneB", 1, [] { world().createObject("OnlyInB"); }});
}

class SceneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before the load, because a scene name that was never registered is refused.
    registerTestScenes();
    sim.loadScene("SceneA");
  }
  Sim sim;
};

TEST_F(SceneTest, LoadHappensAtTheEndOfTheFrameAndKeepsSurvivors) {
  Object* keeper = sim.world().createObject("Keeper");
  // Only the root is marked; its child has to survive through the parent.
  sim.world().dontDestroyOnLoad(keeper);
  Object* keeperChild = sim.world().createObject("KeeperChild", &keeper->transform());
  struct Loader : Component {
    bool sawOldSceneAfterRequest = false;
    void update() override {
      // Limits the request to the first frame.
      if (time().frameCount() != 1) return;
      world().loadScene("SceneB");
      sawOldSceneAfterRequest = world().find("OnlyInA") != nullptr;
    }
  };
  auto* loader = sim.find("OnlyInA")->addComponent<Loader>();
  // The raw pointer dangles once the scene has gone; the handle can still be asked.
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
  // An unknown name is logged and leaves SceneB active.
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
  // Fails at the second lookup, since the object exists but the method does not; the next message
  // already fails at the object.
  sim.world().postMessage("Main Camera", "NoSuchMethod", "1");
  sim.world().postMessage("Nobody", "GetVideoCallback", "1");
  sim.frame();
  EXPECT_TRUE(r->got.empty());
  EXPECT_TRUE(sim.logged("SendMessage NoSuchMethod has no receiver on 'Main Camera'"));
  EXPECT_TRUE(sim.logged("SendMessage: no object named 'Nobody'"));
}

}  // namespace

namespace {

// Lives outside the component so that it can be read after the component is gone.
int gNeverStartedStarts = 0;
struct NeverStarted : Component {
  void start() override { ++gNeverStartedStarts; }
};

TEST_F(SceneTest, ComponentsThatNeverStartedGoCleanlyWithTheirScene) {
  gNeverStartedStarts = 0;
  Object* hidden = sim.world().createObject("Hidden");
  // Switched off before the component is added, so its start stays outstanding when the scene
  // goes.
  hidden->setActive(false);
  hidden->addComponent<NeverStarted>();
  sim.world().loadScene("SceneB");
  // The first frame performs the load; the others run with the component gone.
  sim.runFrames(3);  // would read freed memory if the pending start outlived the component
  EXPECT_EQ(gNeverStartedStarts, 0);
  EXPECT_EQ(sim.world().activeSceneName(), "SceneB");
}

}  // namespace

namespace {

TEST_F(SceneTest, ReRegisteringANameKeepsItsBuildIndexUnlessGivenOne) {
  // An index of -1 means none is given, so the existing 1 stays while the builder is replaced.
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
  // Captures key by reference and runs when asked, so the change made below is seen.
  c->exposeText("Key", [&] { return key; });
  key = "Bird4";
  EXPECT_EQ(c->exposedText("Key"), std::optional<std::string>("Bird4"));
  c->exposeText("Key", [] { return std::string("other"); });
  EXPECT_EQ(c->exposedText("Key"), std::optional<std::string>("other"));
  // An empty optional tells an unknown name apart from an exposed text that is empty.
  EXPECT_EQ(c->exposedText("key"), std::nullopt);  // names are case-sensitive
}
