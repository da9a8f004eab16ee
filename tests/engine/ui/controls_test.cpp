// Toggles in groups and sliders driven by taps and drags.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui_scene.h"

namespace uitest {
namespace {

// Drives toggles and a slider with simulated taps and drags, then checks both the state they end
// in and the callbacks they sent. The toggle tests call build() first, since it fills group and
// toggles and sets whether the last toggle may go off; the slider is set up before its tests with
// a range of 0 to 10. Both fixtures log changes in a vector that starts empty, so a test can also
// show that nothing was reported.
class ToggleGroups : public ::testing::Test {
 protected:
  void build(bool allowSwitchOff) {
    Object* canvas = makeCanvas(sim.world(), "Canvas");
    Object* groupObject = makeBox(canvas, "Modes", {0, 0}, {900, 200});
    group = groupObject->addComponent<ToggleGroup>();
    group->setAllowSwitchOff(allowSwitchOff);
    const char* names[] = {"Voice", "Touch", "Both"};
    for (int i = 0; i < 3; ++i) {
      Object* o = makeBox(groupObject, names[i], {-300.0f + 300 * i, 0}, {200, 200});
      o->addComponent<Image>();
      Object* check = makeBox(o, "Check", {0, 0}, {100, 100});
      Toggle* t = o->addComponent<Toggle>();
      t->setGraphic(check->addComponent<Image>());
      // Only Voice starts on, and the state is set before the toggle joins the group, so the group
      // never has to settle two that are on.
      t->setIsOnWithoutNotify(i == 0);
      t->setGroup(group);
      // Added last, so nothing done to the toggle above reaches the log. The lambda keeps its own
      // copy of the name.
      t->onValueChanged.add(
          [this, n = std::string(names[i])](bool on) { changes.push_back(n + (on ? "+" : "-")); });
      toggles.push_back(t);
    }
    sim.frame();
  }
  void tap(int i) { sim.tap(centreOf(toggles[i]->object())); }
  std::vector<bool> states() const {
    std::vector<bool> out;
    for (Toggle* t : toggles) out.push_back(t->isOn());
    return out;
  }

  Sim sim;
  ToggleGroup* group = nullptr;
  std::vector<Toggle*> toggles;
  std::vector<std::string> changes;
};

TEST_F(ToggleGroups, TurningOneOnTurnsTheOtherOff) {
  build(false);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
  tap(1);
  EXPECT_EQ(states(), (std::vector<bool>{false, true, false}));
  // The order counts: the toggle that goes off reports before the one that was tapped.
  EXPECT_EQ(changes, (std::vector<std::string>{"Voice-", "Touch+"}));
  EXPECT_FALSE(toggles[0]->graphic()->enabled()) << "the check mark hides when off";
  EXPECT_TRUE(toggles[1]->graphic()->enabled());
  EXPECT_EQ(group->activeToggles(), (std::vector<Toggle*>{toggles[1]}));
}

TEST_F(ToggleGroups, TheLastOneStaysOnUnlessSwitchingOffIsAllowed) {
  build(false);
  tap(0);
  EXPECT_EQ(states(), (std::vector<bool>{true, false, false}));
  EXPECT_TRUE(changes.empty());
  toggles[0]->setIsOn(false);
  EXPECT_TRUE(toggles[0]->isOn()) << "code is held to the group's rule too";

  group->setAllowSwitchOff(true);
  tap(0);
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(changes, (std::vector<std::string>{"Voice-"}));
  EXPECT_FALSE(group->anyTogglesOn());
}

TEST_F(ToggleGroups, SwitchingAllOffAndLeavingTheGroup) {
  build(false);
  // Clearing the whole group works even with switching off not allowed; that rule holds back
  // single toggles only.
  group->setAllTogglesOff();
  EXPECT_EQ(states(), (std::vector<bool>{false, false, false}));
  toggles[2]->setGroup(nullptr);
  tap(1);
  tap(2);
  EXPECT_EQ(states(), (std::vector<bool>{false, true, true})) << "Both no longer in the group";
  // Touch was on when destroyed, so the group must drop it. Its pointer leaves the vector too, as
  // it now dangles. After the tap only Voice counts: Touch is gone and Both, though on, has left
  // the group.
  sim.world().destroyImmediate(&toggles[1]->object());
  toggles.erase(toggles.begin() + 1);
  tap(0);
  EXPECT_EQ(group->activeToggles().size(), 1u);
}

class SliderDrag : public ::testing::Test {
 protected:
  void SetUp() override {
    Object* canvas = makeCanvas(sim.world(), "Canvas");
    Object* o = makeBox(canvas, "Volume", {0, 0}, {800, 80});
    o->addComponent<Image>();
    slider = o->addComponent<Slider>();
    Object* fillArea = sim.world().createObject("Fill Area", &o->transform());
    rectOf(*fillArea)->stretch();
    Object* fill = sim.world().createObject("Fill", &fillArea->transform());
    rectOf(*fill)->stretch();
    fill->addComponent<Image>();
    Object* handleArea = sim.world().createObject("Handle Area", &o->transform());
    rectOf(*handleArea)->stretch();
    Object* handle = makeBox(handleArea, "Handle", {0, 0}, {60, 100});
    handle->addComponent<Image>();
    slider->setFillRect(rectOf(*fill));
    slider->setHandleRect(rectOf(*handle));
    slider->setMinValue(0);
    slider->setMaxValue(10);
    slider->onValueChanged.add([this](float v) { values.push_back(v); });
    sim.frame();
  }
  /// Screen point at fraction t along the 800-unit track (0.5 px per unit on 540 x 960).
  Vec2 along(float t) { return {270 + (t - 0.5f) * 400, 480}; }

