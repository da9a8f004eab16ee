// Pointer events through the event system: taps and clicks on buttons, what is on top, what
// blocks or lets taps through, enter/exit/down/up order, and that game input still sees taps.
#include <gtest/gtest.h>

#include "engine/render/camera.h"

#include <functional>
#include <string>
#include <vector>

#include "ui_scene.h"

namespace uitest {
namespace {

/// Records the pointer events it receives as "name:kind".
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler {
 public:
  // The log is borrowed, and several recorders can append to the same vector. One list then holds
  // the events of different objects in the order they were delivered, which is what the tests
  // compare.
  explicit Recorder(std::vector<std::string>* log) : log_(log) {}
  void onPointerEnter(const PointerEvent&) override { note("enter"); }
  void onPointerExit(const PointerEvent&) override { note("exit"); }
  void onPointerDown(const PointerEvent&) override { note("down"); }
  void onPointerUp(const PointerEvent&) override { note("up"); }
  void onPointerClick(const PointerEvent&) override { note("click"); }

 private:
  void note(const char* kind) { log_->push_back(name() + ":" + kind); }
  std::vector<std::string>* log_;
};

/// A box with an image (a raycast target) that records the events it gets.
Object* makeRecordedBox(Object* parent, const std::string& name, Vec2 position, Vec2 size,
                        std::vector<std::string>* log) {
  Object* box = makeBox(parent, name, position, size);
  box->addComponent<Image>();
  box->addComponent<Recorder>(log);
  return box;
}

// Each test starts with a fresh simulator and one button of 400 x 160 canvas units in the middle
// of the screen, which is 200 x 80 px at the canvas scale of 0.5. makeButton gets the address of
// clicks and counts the button's clicks there. The frame in SetUp runs before a test asks for the
// button's centre. The canvas and play pointers refer to objects in the simulator's world and own
// nothing.
class ButtonTaps : public ::testing::Test {
 protected:
  void SetUp() override {
    canvas = makeCanvas(sim.world(), "Canvas");
    play = makeButton(canvas, "Play", {0, 0}, {400, 160}, &clicks);
    sim.frame();
  }
  Sim sim;
  Object* canvas = nullptr;
  Button* play = nullptr;
  int clicks = 0;
};

// Press and release are sent in separate frames so the state in between can be checked: the press
// leaves clicks at 0 and the release raises it to 1.
TEST_F(ButtonTaps, ATapClicksOnceAndIsStillATapForTheGame) {
  Vec2 centre = centreOf(play->object());
  // The button has offset {0, 0}, so its centre is the middle of the 540 x 960 screen.
  EXPECT_EQ(centre, (Vec2{270, 480}));
  sim.down(centre);
  sim.frame();
  EXPECT_TRUE(sim.world().input().getMouseButtonDown(0)) << "the UI must not swallow the tap";
  EXPECT_TRUE(isPointerOverUI());
  EXPECT_EQ(clicks, 0) << "a click waits for the release";
  sim.up(centre);
  sim.frame();
  EXPECT_TRUE(sim.world().input().getMouseButtonUp(0));
  EXPECT_EQ(clicks, 1);
  // Idle frames after the release show that the same tap is not delivered again.
  sim.runFrames(5);
  EXPECT_EQ(clicks, 1);

  // tap() runs its own frames, so the result can be checked straight after it. The point is 0.4 of
  // the height from the centre, 384 px, while the button reaches 40 px from it.
  sim.tap(sim.point(0.5f, 0.9f));  // well below the button
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(isPointerOverUI());

  sim.world().time().setTimeScale(0);  // a paused game's menu still answers
  sim.tap(centre);
  EXPECT_EQ(clicks, 2);
}

// Each row sends press, move and release in three frames. A click depends on where the press and
// the release land, not on where the pointer went between them: leaving and coming back still
// clicks, and so does sliding while held.
TEST_F(ButtonTaps, AClickNeedsThePressAndTheReleaseOnTheButton) {
  Vec2 on = centreOf(play->object());
  Vec2 off = sim.point(0.5f, 0.1f);
  struct Path {
    const char* name;
    Vec2 press, moveTo, release;
    int wantClicks;
  };
  // The slide of {60, 10} px stays on the button, which extends 100 px sideways and 40 px up and
  // down from its centre.
  const Path paths[] = {
      {"press, leave, release outside", on, off, off, 0},
      {"press outside, release on it", off, on, on, 0},
      {"press, leave, come back, release on it", on, off, on, 1},
      {"press and slide within it", on, on + Vec2{60, 10}, on + Vec2{60, 10}, 1},
  };
  for (const Path& p : paths) {
    SCOPED_TRACE(p.name);
    // The rows share one simulator and one counter, so the count must start again for each row or
    // wantClicks would have to be a running total.
    clicks = 0;
    sim.down(p.press);
    sim.frame();
    sim.move(p.moveTo);
    sim.frame();
    // The move comes before the release in the same frame, so the release is judged at its own
    // point and not at moveTo.
    sim.move(p.release);
    sim.up(p.release);
    sim.frame();
    EXPECT_EQ(clicks, p.wantClicks);
  }
}

// Follows one press through leaving, returning and releasing, checking scale and tint on the way,
// then a press that never gets its release. The pressed look has to follow the finger, not just
// the down and up events.
TEST_F(ButtonTaps, ThePressedButtonShrinksAndTintsThenRestores) {
  Vec2 centre = centreOf(play->object());
  Graphic* image = play->targetGraphic();
  ASSERT_NE(image, nullptr);
  sim.down(centre);
  sim.frame();
  EXPECT_TRUE(play->isPressed());
  EXPECT_NEAR(play->transform().localScale().x, 0.95f, 1e-6f);
  EXPECT_EQ(image->tint(), play->colors().pressed);
  EXPECT_FLOAT_EQ(image->color().r, 1) << "the tint leaves the colour for tweens";
  sim.move(sim.point(0.5f, 0.1f));
  sim.frame();
  EXPECT_FALSE(play->isPressed()) << "not pressed while the finger is off it";
  EXPECT_EQ(play->transform().localScale(), (Vec3{1, 1, 1}));
  sim.move(centre);
  sim.frame();
  sim.up(centre);
  sim.frame();
  EXPECT_EQ(play->transform().localScale(), (Vec3{1, 1, 1}));
  // Checks that the pressed tint is gone without fixing which resting colour replaces it.
  EXPECT_NE(image->tint(), play->colors().pressed);

  // A press whose release is lost (a second down comes first) does not stay pressed.
  sim.down(centre);
  sim.frame();
  // The same pointer goes down again elsewhere with no release between. The button must drop its
  // pressed state here, because no release for the first press will come.
  sim.down(sim.point(0.5f, 0.1f));
  sim.frame();
  EXPECT_FALSE(play->isPressed());
  EXPECT_EQ(play->transform().localScale(), (Vec3{1, 1, 1}));
  // The single click comes from the earlier press that left, came back and was released on the
  // button. The abandoned press adds nothing.
  EXPECT_EQ(clicks, 1) << "only the completed tap clicked";
}

// A control can be disabled by its own flag or by a CanvasGroup above it, and either one stops
// clicks. The two are tried one at a time, with the button's own flag restored before the group is
// switched off.
TEST_F(ButtonTaps, DisabledControlsDoNotClick) {
  Vec2 centre = centreOf(play->object());
  play->setInteractable(false);
  sim.tap(centre);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(play->targetGraphic()->drawColor().a, 0.5f) << "disabled buttons show at half alpha";
  EXPECT_TRUE(isPointerOverUI()) << "a disabled button still covers what is behind it";

  play->setInteractable(true);
  CanvasGroup* group = canvas->addComponent<CanvasGroup>();
  group->setInteractable(false);
  sim.tap(centre);
  EXPECT_EQ(clicks, 0);
  // The button's own flag is true at this point, so isInteractable() has to take the group on the
  // canvas into account.
  EXPECT_FALSE(play->isInteractable());

  group->setInteractable(true);
  sim.tap(centre);
  EXPECT_EQ(clicks, 1);
  // click() runs the listeners without any pointer event and must not return false here. The count
  // goes from 1, left by the tap, to 2.
  EXPECT_FALSE(play->click() == false);
  EXPECT_EQ(clicks, 2);
}

// Listeners run in the order they were added: the counter from makeButton, then "second", then
// "third". The last one empties the list while the list is being run.
TEST_F(ButtonTaps, ListenersCanBeRemovedAndClearedEvenWhileClicking) {
  Vec2 centre = centreOf(play->object());
  std::vector<std::string> order;
  int second = play->onClick.add([&] { order.push_back("second"); });
  // This listener is itself in the list it clears, so the code that calls the listeners must not
  // depend on the list, or on the stored function, staying in place during the call.
  play->onClick.add([&] {
    order.push_back("third");
    play->onClick.clear();  // a listener that clears the list mid-call
  });
  sim.tap(centre);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "third"}));
  EXPECT_FALSE(play->onClick.remove(second)) << "already cleared";
  order.clear();
  int again = play->onClick.add([&] { order.push_back("again"); });
  EXPECT_TRUE(play->onClick.remove(again));
  // clear() also removed the counter that makeButton added, so this tap reaches no listener and
  // clicks stays at 1.
  sim.tap(centre);
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(clicks, 1);
}

