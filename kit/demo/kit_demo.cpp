// The kit on screen: a small home-like scene with the toast bar and the standard dialogs,
// played through by a script in a real window, writing a screenshot at each step.
//
//   PLAYBOX_ASSETS=<build>/assets kit_demo <folder>
//
// Writes <folder>/kit_<step>.png. Exit codes: 0 done, 1 the window failed, 77 no DISPLAY.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "engine/platform/sdl/window.h"
#include "engine/render/camera.h"
#include "engine/ui/build.h"
#include "engine/ui/ui.h"
#include "kit/dialog_controller.h"
#include "kit/scene_parts.h"
#include "kit/toast.h"

namespace {

using engine::Color;
using engine::Object;

// Builds a backdrop in code, registers it as a scene and runs it in a window. A hook before each
// frame performs the scripted steps whose time has come, and the runner takes screenshots at
// moments chosen to fall between them. The world has to be set and the scene loaded before any
// step runs, since the steps use the toast and dialog instances without checking for null.
Object* node(Object* parent, const char* name, engine::Vec2 anchor, engine::Vec2 pos,
             engine::Vec2 size) {
  Object* o = engine::world().createObject(name, &parent->transform());
  engine::ui::rectOf(*o)->place(anchor, pos, size);
  return o;
}

engine::ui::Text* text(Object* o, const std::string& s, float size, bool bold) {
  auto* t = o->addComponent<engine::ui::Text>();
  t->setText(s);
  t->setFontSize(size);
  t->setBold(bold);
  t->setAlignment(engine::text::Anchor::MiddleCenter);
  return t;
}

// Something to dim: a title, an apple counter and a play button, as on a game's home screen.
void buildBackdrop() {
  Object* cam = engine::world().createObject("Main Camera");
  cam->setTag("MainCamera");
  cam->transform().setPosition({0, 0, -10});
  auto* camera = cam->addComponent<engine::Camera>();
  camera->setOrthographic(true);
  camera->setOrthographicSize(9.6f);
  camera->setBackgroundColor(Color::hex(0x241c4a));

  Object* canvas = engine::ui::build::canvas("Home", 10);
  text(node(canvas, "Title", {0.5f, 1}, {0, -420}, {1000, 160}), "飞刀大师", 110, true);
  // The offsets are half the 340 by 100 size plus a margin of 48, which puts the centre at (-218,
  // -98) from the top right corner.
  Object* apples = node(canvas, "Apples", {1, 1}, {-48 - 170, -48 - 50}, {340, 100});
  auto* pill = apples->addComponent<engine::ui::Image>();
  pill->setPicture(engine::picture("kit_toast_bar"));
  pill->setType(engine::ui::Image::Type::Sliced);
  // Sliced drawing keeps these borders unstretched, so the rounded ends hold their shape at any
  // width.
  pill->setBorder({40, 40, 40, 40});
  text(node(apples, "Count", {0.5f, 0.5f}, {0, 0}, {340, 100}), "苹果 1250", 44, true);
  Object* play = node(canvas, "Play", {0.5f, 0}, {0, 150}, {520, 150});
  auto* face = play->addComponent<engine::ui::Image>();
  face->setPicture(engine::picture("kit_button"));
  face->setType(engine::ui::Image::Type::Sliced);
  face->setBorder({40, 40, 40, 40});
  play->addComponent<engine::ui::Button>();
  text(node(play, "Label", {0.5f, 0.5f}, {0, 3}, {520, 150}), "开始游戏", 56, true);
}

// The time is in seconds of world time. Steps must be listed in rising order, because the frame
// hook stops at the first one not yet due.
struct Step {
  double at;
  std::function<void()> act;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: kit_demo <folder>\n");
    // A missing folder argument has its own exit code, apart from those for a failed window and an
    // absent display.
    return 2;
  }
  const char* display = std::getenv("DISPLAY");
  // A DISPLAY that is set but empty counts as none.
  if (!display || !*display) {
    std::printf("No DISPLAY: nothing to show on\n");
    return 77;
  }
  const std::string dir = argv[1];

  engine::World world;
  // Comes before the scene is loaded because buildBackdrop creates its objects through
  // engine::world().
  engine::setWorld(&world);
  engine::registerScene({"KitDemo", 990, [] {
                           buildBackdrop();
                           kit::addKitObjects();
                         }});
  world.loadSceneNow("KitDemo");

  // Looks the instance up at each call, so no step holds a pointer from before the scene was
  // built.
  auto dialogs = [] { return kit::KDialogController::instance(); };
  auto toast = [] { return kit::KToast::instance(); };
  // The second toast is requested 0.1 seconds after the first, which asks for 1.5 seconds, so the
  // two requests overlap. The steps capture the two lookups by reference; both are locals of main
  // and outlast the run.
  std::vector<Step> steps = {
      {0.2, [&] { toast()->ShowMessage("你获得了 52 苹果", 1.5f); }},
      {0.3, [&] { toast()->ShowMessage("哟! 苹果不够了", 1.0f); }},
      {1.2,
       [&] {
         // Still open when Settings is stacked on it at 2.0, which is why two closes follow, at
         // 3.0 and 3.3.
         dialogs()->ShowYesNoDialog("购买飞刀", "花 250 苹果买下这把飞刀吗？", nullptr, nullptr,
                                    kit::DialogShow::STACK);
       }},
      {2.0, [&] { dialogs()->ShowDialog(kit::DialogType::Settings, kit::DialogShow::STACK); }},
      {3.0, [&] { dialogs()->CloseCurrentDialog(); }},
      {3.3, [&] { dialogs()->CloseCurrentDialog(); }},
      {3.6, [&] { dialogs()->ShowDialog(kit::DialogType::Shop, kit::DialogShow::STACK); }},
      {4.4, [&] { dialogs()->CloseCurrentDialog(); }},
      {4.7, [&] { dialogs()->ShowDialog(kit::DialogType::RateGame, kit::DialogShow::STACK); }},
      {5.5, [&] { dialogs()->CloseCurrentDialog(); }},
      {5.8, [&] { toast()->ShowMessage("它已经被解锁了! 去商店看看你的新飞刀吧", 1.5f); }},
  };
  size_t next = 0;

  engine::platform::WindowedRunOptions o;
  o.title = "Kit";
  o.fixedStep = true;
  // Leaves time after the last step at 5.8 and the last screenshot at 6.4.
  o.maxSeconds = 6.8;
  // Two shots catch dialogs in motion: 1.28 is 0.08 seconds after the yes/no dialog is requested,
  // and 3.07 is 0.07 seconds after the first close.
  o.screenshots = {{dir + "/kit_toast.png", 0.9},    {dir + "/kit_dialog_grow.png", 1.28},
                   {dir + "/kit_yes_no.png", 1.7},   {dir + "/kit_settings.png", 2.5},
                   {dir + "/kit_leaving.png", 3.07}, {dir + "/kit_shop.png", 4.2},
                   {dir + "/kit_rate.png", 5.2},     {dir + "/kit_toast_long.png", 6.4}};
  o.beforeFrame = [&] {
    // One frame may pass several due times, and the loop then runs them all in order: a frame at
    // 0.31 following one at 0.19 shows both toasts. The index moves on with each step, so none
    // runs twice.
    double now = engine::world().time().time();
    while (next < steps.size() && steps[next].at <= now) steps[next++].act();
  };
  engine::audio::startDevice();
  int code = engine::platform::runWindowed(world, o);
  engine::audio::stopDevice();
  // Any failure becomes 1, so a runner code can't be mistaken for 2 or 77.
  return code == 0 ? 0 : 1;
}