  Sim sim;
  Slider* slider = nullptr;
  std::vector<float> values;
};

TEST_F(SliderDrag, PressJumpsAndDragFollowsTheFinger) {
  sim.down(along(0.25f));
  sim.frame();
  // A quarter of the way along is x = 170 px, and a quarter of the range 0 to 10 is 2.5; the press
  // alone sets it, with no drag.
  EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
  sim.move(along(0.8f));
  sim.frame();
  EXPECT_NEAR(slider->value(), 8, 1e-4f);
  EXPECT_NEAR(slider->normalizedValue(), 0.8f, 1e-5f);
  // The fill covers the left 80 %, the handle sits at 80 %.
  EXPECT_NEAR(slider->fillRect()->anchorMax().x, 0.8f, 1e-5f);
  EXPECT_NEAR(screenCentre(slider->handleRect()->object())->x, along(0.8f).x, 1e-2f);
  sim.move(along(1.4f));  // beyond the end of the track
  sim.frame();
  EXPECT_FLOAT_EQ(slider->value(), 10);
  sim.up(along(1.4f));
  sim.frame();
  sim.move(along(0.1f));  // not pressed any more: nothing changes
  sim.frame();
  EXPECT_FLOAT_EQ(slider->value(), 10);
  // One call for each new value: 2.5, 8 and 10. The release at the same point and the move after
  // it add none.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_FLOAT_EQ(values.back(), 10);
}

TEST_F(SliderDrag, WholeNumbersReversedDirectionAndLimits) {
  slider->setWholeNumbers(true);
  slider->setDirection(Slider::Direction::RightToLeft);
  sim.down(along(0.33f));  // a third from the left is two thirds from the right
  sim.frame();
  sim.up(along(0.33f));
  sim.frame();
  // From the right the press is at 0.67, which is 6.7 on the range 0 to 10 and rounds to 7. The
  // fill then starts at 1 - 0.7 = 0.3.
  EXPECT_FLOAT_EQ(slider->value(), 7);
  EXPECT_NEAR(slider->fillRect()->anchorMin().x, 0.3f, 1e-5f) << "fill grows from the right";

  slider->setValue(42);
  EXPECT_FLOAT_EQ(slider->value(), 10);
  slider->setMaxValue(4);
  EXPECT_FLOAT_EQ(slider->value(), 4) << "a smaller range clamps the value";
  values.clear();
  slider->setValueWithoutNotify(1);
  EXPECT_TRUE(values.empty());
  slider->setValue(1);
  EXPECT_TRUE(values.empty()) << "no change, no call";

  slider->setInteractable(false);
  // If it were taken, this tap would change the value: 0.1 from the right of a 0 to 4 range is
  // 0.4, which rounds to 0, not 1.
  sim.tap(along(0.9f));
  EXPECT_FLOAT_EQ(slider->value(), 1);
}

}  // namespace
}  // namespace uitest