// The listener is stored in the button it destroys, so the button and its onClick list go away
// while the click is still being delivered. After that play points to nothing usable, which is why
// the centre is computed first and the button is looked up by name.
TEST_F(ButtonTaps, AButtonThatDestroysItselfOnClickIsSafe) {
  Vec2 centre = centreOf(play->object());
  play->onClick.add([this] { sim.world().destroyImmediate(&play->object()); });
  // With both events queued before the frame, press, release, click and destruction happen in one
  // pass of the event system.
  sim.down(centre);
  sim.up(centre);  // down and up within one frame
  sim.frame();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(sim.find("Play"), nullptr);
  sim.tap(centre);
  EXPECT_FALSE(isPointerOverUI());
}

// Two overlapping buttons start on the same canvas with Front created last. Each case changes one
// thing about the arrangement, and one tap in the overlap shows which button is hit.
TEST(PointerTargets, TheTopmostRaycastTargetTakesTheTap) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the case lambdas capture nothing; what they
    // change is passed in.
    void (*arrange)(Object* back, Object* front, Object* backCanvas, Object* frontCanvas);
    const char* winner;  // "back", "front" or "" for none
  };
  const Case cases[] = {
      {"later sibling is on top", [](Object*, Object*, Object*, Object*) {}, "front"},
      {"moved first sibling goes under",
       [](Object*, Object* front, Object*, Object*) { front->transform().setAsFirstSibling(); },
       "back"},
      {"higher canvas order wins over hierarchy",
       [](Object* back, Object*, Object* backCanvas, Object*) {
         // Passing false keeps the local placement, so Back sits at the same offset on its new
         // canvas and still overlaps Front on screen.
         back->transform().setParent(&backCanvas->transform(), false);
         backCanvas->getComponent<Canvas>()->setSortingOrder(5);
       },
       "back"},
      {"inactive front lets the tap through",
       [](Object*, Object* front, Object*, Object*) { front->setActive(false); }, "back"},
      {"front without raycast target lets it through",
       [](Object*, Object* front, Object*, Object*) {
         front->getComponent<Image>()->setRaycastTarget(false);
       },
       "back"},
      {"front group not blocking raycasts lets it through",
       [](Object*, Object* front, Object*, Object*) {
         front->addComponent<CanvasGroup>()->setBlocksRaycasts(false);
       },
       "back"},
      {"front image disabled lets it through",
       [](Object*, Object* front, Object*, Object*) {
         front->getComponent<Image>()->setEnabled(false);
       },
       "back"},
      {"disabled canvas takes nothing",
       [](Object*, Object*, Object*, Object* frontCanvas) {
         // Both buttons are still on this canvas, so disabling it leaves nothing to take the tap
         // and the winner is empty.
         frontCanvas->getComponent<Canvas>()->setEnabled(false);
       },
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sim sim;
    Object* canvasB = makeCanvas(sim.world(), "CanvasB");  // empty unless a case moves into it
    Object* canvasA = makeCanvas(sim.world(), "CanvasA");
    int backClicks = 0, frontClicks = 0;
    Object* back = &makeButton(canvasA, "Back", {0, 0}, {300, 300}, &backClicks)->object();
    Object* front = &makeButton(canvasA, "Front", {50, 0}, {300, 300}, &frontClicks)->object();
    // canvasB goes in as backCanvas and canvasA as frontCanvas, although both buttons start on
    // canvasA.
    c.arrange(back, front, canvasB, canvasA);
    sim.frame();
    // At half scale Back covers x from 195 to 345 px and Front, 50 units to the right, from 220 to
    // 370. The tap at 295 is inside both.
    sim.tap({270 + 25, 480});  // inside both
    std::string winner = backClicks ? "back" : frontClicks ? "front" : "";
    EXPECT_EQ(winner, c.winner);
    // The line that picks the winner looks at Back first and would hide a double hit. The sum
    // exposes it: if both had clicked it would be 2, not 1.
    EXPECT_EQ(backClicks + frontClicks, winner.empty() ? 0 : 1);
  }
}

