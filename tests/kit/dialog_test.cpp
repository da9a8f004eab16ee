// The dialog stack, its options and the dimming layer, in a scene built from the kit's parts.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/ui/build.h"
#include "engine/ui/events.h"
#include "kit/dialog_controller.h"
#include "kit_scene.h"

namespace {

using engine::Object;
using engine::Ref;
using kit::DialogShow;
using kit::DialogType;
using kit::KDialog;

// Plays the kit's dialog controller and its dimming overlay inside a simulated scene and checks
// what stays open, what comes back and which callbacks fire. The fixture loads "KitScene" anew for
// each test, finds the controller and the overlay, and counts the controller-wide opened and
// closed callbacks. Tests then open dialogs with a DialogShow option, advance simulated time past
// the clips, and look at the top dialog, the stack size and the overlay. Because closed dialogs
// are destroyed some time after the call, tests hold them in a Ref, which turns false once the
// object is gone.
struct Dialogs : ::testing::Test {
  engine::Sim sim;
  kit::KDialogController* controller = nullptr;
  kit::KDialogOverlay* overlay = nullptr;
  int opened = 0, closed = 0;

  // The scenes must be registered before loadScene can find "KitScene", and the controller and
  // overlay exist only after the load. A failed ASSERT here makes gtest skip the test body, so the
  // tests use both pointers unchecked. The last frame gives the scene one update before a test
  // begins.
  void SetUp() override {
    kittest::registerKitScenes();
    sim.loadScene("KitScene");
    controller = kit::KDialogController::instance();
    ASSERT_NE(controller, nullptr);
    overlay = sim.world().findObjectOfType<kit::KDialogOverlay>();
    ASSERT_NE(overlay, nullptr);
    controller->onDialogsOpened.add([this] { ++opened; });
    controller->onDialogsClosed.add([this] { ++closed; });
    sim.frame();
  }
  // Returns whatever is on top after 0.3 s, which is the requested dialog only if the option let
  // it open; a refused request would return the one already showing. The pointer is raw, so a test
  // that closes the dialog should put it in a Ref first.
  KDialog* show(DialogType type, DialogShow option) {
    controller->ShowDialog(type, option);
    sim.runSeconds(0.3f);  // the opening animation is over
    return controller->current.get();
  }
  // Looks at root objects only and skips those already marked for destruction, so a copy that is
  // merely waiting for the end of the frame does not count as left behind.
  size_t copiesOf(const char* name) {
    size_t n = 0;
    for (Object* o : sim.world().roots())
      if (o->name() == name && !o->markedForDestroy()) ++n;
    return n;
  }
  // Counts hidden dialogs waiting beneath as well as the visible one.
  size_t stackSize() { return controller->dialogs.size(); }
};

TEST_F(Dialogs, ShowByTypeOpensACopyAtopTheOverlay) {
  EXPECT_FALSE(controller->IsDialogShowing());
  EXPECT_FALSE(overlay->isShown());
  // The int overload takes the enum's number and is called without a frame in between, so the
  // checks below show that the copy, the overlay and the callback are all in place when the call
  // returns.
  controller->ShowDialog(int(DialogType::Pause));
  KDialog* pause = controller->current.get();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(pause->dialogType, DialogType::Pause);
  EXPECT_EQ(pause->object().name(), "PauseDialog");
  EXPECT_TRUE(pause->IsShowing());
  EXPECT_TRUE(controller->IsDialogShowing(DialogType::Pause));
  EXPECT_FALSE(controller->IsDialogShowing(DialogType::Ok));
  EXPECT_TRUE(overlay->isShown());
  EXPECT_EQ(opened, 1);
}

TEST_F(Dialogs, DontShowIfOthersShowingLeavesNoCopy) {
  KDialog* first = show(DialogType::YesNo, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  // Without an option the int overload is expected to refuse too: YesNo is open, so no Ok dialog
  // may appear from this call or from the next one.
  controller->ShowDialog(int(DialogType::Ok));
  controller->ShowDialog(DialogType::Ok, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  controller->ShowYesNoDialog("a", "b", nullptr, nullptr, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  // A dialog handed in ready-made is refused too, and goes.
  KDialog* extra = controller->GetDialog(DialogType::Win);
  // Holds the object before it is handed over, since the refusal destroys it and the raw pointer
  // would then dangle.
  Ref<Object> extraObject(&extra->object());
  controller->ShowDialog(extra, DialogShow::DONT_SHOW_IF_OTHERS_SHOWING);
  // Checked before the frame runs: the refused dialog is switched off at once, while its
  // destruction waits for the frame below.
  EXPECT_FALSE(extraObject->activeSelf());
  sim.frame();
  EXPECT_FALSE(extraObject);
  EXPECT_EQ(copiesOf("OkDialog"), 0u);
  EXPECT_EQ(copiesOf("YesNoDialog"), 1u);
  EXPECT_EQ(controller->current.get(), first);
  EXPECT_EQ(stackSize(), 1u);
  // One opening in total: the four refused requests did not raise the callback.
  EXPECT_EQ(opened, 1);
}

TEST_F(Dialogs, StackHidesTheOpenOneUntilTheNewOneCloses) {
  Ref<KDialog> pause = show(DialogType::Pause, DialogShow::STACK);
  Ref<KDialog> ok = show(DialogType::Ok, DialogShow::STACK);
  // The stacked dialog is kept alive but inactive, so it can return with its state once the one
  // above closes.
  EXPECT_FALSE(pause->object().activeSelf());
  EXPECT_FALSE(pause->IsShowing());
  EXPECT_EQ(controller->current.get(), ok.get());
  EXPECT_EQ(stackSize(), 2u);

  controller->CloseCurrentDialog();
  // The one beneath comes back as soon as closing starts; the closed one lingers while its
  // hiding clip plays.
  EXPECT_EQ(controller->current.get(), pause.get());
  EXPECT_TRUE(pause->object().activeSelf());
  EXPECT_TRUE(pause->IsShowing());
  EXPECT_TRUE(ok);
  sim.runSeconds(0.3f);
  EXPECT_FALSE(ok);
  EXPECT_EQ(stackSize(), 1u);
  // The controller's closed callback belongs to the whole stack going empty, not to one dialog
  // closing. Pause is still there, so the count stays 0 and the overlay stays up.
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(overlay->isShown());

  controller->CloseCurrentDialog();
  sim.runSeconds(0.3f);
  EXPECT_FALSE(pause);
  EXPECT_FALSE(controller->IsDialogShowing());
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(overlay->isShown());
}

TEST_F(Dialogs, OverCurrentKeepsBothShowingUntilTheTopCloses) {
  Ref<KDialog> win = show(DialogType::Win, DialogShow::STACK);
  Ref<KDialog> rate = show(DialogType::RateGame, DialogShow::OVER_CURRENT);
  EXPECT_TRUE(win->object().activeInHierarchy());
  EXPECT_TRUE(win->IsShowing());
  EXPECT_TRUE(rate->IsShowing());
  EXPECT_EQ(controller->current.get(), rate.get());
  controller->CloseDialog(DialogType::Win);  // not the top one: nothing
  EXPECT_TRUE(rate->IsShowing());
  // RateGame is on top, so closing by type works here, whereas the same call for Win was ignored.
  controller->CloseDialog(DialogType::RateGame);
  sim.runSeconds(0.3f);
  EXPECT_FALSE(rate);
  EXPECT_EQ(controller->current.get(), win.get());
  EXPECT_TRUE(win->IsShowing());
  EXPECT_EQ(closed, 0);
}

TEST_F(Dialogs, ReplaceCurrentClosesTheOpenOneWithoutClearingTheOverlay) {
  Ref<KDialog> pause = show(DialogType::Pause, DialogShow::STACK);
  Ref<KDialog> ok = show(DialogType::Ok, DialogShow::STACK);
  Ref<KDialog> win = show(DialogType::Win, DialogShow::REPLACE_CURRENT);
  // The 0.3 s inside show also covers the hiding of the replaced dialog, so Ok is already
  // destroyed here.
  EXPECT_FALSE(ok);
  EXPECT_EQ(controller->current.get(), win.get());
  EXPECT_FALSE(pause->object().activeSelf());  // still waiting beneath, not brought back
  // Pause and Win: the replacement took Ok's place, so the depth is the same as before it.
  EXPECT_EQ(stackSize(), 2u);
  EXPECT_EQ(closed, 0);
  EXPECT_TRUE(overlay->isShown());
  controller->CloseCurrentDialog();
  sim.runSeconds(0.3f);
  EXPECT_EQ(controller->current.get(), pause.get());
  EXPECT_TRUE(pause->IsShowing());
}

TEST_F(Dialogs, OpeningAndClosingRaiseTheirCallbacksInOrder) {
  // GetDialog makes the copy without showing it, which leaves room to attach the callbacks before
  // ShowDialog can raise the first of them.
  KDialog* dialog = controller->GetDialog(DialogType::Ok);
  Ref<KDialog> ref(dialog);
  std::vector<std::string> events;
  dialog->onDialogOpened.add(
      [&](KDialog* d) { events.push_back(d == ref.get() ? "opened" : "?"); });
  dialog->onDialogClosed.add(
      [&](KDialog* d) { events.push_back(d == ref.get() ? "closed" : "?"); });
  dialog->onDialogCompleteClosed.add([&] { events.push_back("gone"); });
  controller->ShowDialog(dialog, DialogShow::STACK);
  sim.runSeconds(0.3f);
  dialog->Close();
  dialog->Close();  // closing twice closes once
  // No frame has run since Close, so "closed" is raised inside the call itself, while "gone" has
  // to wait for the hiding clip.
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed"}));
  // Read now because the dialog is destroyed once the clip ends. Half a length leaves it alive; a
  // further whole length makes 1.5 lengths and is past the end.
  float lengthOfHide = dialog->hidingAnimation->length();
  sim.runSeconds(lengthOfHide * 0.5f);
  EXPECT_TRUE(ref);
  sim.runSeconds(lengthOfHide);
  EXPECT_FALSE(ref);
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "closed", "gone"}));
}

TEST_F(Dialogs, WithoutAnIdleAnimatorADialogOnlySwitchesOn) {
  // Builds a canvas with a bare KDialog and no animator, and puts it in the slot of the Ok type,
  // as baseDialogs is indexed by the type's number.
  engine::Template plain{"Plain", [] {
                           Object* o =
                               engine::ui::build::canvas("PlainDialog", kit::kDialogSortingOrder);
                           o->addComponent<KDialog>();
                           return o;
                         }};
  controller->baseDialogs[int(DialogType::Ok)] = plain;
  KDialog* dialog = show(DialogType::Ok, DialogShow::STACK);
  ASSERT_NE(dialog, nullptr);
  Ref<KDialog> ref(dialog);
  EXPECT_TRUE(dialog->object().activeSelf());
  // Active but not "showing": that state depends on the animator, which this dialog lacks. Closing
  // depends on it too, so neither CloseCurrentDialog nor Escape removes the dialog or raises its
  // callback below.
  EXPECT_FALSE(dialog->IsShowing());
  int closedCalls = 0;
  dialog->onDialogClosed.add([&](KDialog*) { ++closedCalls; });
  controller->CloseCurrentDialog();
  sim.key(engine::Key::Escape);
  sim.runSeconds(0.5f);
  EXPECT_TRUE(ref);
  EXPECT_EQ(closedCalls, 0);
  EXPECT_TRUE(controller->IsDialogShowing());
}

TEST_F(Dialogs, BackKeyClosesOnlyTheTopDialog) {
  Ref<KDialog> win = show(DialogType::Win, DialogShow::STACK);
  Ref<KDialog> rate = show(DialogType::RateGame, DialogShow::OVER_CURRENT);
  // One key press reaches one dialog. Win lies directly beneath and also listens for Escape, so it
  // would go as well if the press were passed on.
  sim.key(engine::Key::Escape);
  sim.runSeconds(0.3f);
  EXPECT_FALSE(rate);
  ASSERT_TRUE(win);
  EXPECT_TRUE(win->IsShowing());
  EXPECT_EQ(controller->current.get(), win.get());
  // With enableEscape off the top dialog ignores the key, and switching it on again shows that the
  // flag alone held it open.
  win->enableEscape = false;
  sim.key(engine::Key::Escape);
  sim.runSeconds(0.3f);
  EXPECT_TRUE(win);
  win->enableEscape = true;
  sim.key(engine::Key::Escape);
  sim.runSeconds(0.3f);
  EXPECT_FALSE(win);
  EXPECT_EQ(closed, 1);
}

TEST_F(Dialogs, ADialogBeneathThatClosesItselfLeavesTheStack) {
  Ref<KDialog> win = show(DialogType::Win, DialogShow::STACK);
  Ref<KDialog> rate = show(DialogType::RateGame, DialogShow::OVER_CURRENT);
  win->Close();  // e.g. its own button, still reachable beside the top dialog
  sim.runSeconds(0.3f);
  EXPECT_FALSE(win);
  // The entry is taken out of the middle of the stack. If it stayed, closing RateGame would bring
  // back a destroyed dialog, and the stack would not reach 0 below.
  EXPECT_EQ(stackSize(), 1u);
  EXPECT_TRUE(rate);  // the top dialog stays
  controller->CloseCurrentDialog();
  sim.runSeconds(0.3f);
  EXPECT_FALSE(controller->IsDialogShowing());
  EXPECT_EQ(stackSize(), 0u);
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(overlay->isShown());
}

TEST_F(Dialogs, YesNoAnswersByTapAndCloses) {
  int yes = 0, no = 0;
  controller->ShowYesNoDialog(
      "购买", "花 250 苹果买下它吗？", [&] { ++yes; }, [&] { ++no; }, DialogShow::STACK);
  sim.runSeconds(0.3f);
  auto* dialog = dynamic_cast<kit::KYesNoDialog*>(controller->current.get());
  ASSERT_NE(dialog, nullptr);
  Ref<KDialog> ref(dialog);
  EXPECT_EQ(dialog->title->text(), "购买");
  EXPECT_EQ(dialog->message->text(), "花 250 苹果买下它吗？");
  // tapObject returns false when the button is not on screen, so the ASSERT separates a button
  // that cannot be reached from one that does not answer.
  ASSERT_TRUE(kittest::tapObject(sim, &dialog->transform().find("Panel/YesButton")->object()));
  // The answer is delivered with the tap, before the dialog has finished hiding.
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 0);
  sim.runSeconds(0.3f);
  EXPECT_FALSE(ref);
  EXPECT_EQ(closed, 1);

