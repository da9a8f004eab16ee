// Every number label of every game and hub, with the stored values a long-time player (or a
// damaged store) has: each label that shows a number stays on one line inside its box, and a
// wallet or score stored negative shows 0. The labels are read where a player sees them: on the
// menus, through play and game over (the autoplayer plays), and in the shops.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/host/host.h"
#include "engine/store/store.h"
#include "engine/testing/sim.h"
#include "engine/ui/ui.h"
#include "every_scene.h"
#include "scenes/registry.h"
#include "shell/protocol.h"
#include "tests/support/ui_click.h"
#include "zigzag/services.h"

namespace {

const int kValues[] = {0, 9, 99999, 999999, 2147483647, -1000};

// Every stored count a label shows: wallets, apples, best scores, games played.
const char* const kCounts[] = {"Coin",          "apple",           "Bill",
                               "BESTscore",     "SPECIALPOINTS",   "HIGHSCORE",
                               "LIFETIMESCORE", "NUMBER_OF_GAMES", "TARVIK_COINS",
                               "BESTSCORE1",    "_HighScore",      "Player's HighScore"};

bool hasDigit(const std::string& s) {
  for (char c : s)
    if (std::isdigit(static_cast<unsigned char>(c))) return true;
  return false;
}

std::string pathOf(const engine::Object& o) {
  std::string p = o.name();
  for (const engine::Transform* t = o.transform().parent(); t; t = t->parent())
    p = t->object().name() + "/" + p;
  return p;
}

// Checks every shown text that holds a number; each fault is reported once per label.
void checkLabels(engine::Sim& sim, const std::string& where, std::vector<std::string>& faults) {
  for (engine::ui::Text* t : sim.world().findObjectsOfType<engine::ui::Text>()) {
    if (!hasDigit(t->text()) || t->color().a <= 0) continue;
    const std::string path = pathOf(t->object());
    if (path.rfind("HostOverlay", 0) == 0) continue;
    const auto box = t->rectTransform()->rect();
    const engine::text::TextLayout& layout = t->layout();
    std::string fault;
    if (t->text().find("-1000") != std::string::npos)
      fault = "shows a negative count";
    else if (layout.lines.size() != 1)
      fault = "takes " + std::to_string(layout.lines.size()) + " lines";
    else if (layout.lines[0].width > box.width + 0.5f)
      fault = "is " + std::to_string(layout.lines[0].width) + " wide in a box of " +
              std::to_string(box.width);
    else if (t->drawnFontSize() > box.height + 0.5f)
      fault = "is drawn at " + std::to_string(t->drawnFontSize()) + " in a box " +
              std::to_string(box.height) + " high";
    if (fault.empty()) continue;
    std::string line = path + " \"" + t->text() + "\" " + fault + " (" + where + ")";
    bool seen = false;
    for (const std::string& f : faults) seen = seen || f.rfind(path + " ", 0) == 0;
    if (!seen) faults.push_back(line);
  }
}

// Loads `scene` in `sim` with every stored count at `value`.
void loadWithCounts(engine::Sim& sim, const char* scene, int value) {
  playbox::registerAllScenes();
  for (const char* key : kCounts) engine::store().setInt(key, value);
  sim.loadScene(scene);
  // The zig-zag daily reward as a player who changed the clock sees it: years away.
  if (auto* daily = TarvikGames::DailyRewardManager::Instance()) {
    daily->rewardHours = 99999;
    daily->ResetNextRewardTime();
  }
}

class NumberLabels : public ::testing::TestWithParam<const char*> {};

TEST_P(NumberLabels, StayOnOneLineInsideTheirBoxForEveryStoredValue) {
  for (int value : kValues) {
    SCOPED_TRACE("stored " + std::to_string(value));
    std::vector<std::string> faults;
    {
      engine::Sim sim;
      // A host that answers at once, so play and game over go on without its screens.
      engine::host::set(std::make_unique<engine::host::AutoHost>(
          engine::host::AutoHost::Mode::No, engine::host::Reports{}, shell::hostProtocol()));
      engine::application::setAutoplay(true);
      loadWithCounts(sim, GetParam(), value);
      for (int i = 0; i < 90 && sim.world().activeSceneName() == GetParam(); ++i) {
        sim.runSeconds(0.5f);
        checkLabels(sim, "play", faults);
      }
    }
    {
      // The shops, opened by their buttons.
      engine::Sim sim;
      loadWithCounts(sim, GetParam(), value);
      sim.runSeconds(1.5f);
      checkLabels(sim, "menu", faults);
      for (engine::ui::Button* b : sim.world().findObjectsOfType<engine::ui::Button>()) {
        std::string name = b->object().name();
        if (name.find("Shop") == std::string::npos && name.find("shop") == std::string::npos)
          continue;
        if (!playbox::testing::clickActive(sim, &b->object())) continue;
        sim.runSeconds(1.0f);
        checkLabels(sim, name, faults);
        break;  // one shop a scene: its button may be gone now
      }
    }
    {
      // A player who starts a run and lets it end: the game-over screens as they come up.
      engine::Sim sim;
      loadWithCounts(sim, GetParam(), value);
      sim.runSeconds(1.5f);
      sim.key(engine::Key::Space);
      sim.runSeconds(2);
      sim.key(engine::Key::O);  // the zig-zag ball's development key: it falls off
      for (int i = 0; i < 30 && sim.world().activeSceneName() == GetParam(); ++i) {
        sim.runSeconds(0.5f);
        checkLabels(sim, "a run left to end", faults);
      }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryGameAndHub, NumberLabels,
                         ::testing::ValuesIn(shelltest::kEveryHubAndGame),
                         shelltest::SceneTestName());

}  // namespace