// In pixels the viewport covers x from 220 to 320, the row from 120 to 420 and the button behind
// from 70 to 470. The first tap, at 270, hits the visible row. The second, at 390, is on the row
// but outside the viewport, so it must fall through to the button behind.
TEST(PointerTargets, MasksClipTheTapsOfWhatTheyHide) {
  for (bool useRectMask : {true, false}) {
    SCOPED_TRACE(useRectMask ? "RectMask2D" : "Mask");
    Sim sim;
    Object* canvas = makeCanvas(sim.world(), "Canvas");
    int behind = 0, inside = 0;
    makeButton(canvas, "Behind", {0, 0}, {800, 800}, &behind);
    Object* viewport = makeBox(canvas, "Viewport", {0, 0}, {200, 200});
    if (useRectMask) {
      viewport->addComponent<RectMask2D>();
    } else {
      // The image serves the Mask and is not a raycast target, so the viewport itself cannot take
      // a tap meant for the row or for the button behind.
      viewport->addComponent<Image>()->setRaycastTarget(false);
      viewport->addComponent<Mask>();
    }
    // A wide button in the viewport, mostly outside it.
    makeButton(viewport, "Row", {0, 0}, {600, 100}, &inside);
    sim.frame();
    sim.tap({270, 480});        // the visible part
    sim.tap({270 + 120, 480});  // 240 units right: outside the viewport, still on the row
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(behind, 1);
  }
}