  // A second question in the same scene must carry its own answers: yes stays at 1 from the first
  // dialog and only no goes up.
  controller->ShowYesNoDialog(
      "再来", "", [&] { ++yes; }, [&] { ++no; }, DialogShow::STACK);
  sim.runSeconds(0.3f);
  Object* noButton = &controller->current->transform().find("Panel/NoButton")->object();
  ASSERT_TRUE(kittest::tapObject(sim, noButton));
  EXPECT_EQ(yes, 1);
  EXPECT_EQ(no, 1);
}

TEST_F(Dialogs, OkButtonCloses) {
  Ref<KDialog> ok = show(DialogType::Ok, DialogShow::STACK);
  ASSERT_TRUE(kittest::tapObject(sim, &ok->transform().find("Panel/OkButton")->object()));
  sim.runSeconds(0.3f);
  EXPECT_FALSE(ok);
}

TEST_F(Dialogs, PanelGrowsInWithAnOvershootAndLeavesFaster) {
  // Calls the controller directly, as show() would run 0.3 s and skip the growth that is measured
  // here.
  controller->ShowDialog(DialogType::Win, DialogShow::STACK);
  Ref<KDialog> win = controller->current.get();
  engine::Transform* panel = win->transform().find("Panel");
  float largest = 0, first = 0;
  int framesToRest = 0;
  // Thirty frames at 60 a second are 0.5 s, twice the expected 0.25 s animation, so the panel is
  // at rest by the end.
  for (int i = 0; i < 30; ++i) {
    sim.frame();
    float s = panel->localScale().x;
    if (i == 0) first = s;
    largest = std::max(largest, s);
    // Keeps the first frame on which the dialog is idle, as a count from 1. The first pass is left
    // out, so an idle reading before the animation has got going is not taken for its end.
    if (framesToRest == 0 && i > 0 && win->IsIdle()) framesToRest = i + 1;
  }
  EXPECT_LT(first, 0.7f);
  EXPECT_GT(largest, 1.02f);
  EXPECT_FLOAT_EQ(panel->localScale().x, 1.0f);
  // The tolerance admits 13 to 17 frames, since 13 / 60 is 0.217 and 17 / 60 is 0.283. If the
  // dialog never became idle the count would be 0 and fail.
  EXPECT_NEAR(framesToRest / 60.0f, 0.25f, 0.04f);
  EXPECT_LT(win->hidingAnimation->length(), 0.25f);
  // Closing plays the hiding clip (the trigger "hide"): the panel shrinks before it goes.
  win->Close();
  float smallest = 1;
  // Reads the scale before running the frame: that frame may destroy the dialog, and panel is a
  // raw pointer into it. The loop condition checks the Ref before the next read.
  for (int i = 0; i < 30 && win; ++i) {
    smallest = std::min(smallest, panel->localScale().x);
    sim.frame();
  }
  EXPECT_FALSE(win);
  EXPECT_LT(smallest, 0.95f);
}

