// A headless input-script run of "1.Game" with the real wheels: two taps one turn apart make
// the second knife strike the first, the continue offer runs out, and the game-over panel pays
// the score into the stored wallet, the same figure it shows.
#include <gtest/gtest.h>

#include "app/input_script.h"
#include "knife_fixture.h"

TEST(KnifeScript, ThrowsUntilAFailureAndPaysWhatThePanelShows) {
  playbox::registerKnifeScenes();
  engine::Sim sim;
  engine::store().setInt("Coin", 7);
  sim.loadScene("1.Game");
  // Level 1 turns a full circle in 3.05 s: the second knife meets the first.
  playbox::ParsedScript script = playbox::parseInputScript(
      "0.6 tap 0.5 0.6\n"
      "3.65 tap 0.5 0.6\n");
  ASSERT_TRUE(script.ok()) << script.error;
  playbox::ScriptPlayer player(script.events,
                               [](const engine::Object& o) { return engine::ui::screenCentre(o); });
  for (int frame = 0; frame < 60 * 9; ++frame) {
    player.feed(sim.world(), frame / 60.0);
    sim.frame();
  }
  knife::GamePlayManager& game = *knife::GamePlayManager::instance();
  ASSERT_TRUE(game.gameOverShowing());
  EXPECT_EQ(knife::Game2Manager::score(), 1);
  EXPECT_EQ(game.gameOverSocreLbl->text(), "1");
  EXPECT_EQ(game.gameOverCoinReward->text(), "获得奖励：1金币");
  sim.reopenStore();
  EXPECT_EQ(engine::store().getInt("Coin"), 7 + 1);
}