// Label has no handlers, so what hits it goes to its parent Card. Badge is a child of Card, so
// moving onto it sends Badge:enter without Card:exit, and moving back sends Badge:exit without a
// second Card:enter. Press and release both resolve to Card, so it gets the click even though the
// pointer visited Badge in between.
TEST(PointerTargets, EventsGoUpToTheNearestHandlerInOrder) {
  Sim sim;
  std::vector<std::string> log;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* card = makeRecordedBox(canvas, "Card", {0, 0}, {400, 400}, &log);
  Object* label = makeBox(card, "Label", {0, 0}, {200, 80});
  label->addComponent<Image>();  // a raycast target with no handlers of its own
  Object* badge = makeRecordedBox(card, "Badge", {150, 150}, {60, 60}, &log);
  sim.frame();

  Vec2 onLabel = centreOf(*label), onBadge = centreOf(*badge);
  sim.move(onLabel);
  sim.frame();
  sim.down(onLabel);
  sim.frame();
  sim.move(onBadge);
  sim.frame();
  // The move and the release share a frame and are handled in order, so Badge:exit is logged
  // before Card:up.
  sim.move(onLabel);
  sim.up(onLabel);
  sim.frame();
  sim.move(sim.point(0.5f, 0.05f));
  sim.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Card:enter", "Card:down", "Badge:enter", "Badge:exit",
                                           "Card:up", "Card:click", "Card:exit"}));
}

// A finger that lifts leaves what it was over; a mouse button released keeps hovering.
struct LiftCase {
  // Also used as the suffix of the generated test's name, so it must be unique and made of
  // letters, digits or underscores.
  const char* name;
  int finger;
  bool mouse;
  bool exits;
};

class Lifts : public ::testing::TestWithParam<LiftCase> {};