TEST_F(Dialogs, OverlayClearsWhenItOutlivesTheController) {
  // Keeps the overlay's whole root object through the load, while the controller goes with its
  // scene. Nobody is then left to tell the overlay that the dialogs are gone, so it has to notice
  // by itself.
  sim.world().dontDestroyOnLoad(&overlay->transform().root()->object());
  Ref<kit::KDialogOverlay> kept(overlay);
  show(DialogType::Pause, DialogShow::STACK);
  EXPECT_TRUE(kept->isShown());
  sim.world().loadScene("KitOtherScene");
  sim.runSeconds(0.5f);
  ASSERT_TRUE(kept);
  EXPECT_FALSE(kept->isShown());
  EXPECT_FALSE(kept->overlay->enabled());
}

TEST_F(Dialogs, MissingTemplatesAreRefusedWithALogLine) {
  // Leaves templates for types 0 and 1 only. RateGame is type 7 and has no template, while 99 is
  // no type at all and gets a different log line.
  controller->baseDialogs.resize(2);
  controller->ShowDialog(DialogType::RateGame, DialogShow::STACK);
  controller->ShowDialog(99);
  controller->ShowYesNoDialog("t", "m", nullptr, nullptr, DialogShow::STACK);
  EXPECT_FALSE(controller->IsDialogShowing());
  EXPECT_TRUE(sim.logged("KDialogController: no template for dialog type 7"));
  EXPECT_TRUE(sim.logged("KDialogController: no dialog type 99"));
  EXPECT_EQ(opened, 0);
}

}  // namespace

