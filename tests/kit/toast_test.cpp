// The toast bar: queued messages one after another, its width, and its animator.
#include <gtest/gtest.h>

#include "kit/toast.h"
#include "kit_scene.h"

namespace {

using engine::Object;

// Follows toast messages from the call that queues them to the moment the bar hides, in the loaded
// kit scene. SetUp finds the bar and message objects and runs one frame; tests then queue
// messages, step time and read the bar, the animator flag and the queue. A message stays for its
// time and takes about a second to leave, and only then does the next one appear. isShowing covers
// both phases, while the animator's flag drops as soon as leaving begins.
struct Toasts : ::testing::Test {
  engine::Sim sim;
  kit::KToast* toast = nullptr;
  Object* bar = nullptr;
  Object* message = nullptr;

  void SetUp() override {
    kittest::registerKitScenes();
    sim.loadScene("KitScene");
    toast = kit::KToast::instance();
    // A fatal failure in SetUp makes gtest skip the test body, so the dereferences below and in
    // the tests never meet a null toast.
    ASSERT_NE(toast, nullptr);
    bar = &toast->backgroundTransform->object();
    message = &toast->messageTransform->object();
    sim.frame();
  }
  bool animatorSaysShow() { return toast->getComponent<engine::Animator>()->getBool("show"); }
};

TEST_F(Toasts, HiddenUntilAMessageComes) {
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FALSE(message->activeSelf());
  EXPECT_FALSE(toast->isShowing);
  EXPECT_EQ(toast->shownText(), "");
}

TEST_F(Toasts, ThreeQueuedTogetherShowOneAfterAnotherAboutTwoAndAHalfSecondsApart) {
  toast->ShowMessage("你获得了 52 苹果", 1.5f);
  toast->ShowMessage("哟! 苹果不够了", 1.5f);
  toast->ShowMessage("它已经被解锁了!", 1.5f);
  // The first message is taken at the call itself, so only the other two wait.
  EXPECT_EQ(toast->queue.size(), 2u);
  std::vector<std::pair<float, std::string>> appeared;
  std::string last;
  // 540 frames are 9 s, enough for three messages of 2.5 s each.
  for (int i = 0; i < 60 * 9; ++i) {
    sim.frame();
    // A hidden bar counts as no text, so only a change to a new visible message is recorded.
    std::string now = bar->activeSelf() ? toast->shownText() : "";
    if (now != last && !now.empty()) appeared.push_back({(i + 1) / 60.0f, now});
    last = now;
  }
  ASSERT_EQ(appeared.size(), 3u);
  EXPECT_EQ(appeared[0].second, "你获得了 52 苹果");
  EXPECT_EQ(appeared[1].second, "哟! 苹果不够了");
  EXPECT_EQ(appeared[2].second, "它已经被解锁了!");
  EXPECT_NEAR(appeared[1].first - appeared[0].first, 2.5f, 0.05f);
  EXPECT_NEAR(appeared[2].first - appeared[1].first, 2.5f, 0.05f);
  EXPECT_FALSE(toast->isShowing);
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_TRUE(toast->queue.empty());
}

TEST_F(Toasts, BarFitsTheTextAndKeepsItsHeight) {
  float height = toast->backgroundTransform->rect().height;
  toast->ShowMessage("短", 1.0f);
  sim.frame();
  auto* text = message->getComponent<engine::ui::Text>();
  float shortWidth = toast->backgroundTransform->rect().width;
  EXPECT_FLOAT_EQ(shortWidth, text->preferredWidth() + 30);
  EXPECT_EQ(toast->backgroundTransform->rect().height, height);
  // 1 s shown plus 1 s leaving is 2 s, so the bar is free again and the next message appears at
  // once.
  sim.runSeconds(2.2f);
  toast->ShowMessage("这是一条长得多的提示消息", 1.0f);
  sim.frame();
  EXPECT_FLOAT_EQ(toast->backgroundTransform->rect().width, text->preferredWidth() + 30);
  EXPECT_GT(toast->backgroundTransform->rect().width, shortWidth + 200);
}

TEST_F(Toasts, ShowsForItsTimeThenTakesASecondToLeave) {
  toast->ShowMessage("你获得了 40 苹果", 1.5f);
  sim.runSeconds(0.2f);
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_TRUE(animatorSaysShow());
  sim.runSeconds(1.5f);  // 1.7 s: leaving
  EXPECT_FALSE(animatorSaysShow());
  EXPECT_TRUE(bar->activeSelf());
  EXPECT_TRUE(toast->isShowing);
  sim.runSeconds(1.0f);  // 2.7 s: gone
  EXPECT_FALSE(bar->activeSelf());
  EXPECT_FALSE(toast->isShowing);
}

TEST_F(Toasts, SwitchedOffMidwayDropsTheShownOneAndKeepsTheQueue) {
  toast->ShowMessage("一", 1.5f);
  toast->ShowMessage("二", 1.5f);
  sim.runSeconds(0.5f);
  toast->object().setActive(false);
  sim.runSeconds(5.0f);
  EXPECT_EQ(toast->queue.size(), 1u);
  // No new ShowMessage call is made: becoming active again must itself resume the queue with the
  // message that was waiting.
  toast->object().setActive(true);
  sim.runSeconds(0.5f);
  EXPECT_EQ(toast->shownText(), "二");
  EXPECT_TRUE(bar->activeSelf());
  sim.runSeconds(3.0f);
  EXPECT_FALSE(toast->isShowing);
}

TEST_F(Toasts, BadTimesShowBriefly) {
  toast->ShowMessage("零", -3.0f);
  // NaN fails every ordered comparison, so a simple "less than zero" test would let it through. At
  // 1.2 s the first message has already left, and by 2.4 s both have.
  toast->ShowMessage("非数", std::nanf(""));
  sim.runSeconds(1.2f);
  EXPECT_EQ(toast->shownText(), "非数");
  sim.runSeconds(1.2f);
  EXPECT_FALSE(toast->isShowing);
}

}  // namespace

namespace {

TEST_F(Toasts, TheyComeAndGoWhileTheGameIsPaused) {
  sim.world().time().setTimeScale(0);
  toast->ShowMessage("暂停中", 1.5f);
  sim.runSeconds(0.5f);
  EXPECT_TRUE(bar->activeSelf());
  // Full alpha shows that the animator runs on unscaled time as well, not just the wait between
  // phases.
  EXPECT_FLOAT_EQ(toast->getComponent<engine::ui::CanvasGroup>()->alpha(), 1.0f);
  sim.runSeconds(2.2f);
  EXPECT_FALSE(toast->isShowing);
  EXPECT_FALSE(bar->activeSelf());
}

}  // namespace
