// KBaseController in the two knife scenes: the keeper is made once, the job worker hears
// which scene began, and pauses are logged.
#include <gtest/gtest.h>

#include "engine/testing/sim.h"
#include "kit/base_controller.h"
#include "kit/job_worker.h"

namespace {

using engine::Object;

// The world is looked up only when the template is run, so this constant can be built before a Sim
// exists.
const engine::Template keeperTemplate{"GameMaster", [] {
                                        Object* o = engine::world().createObject("GameMaster");
                                        o->addComponent<kit::GameMaster>();
                                        return o;
                                      }};

// The template and the scene name are set after addComponent returns, so a controller must not
// need them while it is being added. Without a keeper, gameMaster stays empty.
template <class Controller>
void buildKnifeScene(const char* name, bool withKeeper) {
  engine::world().createObject("KJobWorker")->addComponent<kit::KJobWorker>();
  auto* c = engine::world().createObject("Controller")->addComponent<Controller>();
  if (withKeeper) c->gameMaster = keeperTemplate;
  c->sceneName = name;
}

// GoogleTest makes a new fixture for each test, so the world and the list of entered scenes start
// afresh.
struct Controllers : ::testing::Test {
  engine::Sim sim;
  std::vector<std::string> entered;
  void SetUp() override {
    engine::registerScene(
        {"1.Home", 1, [] { buildKnifeScene<kit::KHomeController>("1.Home", true); }});
    engine::registerScene(
        {"1.Game", 2, [] { buildKnifeScene<kit::GameController>("1.Game", true); }});
    engine::registerScene(
        {"KitBare", 962, [] { buildKnifeScene<kit::GameController>("KitBare", false); }});
  }
  // The listener is added between loading and the first frame, since the worker exists only once
  // the scene is built and the name is announced in that frame. Each load subscribes again, and
  // the tests expect one entry per load.
  void load(const char* scene) {
    sim.world().loadSceneNow(scene);
    kit::KJobWorker::instance()->onEnterScene.add(
        [this](const std::string& s) { entered.push_back(s); });
    sim.frame();
  }
  size_t keepers() { return sim.world().findObjectsOfType<kit::GameMaster>().size(); }
};

TEST_F(Controllers, TheKeeperIsMadeOnceAcrossTheKnifeScenes) {
  load("1.Home");
  ASSERT_EQ(keepers(), 1u);
  // A count of one would also hold if the keeper were destroyed and remade. This reference, still
  // alive and equal to the instance after two more loads, shows that it is the same object.
  engine::Ref<kit::GameMaster> keeper(kit::GameMaster::instance());
  load("1.Game");
  load("1.Home");
  EXPECT_EQ(keepers(), 1u);
  EXPECT_TRUE(keeper);
  EXPECT_EQ(kit::GameMaster::instance(), keeper.get());
  EXPECT_EQ(entered, (std::vector<std::string>{"1.Home", "1.Game", "1.Home"}));
}

TEST_F(Controllers, WithoutATemplateNoKeeperIsMade) {
  load("KitBare");
  EXPECT_EQ(keepers(), 0u);
  EXPECT_EQ(entered, (std::vector<std::string>{"KitBare"}));
}

TEST_F(Controllers, PausesAreOnlyLogged) {
  load("1.Game");
  sim.world().sendApplicationPause(true);
  EXPECT_TRUE(sim.logged("On Application Pause"));
  // The time scale stays at 1, so the pause message does not stop the game clock.
  EXPECT_EQ(sim.world().time().timeScale(), 1.0f);
}

}  // namespace