namespace {

// Every standard dialog keeps its parts inside the panel and apart from each other, so no
// text hides behind a button.
TEST(StandardDialogs, PartsSitInsideThePanelWithoutOverlapping) {
  engine::Sim sim;
  kittest::registerKitScenes();
  sim.loadScene("KitScene");
  sim.frame();
  auto* controller = kit::KDialogController::instance();
  for (int type = 0; type < kit::kDialogTypeCount; ++type) {
    SCOPED_TRACE(type);
    // REPLACE_CURRENT lets one scene serve the whole loop: each type takes the place of the one
    // before it.
    controller->ShowDialog(kit::DialogType(type), kit::DialogShow::REPLACE_CURRENT);
    // The panel must have reached its full size, as the rectangles below are measured on screen.
    sim.runSeconds(0.3f);
    KDialog* dialog = controller->current.get();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->dialogType, kit::DialogType(type));
    engine::Transform* panel = dialog->transform().find("Panel");
    ASSERT_NE(panel, nullptr);
    // Takes two opposite corners of the rectangle on screen as its minimum and maximum.
    auto screenRect = [](engine::Object& o) {
      auto c = engine::ui::rectOf(o)->screenCorners();
      return engine::ui::Rect::fromMinMax((*c)[0], (*c)[2]);
    };
    engine::ui::Rect outer = screenRect(panel->object());
    std::vector<std::pair<std::string, engine::ui::Rect>> parts;
    for (int i = 0; i < panel->childCount(); ++i) {
      Object& part = panel->child(i)->object();
      // A dialog without a message keeps an empty text object that may lie under other parts
      // without hiding anything.
      if (part.name() == "Message" && dialog->message->text().empty()) continue;
      parts.push_back({part.name(), screenRect(part)});
    }
    for (size_t i = 0; i < parts.size(); ++i) {
      const engine::ui::Rect& r = parts[i].second;
      EXPECT_TRUE(outer.contains(r.min()) && outer.contains(r.max())) << parts[i].first;
      for (size_t j = i + 1; j < parts.size(); ++j) {
        engine::ui::Rect both = engine::ui::Rect::intersect(r, parts[j].second);
        // Parts may touch or share up to half a unit in one direction: an overlap 100 wide and 0.4
        // high passes, one 100 wide and 3 high fails. Starting j at i + 1 compares each pair once.
        EXPECT_TRUE(both.width <= 0.5f || both.height <= 0.5f)
            << parts[i].first << " overlaps " << parts[j].first;
      }
    }
  }
}

}  // namespace

namespace {

TEST_F(Dialogs, APausedGameStillOpensAndClosesDialogs) {
  // With the time scale at 0 scaled time stands still, so the clips and the delayed removal must
  // run on unscaled time or the dialog would stick at its first frame.
  sim.world().time().setTimeScale(0);
  Ref<KDialog> pause = show(DialogType::Pause, DialogShow::STACK);
  ASSERT_TRUE(pause);
  EXPECT_TRUE(pause->IsIdle());
  EXPECT_FLOAT_EQ(pause->transform().find("Panel")->localScale().x, 1.0f);
  auto* group = pause->transform().find("Panel")->object().getComponent<engine::ui::CanvasGroup>();
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  controller->CloseCurrentDialog();
  sim.runSeconds(0.3f);
  EXPECT_FALSE(pause);
  EXPECT_EQ(closed, 1);
}

}  // namespace