TEST_P(Lifts, ALiftedFingerLeavesAndAMouseStays) {
  const LiftCase& c = GetParam();
  Sim sim;
  std::vector<std::string> log;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* card = makeRecordedBox(canvas, "Card", {0, 0}, {400, 400}, &log);
  sim.frame();
  Vec2 on = centreOf(*card);
  // The events go to Input directly because each case sets the finger number and the mouse flag
  // itself.
  Input& in = sim.world().input();
  in.pointerDown(on, c.finger, c.mouse);
  sim.frame();
  in.pointerUp(on, c.finger, c.mouse);
  sim.frame();
  std::vector<std::string> want{"Card:enter", "Card:down", "Card:up", "Card:click"};
  if (c.exits) want.push_back("Card:exit");
  EXPECT_EQ(log, want);
  // Being known as hovered is not the same as being entered: the primary finger's log ends with
  // Card:exit, yet hovered(0) still gives an object. Finger 1 is forgotten when it lifts.
  EXPECT_EQ(eventSystem().hovered(c.finger) != nullptr, c.finger == 0)
      << "the primary pointer stays known after its release";
  EXPECT_EQ(isPointerOverUI(c.finger), c.finger == 0);
}

INSTANTIATE_TEST_SUITE_P(Pointers, Lifts,
                         ::testing::Values(LiftCase{"PrimaryFinger", 0, false, true},
                                           LiftCase{"SecondFinger", 1, false, true},
                                           LiftCase{"Mouse", 0, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The frame's events share one list of targets: one that an earlier event's handler destroyed
// or hid is not hit by the next.
class Vanisher : public Component, public PointerDownHandler {
 public:
  enum class How { DestroyAtOnce, Hide };
  explicit Vanisher(How how) : how_(how) {}
  // In the first branch the component is freed inside its own handler, so nothing after that call
  // may touch its members.
  void onPointerDown(const PointerEvent&) override {
    if (how_ == How::DestroyAtOnce)
      world().destroyImmediate(&object());
    else
      object().setActive(false);
  }

 private:
  How how_;
};

class VanishingTargets : public ::testing::TestWithParam<Vanisher::How> {};

// Top has no enter handler, so its press logs nothing. The first finger's release finds Under and
// sends enter, then exit as the finger lifts, but no up or click, because the press was not on
// Under. The second finger then makes a full tap on Under: enter, down, up, click, exit.
TEST_P(VanishingTargets, AreNotHitByTheNextEventOfTheSameFrame) {
  Sim sim;
  std::vector<std::string> log;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  makeRecordedBox(canvas, "Under", {0, 0}, {400, 400}, &log);
  Object* top = makeBox(canvas, "Top", {0, 0}, {200, 200});
  top->addComponent<Image>();
  top->addComponent<Vanisher>(GetParam());
  sim.frame();
  Vec2 on = centreOf(*top);
  sim.down(on);     // the top one vanishes at this event
  sim.up(on);       // so the release is over the one under it,
  sim.down(on, 1);  // and so is a second finger's tap
  sim.up(on, 1);
  sim.frame();
  EXPECT_EQ(log, (std::vector<std::string>{"Under:enter", "Under:exit", "Under:enter", "Under:down",
                                           "Under:up", "Under:click", "Under:exit"}));
}

INSTANTIATE_TEST_SUITE_P(Pointers, VanishingTargets,
                         ::testing::Values(Vanisher::How::DestroyAtOnce, Vanisher::How::Hide));

// Canvases take taps while enabled, on active objects and not destroyed.
TEST(PointerTargets, ACanvasTakesTapsOnlyWhileItIsActiveAndAlive) {
  Sim sim;
  int clicks = 0;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  canvas->setActive(false);  // it wakes only when first shown
  makeButton(canvas, "B", {0, 0}, {300, 300}, &clicks);
  // A fixed point is used because screenCentre gives no value for an inactive object, and the
  // canvas starts inactive.
  const Vec2 on = sim.point(0.5f, 0.5f);  // the button's centre once shown
  struct Step {
    const char* what;
    std::function<void()> change;
    // A running total over the steps, so a number that does not rise means the tap was not taken.
    int clicks;  // after a tap
  };
  // The steps build on each other and must stay in this order. The one that destroys the canvas
  // has to be last, since the others use the same pointer.
  const Step steps[] = {
      {"inactive from the start", [] {}, 0},
      {"shown", [&] { canvas->setActive(true); }, 1},
      {"canvas component disabled", [&] { canvas->getComponent<Canvas>()->setEnabled(false); }, 1},
      {"enabled again", [&] { canvas->getComponent<Canvas>()->setEnabled(true); }, 2},
      {"hidden", [&] { canvas->setActive(false); }, 2},
      {"shown again", [&] { canvas->setActive(true); }, 3},
      {"destroyed", [&] { sim.world().destroy(canvas); }, 3},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    sim.frame();
    sim.tap(on);
    EXPECT_EQ(clicks, s.clicks);
  }
}

// The canvas is 1080 x 1920 units on a 540 x 960 px screen. The box centre is 100 + 25 = 125 units
// from the left and 200 + 25 = 225 below the top. With y measured upwards from the bottom, that is
// {62.5, 847.5} px.
TEST(PointerTargets, ScreenCentreFindsActiveUIObjectsOnly) {
  Sim sim;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  Object* box = makeBox(canvas, "Box", {100, -200}, {50, 50}, {0, 1});
  sim.frame();
  // Top-left anchored, pivot top-left: centre 125 right of the left edge, 225 below the top.
  std::optional<Vec2> c = screenCentre(*box);
  ASSERT_TRUE(c.has_value());
  EXPECT_NEAR(c->x, 125 * 0.5f, 1e-3f);
  EXPECT_NEAR(c->y, 960 - 225 * 0.5f, 1e-3f);
  box->setActive(false);
  // No frame runs after setActive(false), so the active state has to be read at the time of the
  // call.
  EXPECT_FALSE(screenCentre(*box).has_value());
  Object* plain = sim.world().createObject("NotUI");
  EXPECT_FALSE(screenCentre(*plain).has_value());
}

// At scale 0.01 the button's 100 units become 1 world unit, or 100 px under the mapping set below.
// With the canvas at x = 2, its centre is at 270 + 200 = 470 px.
TEST(PointerTargets, WorldSpaceCanvasesTakeTapsThroughTheCamera) {
  Sim sim;
  Object* canvasObject = makeCanvas(sim.world(), "WorldCanvas");
  Canvas* canvas = canvasObject->getComponent<Canvas>();
  canvas->setRenderMode(Canvas::RenderMode::WorldSpace);
  rectOf(*canvasObject)->setSizeDelta({400, 400});
  canvasObject->transform().setLocalScale({0.01f, 0.01f, 0.01f});  // 4 x 4 world units
  canvasObject->transform().setPosition({2, 0, 0});
  int clicks = 0;
  Button* b = makeButton(canvasObject, "Aim", {0, 0}, {100, 100}, &clicks);
  sim.frame();
  EXPECT_FALSE(screenCentre(b->object()).has_value()) << "no camera mapping yet";
  // An orthographic camera: 100 px per world unit, world origin at the screen centre.
  eventSystem().worldToScreen = [](Vec3 w) -> std::optional<Vec2> {
    return Vec2{270 + w.x * 100, 480 + w.y * 100};
  };
  std::optional<Vec2> c = screenCentre(b->object());
  ASSERT_TRUE(c.has_value());
  EXPECT_NEAR(c->x, 470, 1e-3f);
  EXPECT_NEAR(c->y, 480, 1e-3f);
  sim.tap(*c);
  EXPECT_EQ(clicks, 1);
  // The button reaches 50 px from its centre, so 60 px to the right misses it.
  sim.tap(*c + Vec2{60, 0});  // 0.6 units right: outside the 1-unit button
  EXPECT_EQ(clicks, 1);
}

// Same canvas and expected centre as with the hand-written mapping, but worldToScreen is left
// unset, so the position has to come from the camera tagged MainCamera.
TEST(PointerTargets, WorldSpaceCanvasesUseTheMainCameraByDefault) {
  Sim sim;
  // An orthographic camera showing 9.6 units top to bottom: 100 px per unit on 540 x 960.
  Object* cam = sim.world().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<Camera>();
  camera->setOrthographic(true);
  // The orthographic size is half the visible height: 2 x 4.8 = 9.6 units over 960 px gives 100 px
  // per unit.
  camera->setOrthographicSize(4.8f);
  Object* canvasObject = makeCanvas(sim.world(), "WorldCanvas");
  canvasObject->getComponent<Canvas>()->setRenderMode(Canvas::RenderMode::WorldSpace);
  rectOf(*canvasObject)->setSizeDelta({400, 400});
  canvasObject->transform().setLocalScale({0.01f, 0.01f, 0.01f});
  canvasObject->transform().setPosition({2, 0, 0});
  int clicks = 0;
  Button* b = makeButton(canvasObject, "Aim", {0, 0}, {100, 100}, &clicks);
  sim.frame();
  std::optional<Vec2> c = screenCentre(b->object());
  ASSERT_TRUE(c.has_value());
  EXPECT_NEAR(c->x, 470, 0.5f);
  EXPECT_NEAR(c->y, 480, 0.5f);
  sim.tap(*c);
  EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Handlers that free or hide what the dispatch is about to use: every target is looked up
// again after each handler, and one that is gone or hidden gets nothing more.
class Actor : public Component,
              public PointerEnterHandler,
              public PointerExitHandler,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public DragHandler {
 public:
  // react is a pointer to the test's function object because the test assigns it after the boxes
  // are built. It also keeps the function outside the component, so it is still there if the call
  // frees this actor.
  Actor(std::vector<std::string>* log, std::function<void(const std::string&)>* react)
      : log_(log), react_(react) {}
  void onPointerEnter(const PointerEvent&) override { note("enter"); }
  void onPointerExit(const PointerEvent&) override { note("exit"); }
  void onPointerDown(const PointerEvent&) override { note("down"); }
  void onPointerUp(const PointerEvent&) override { note("up"); }
  void onPointerClick(const PointerEvent&) override { note("click"); }
  void onBeginDrag(const PointerEvent&) override { note("beginDrag"); }
  void onDrag(const PointerEvent&) override { note("drag"); }
  void onEndDrag(const PointerEvent&) override { note("endDrag"); }

 private:
  void note(const char* kind) {
    // The text is built before the reaction runs, since name() cannot be used once the component
    // is gone.
    const std::string event = name() + ":" + kind;
    log_->push_back(event);
    if (*react_) (*react_)(event);  // last: it may free this component
  }
  std::vector<std::string>* log_;
  std::function<void(const std::string&)>* react_;
};

enum class Gesture { TapA, DragA, MoveAToB };
// Self is the box named in the trigger, Canvas takes both boxes with it, and B is the box the
// pointer moves to in MoveAToB.
enum class Victim { Self, Canvas, B };
enum class How { DestroyAtOnce, Hide };

struct FreeingCase {
  const char* name;
  Gesture gesture;
  const char* trigger;  // the event whose handler acts
  Victim victim;
  How how;
  // The complete expected log, including what the two closing taps on B and then A produce.
  std::vector<std::string> log;
};

class HandlersThatFree : public ::testing::TestWithParam<FreeingCase> {};

// Runs one gesture, lets one handler destroy or hide its victim, then taps B and A. The log must
// show that the victim gets nothing after the trigger and that what is left still answers.
TEST_P(HandlersThatFree, GetNoFurtherEventsAndBreakNothing) {
  const FreeingCase& c = GetParam();
  Sim sim;
  std::vector<std::string> log;
  std::function<void(const std::string&)> react;
  Object* canvas = makeCanvas(sim.world(), "Canvas");
  // Each box is 150 px wide, with centres 150 px left and right of the middle, so they leave a gap
  // and a point on one never hits the other.
  auto box = [&](const char* name, Vec2 at) {
    Object* o = makeBox(canvas, name, at, {300, 300});
    o->addComponent<Image>();
    o->addComponent<Actor>(&log, &react);
    return o;
  };
  Object* a = box("A", {-300, 0});
  Object* b = box("B", {300, 0});
  sim.frame();
  const Vec2 onA = centreOf(*a), onB = centreOf(*b);
  Ref<Object> canvasRef(canvas), bRef(b);
  // Limits the reaction to the first matching event. In ExitDestroysTheNewHit, A:exit comes again
  // at the end of the closing tap on A and would otherwise go after B a second time.
  bool acted = false;
  react = [&](const std::string& event) {
    if (acted || event != c.trigger) return;
    acted = true;
    Object* victim = nullptr;
    if (c.victim == Victim::Canvas) victim = canvasRef.get();
    if (c.victim == Victim::B) victim = bRef.get();
    // The first character of the event is the whole object name, which holds while the boxes have
    // one-letter names.
    if (c.victim == Victim::Self) victim = world().find(std::string(event.substr(0, 1)));
    // A fatal assertion needs a function returning void, and it leaves just this lambda, not the
    // test.
    ASSERT_NE(victim, nullptr);
    if (c.how == How::DestroyAtOnce)
      world().destroyImmediate(victim);
    else
      victim->setActive(false);
  };
  switch (c.gesture) {
    case Gesture::TapA:
      sim.move(onA);
      sim.frame();
      sim.tap(onA);
      break;
    case Gesture::DragA:
      sim.down(onA);
      sim.frame();
      // 20 px is enough to start a drag yet stays on A, which reaches 75 px from its centre, so
      // the release still clicks.
      sim.move(onA + Vec2{20, 0});
      sim.frame();
      sim.up(onA + Vec2{20, 0});
      sim.frame();
      break;
    case Gesture::MoveAToB:
      sim.move(onA);
      sim.frame();
      sim.move(onB);
      sim.frame();
      break;
  }
  // And the pointer goes on being used.
  sim.tap(onB);
  sim.tap(onA);
  EXPECT_EQ(log, c.log);
}

// In the two drag cases the log stops at A:click: the drag's end would be sent after the click,
// and by then its target is gone or hidden. In the last two cases A's exit removes B before B is
// entered, so no B event appears, the closing tap on B logs nothing and the tap on A runs in full.
const FreeingCase kFreeingCases[] = {
    {"UpDestroysItsObject",
     Gesture::TapA,
     "A:up",
     Victim::Self,
     How::DestroyAtOnce,
     {"A:enter", "A:down", "A:up", "B:enter", "B:down", "B:up", "B:click", "B:exit"}},
    {"UpHidesItsObject",
     Gesture::TapA,
     "A:up",
     Victim::Self,
     How::Hide,
     {"A:enter", "A:down", "A:up", "B:enter", "B:down", "B:up", "B:click", "B:exit"}},
    {"DownDestroysItsCanvas",
     Gesture::TapA,
     "A:down",
     Victim::Canvas,
     How::DestroyAtOnce,
     {"A:enter", "A:down"}},
    {"ClickAfterADragDestroysItsCanvas",
     Gesture::DragA,
     "A:click",
     Victim::Canvas,
     How::DestroyAtOnce,
     {"A:enter", "A:down", "A:beginDrag", "A:drag", "A:up", "A:click"}},
    {"ClickAfterADragHidesItsCanvas",
     Gesture::DragA,
     "A:click",
     Victim::Canvas,
     How::Hide,
     {"A:enter", "A:down", "A:beginDrag", "A:drag", "A:up", "A:click"}},
    {"EnterDestroysItsCanvas",
     Gesture::MoveAToB,
     "B:enter",
     Victim::Canvas,
     How::DestroyAtOnce,
     {"A:enter", "A:exit", "B:enter"}},
    {"ExitDestroysItsCanvas",
     Gesture::MoveAToB,
     "A:exit",
     Victim::Canvas,
     How::DestroyAtOnce,
     {"A:enter", "A:exit"}},
    {"ExitDestroysTheNewHit",
     Gesture::MoveAToB,
     "A:exit",
     Victim::B,
     How::DestroyAtOnce,
     {"A:enter", "A:exit", "A:enter", "A:down", "A:up", "A:click", "A:exit"}},
    {"ExitHidesTheNewHit",
     Gesture::MoveAToB,
     "A:exit",
     Victim::B,
     How::Hide,
     {"A:enter", "A:exit", "A:enter", "A:down", "A:up", "A:click", "A:exit"}},
};

INSTANTIATE_TEST_SUITE_P(Pointers, HandlersThatFree, ::testing::ValuesIn(kFreeingCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace uitest
