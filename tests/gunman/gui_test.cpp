// The panels and the shop through the scene, as a finger and the host would use them:
// buying and choosing guns, video unlocks and rewards through the host bridge, scrolling the
// gun row, pause and tutorial, the back key, and the panels' entrance effects.
#include <algorithm>
#include <cmath>
#include "engine/core/log.h"

#include "engine/render/text_mesh.h"
#include "gunman/effects.h"
#include "gunman/scenes/gunman_scenes.h"
#include "shell/scenes/shell_scenes.h"
#include "shell/service.h"
#include "tests/gunman/gunman_fixture.h"

namespace {
using namespace gunmantest;
using gunman::GameState;
using gunman::ShopHandler;
using gunman::ShopItem;

// Looks the handler up on each call, so a test never holds one from an earlier game or a scene
// since reloaded. The result is dereferenced unchecked: call it only while a scene with a shop is
// loaded.
ShopHandler& shop() {
  return *ShopHandler::instance();
}
// Matches on the scene object's name, not the translated label the panel shows. A name that is not
// in the row gives null, which the callers here dereference without looking, so pass only Pistol,
// Revolver, Uzi or Shotgun.
ShopItem* item(const std::string& name) {
  for (auto& i : shop().shopItems)
    if (i->object().name() == name) return i.get();
  return nullptr;
}
// Drags the gun row until `name` is the selected gun, as a finger would.
bool scrollTo(GunmanGame& g, const std::string& name) {
  // The selection is read at the start of a try, after 0.8 s for the previous drag to glide out
  // and snap. The first try can therefore succeed with no drag at all, and a twelfth drag is never
  // looked at.
  for (int tries = 0; tries < 12; ++tries) {
    g.sim.runSeconds(0.8f);
    if (shop().selectedItem && shop().selectedItem->object().name() == name) return true;
    ShopItem* target = item(name);
    // The row follows the finger, so a gun to the right of the centre is brought in by dragging
    // left, and the other way round.
    const bool right = target->transform().position().x > shop().centerScreen.x;
    // A short, slow drag: about one gun's width, with little glide after it.
    const float from = right ? 0.6f : 0.4f, to = right ? 0.48f : 0.52f;
    g.sim.down(g.sim.point(from, 0.42f));
    g.sim.frame();
    // Six equal steps of 0.02, one frame each: to the left the finger passes 0.58, 0.56 and so on
    // down to 0.48. A single jump would not look like a slow drag to the scroller.
    for (int i = 1; i <= 6; ++i) {
      g.sim.move(g.sim.point(from + (to - from) * float(i) / 6, 0.42f));
      g.sim.frame();
    }
    g.sim.up(g.sim.point(to, 0.42f));
  }
  return false;
}
// A failed ASSERT here returns from this helper only; the calling test goes on with the shop
// perhaps not open. That is also why the helper returns void, as the ASSERT macros require.
void openShop(GunmanGame& g) {
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.click("Canvas/MainMenuGUI/ShopButton"));
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.shown("Canvas/ShopGUI"));
}

TEST(Shop, TheRowStartsAtThePistolWhichIsOwnedAndInUse) {
  GunmanGame g;
  openShop(g);
  ASSERT_EQ(4u, shop().shopItems.size());
  EXPECT_EQ("Pistol", shop().selectedItem->object().name());
  EXPECT_EQ("Pistol", shop().shopItemToUse->object().name());
  EXPECT_TRUE(item("Pistol")->unlocked);
  EXPECT_FALSE(item("Uzi")->unlocked);
  // Laid out left to right, one unit apart edge to edge.
  auto width = [](ShopItem& i) {
    // Uses the original scale, because the selected gun is drawn enlarged and would measure three
    // times too wide. The absolute value keeps the width positive for a picture mirrored by a
    // negative scale.
    return i.sprite->picture()->worldSize().x * std::fabs(i.originalScale.x);
  };
  // Each gun is compared with its left neighbour. Positions are centres, so the distance is half
  // of each width plus the gap: widths of 2 and 3 put the centres 1 + 1.5 + 1 = 3.5 apart.
  for (size_t i = 1; i < shop().shopItems.size(); ++i) {
    ShopItem& left = *shop().shopItems[i - 1];
    ShopItem& right = *shop().shopItems[i];
    EXPECT_NEAR(width(left) / 2 + width(right) / 2 + 1,
                right.transform().position().x - left.transform().position().x, 1e-3f);
  }
  // The selected gun snaps to the centre, three times larger.
  EXPECT_NEAR(shop().centerScreen.x, item("Pistol")->transform().position().x, 0.01f);
  EXPECT_EQ(item("Pistol")->originalScale * 3.0f, item("Pistol")->transform().localScale());
  EXPECT_EQ("手枪", g.gui().shopGUI->getComponent<gunman::ShopGUI>()->selectedItemText->text());
  EXPECT_TRUE(g.shown("Canvas/ShopGUI/UseButton"));
  EXPECT_FALSE(g.shown("Canvas/ShopGUI/UnlockButton"));
  EXPECT_EQ(GameState::shop, gunman::GameFlowManager::instance()->gameState);
}

TEST(Shop, ADragSelectsTheGunNearestTheCentreAndShowsItsNameAndPrice) {
  GunmanGame g;
  openShop(g);
  ASSERT_TRUE(scrollTo(g, "Uzi"));
  g.sim.runSeconds(1);
  EXPECT_NEAR(shop().centerScreen.x, item("Uzi")->transform().position().x, 0.02f);
  EXPECT_EQ(item("Uzi")->originalScale * 3.0f, item("Uzi")->transform().localScale());
  // The gun that lost the selection must return to its own size; otherwise each gun passed over
  // would stay enlarged.
  EXPECT_EQ(item("Pistol")->originalScale, item("Pistol")->transform().localScale());
  auto* panel = g.gui().shopGUI->getComponent<gunman::ShopGUI>();
  EXPECT_EQ("冲锋枪", panel->selectedItemText->text());
  EXPECT_EQ(std::to_string(item("Uzi")->price), panel->selectedItemPriceText->text());
  EXPECT_TRUE(g.shown("Canvas/ShopGUI/UnlockButton"));
  EXPECT_FALSE(g.shown("Canvas/ShopGUI/UseButton"));
}

TEST(Shop, EachGunShowsItsName) {
  GunmanGame g;
  openShop(g);
  auto* panel = g.gui().shopGUI->getComponent<gunman::ShopGUI>();
  struct Case {
    const char *gun, *name;
  };
  // The Pistol comes last although the row starts on it, so its name too is read after a drag back
  // to it and not merely left over from opening.
  for (const Case& c : {Case{"Revolver", "左轮手枪"}, Case{"Shotgun", "散弹枪"},
                        Case{"Uzi", "冲锋枪"}, Case{"Pistol", "手枪"}}) {
    ASSERT_TRUE(scrollTo(g, c.gun)) << c.gun;
    g.sim.frame();
    EXPECT_EQ(c.name, panel->selectedItemText->text());
  }
}

// A drag moves the row with the finger (its pixels times the sensibility, over 50); let go,
// it glides on, its power falling by 3 a frame until it rounds below 5, and then the gun
// nearest the centre moves in, each frame by 10 times its distance per second.
TEST(Shop, TheRowFollowsTheFingerGlidesAndSnapsToTheCentre) {
  // Either way, from a gun in the middle of the row (at either end a glide stops at once).
  struct Case {
    const char* from;
    float step;  // pixels a frame
  };
  for (const Case& c : {Case{"Revolver", -10}, Case{"Uzi", 10}}) {
    SCOPED_TRACE(c.from);
    GunmanGame g;
    openShop(g);
    ASSERT_TRUE(scrollTo(g, c.from));
    // On top of the wait inside `scrollTo`, this lets the snap come to rest, so that the movement
    // measured below is the finger's alone.
    g.sim.runSeconds(1);
    gunman::ScrollHandler& scroll = *gunman::ScrollHandler::instance();
    engine::Transform& row = gunman::ShopItemContainer::instance()->transform();
    const float dt = float(g.sim.frameSeconds());
    const float sign = c.step < 0 ? -1.0f : 1.0f;
    const float y = g.sim.point(0.5f, 0.42f).y;
    float x = g.sim.point(0.5f, 0.42f).x;
    g.sim.down({x, y});
    g.sim.frame();
    for (int i = 0; i < 4; ++i) {
      // Taken before the move, so the difference after the frame is that one frame's shift. With a
      // step of -10 the expected shift is -10 times the sensibility over 50, to the left like the
      // finger.
      const float rowBefore = row.position().x;
      x += c.step;
      g.sim.move({x, y});
      g.sim.frame();
      // The row takes the finger's movement a frame late.
      if (i > 0)
        EXPECT_NEAR(c.step * scroll.scrollSensibility / 50, row.position().x - rowBefore, 1e-4f);
    }
    // A last, slightly quicker move, then the finger lifts.
    x += 1.2f * c.step;
    g.sim.move({x, y});
    g.sim.frame();
    g.sim.up({x, y});
    // The first sample is read straight after the finger lifts, before another frame runs, so it
    // is the power the glide starts from.
    std::vector<float> power{scroll.scrollPower};
    // Samples once a frame until the power is exactly zero. The limit of 40 frames ends the loop
    // if the glide never stops, and the check for a final zero then fails.
    for (int i = 0; i < 40 && power.back() != 0; ++i) {
      g.sim.frame();
      power.push_back(scroll.scrollPower);
    }
    // Four samples are the least that leave two falls of 3 to compare, besides the starting power
    // and the closing zero.
    ASSERT_GE(power.size(), 4u);
    // The last sample is left out because the final drop goes straight to zero, whatever is left,
    // and is not a step of 3. The sign makes the power shrink towards zero in either direction.
    for (size_t i = 1; i + 1 < power.size(); ++i)
      EXPECT_NEAR(power[i - 1] - 3 * sign, power[i], 1e-3f);
    // The last power before the zero. The index is valid because at least four samples were
    // required above.
    const float last = power[power.size() - 2];
    EXPECT_EQ(0, power.back());
    // Together with the next check this pins the stopping rule. A power of 6 still rounds to at
    // least 5 and is kept; 3 less is 3, which rounds below 5, so the row stops there.
    EXPECT_GE(std::lround(std::fabs(last)), 5);
    EXPECT_LT(std::lround(std::fabs(last) - 3), 5);
    // Snapping: the gap to the centre shrinks by 10 dt of itself each frame.
    g.sim.frame();
    // Chosen once the glide has ended, as the selected gun changes while the row is moving. Both
    // gaps must be measured to the same gun.
    ShopItem* nearest = shop().selectedItem.get();
    const float gap = shop().centerScreen.x - nearest->transform().position().x;
    g.sim.frame();
    const float after = shop().centerScreen.x - nearest->transform().position().x;
    // The ratio below means nothing if the gun is already at the centre, so some gap has to be
    // left after the first snapping frame.
    ASSERT_GT(std::fabs(gap), 1e-3f);
    // With a frame of 0.02 s the gap shrinks by 10 * 0.02 = 0.2 of itself, leaving a ratio of 0.8.
    EXPECT_NEAR(1 - 10 * dt, after / gap, 1e-3f);
  }
}

TEST(Shop, BuyingChargesThePriceAndStoresTheNameOnce) {
  struct Case {
    std::string boughtBefore;
    std::string boughtAfter;
  };
  // The second case starts with the gun already in the stored list. Buying it again must leave one
  // entry, not `Revolver,Revolver,`.
  for (const Case& c : {Case{"", "Revolver,"}, Case{"Revolver,", "Revolver,"}}) {
    SCOPED_TRACE(c.boughtBefore);
    GunmanGame g([&] {
      engine::store().setInt("SPECIALPOINTS", 500);
      engine::store().setString("BOUGHTITEMS", c.boughtBefore);
    });
    openShop(g);
    ASSERT_TRUE(scrollTo(g, "Revolver"));
    const int price = item("Revolver")->price;
    if (!c.boughtBefore.empty()) {
      // Bought earlier: shown unlocked; buying it again is only possible by hand.
      EXPECT_TRUE(item("Revolver")->unlocked);
      item("Revolver")->Buy();
    } else {
      ASSERT_TRUE(g.click("Canvas/ShopGUI/UnlockButton"));
      g.sim.frame();
    }
    // Holds for both cases: a repeated `Buy` takes the price again, and only the list of names is
    // protected from doubling.
    EXPECT_EQ(500 - price, g.stored("SPECIALPOINTS"));
    EXPECT_EQ(c.boughtAfter, engine::store().getString("BOUGHTITEMS"));
    EXPECT_TRUE(item("Revolver")->unlocked);
    EXPECT_EQ(engine::Color::white(), item("Revolver")->sprite->color());
  }
}

// Every locked gun in the row carries a lock with what unlocks it: its price, or the video
// sign where the coins fall short and a video is offered. Owned guns carry nothing.
TEST(Shop, EachLockedGunShowsALockWithItsPriceOrTheVideoSign) {
  enum Shows { kNothing, kPrice, kVideo };
  struct Case {
    int coins, videos;
    Shows revolver, uzi, shotgun;
  };
  // The last row depends on the scene's prices: 100 coins must cover the Revolver but neither the
  // Uzi nor the Shotgun. A price moved across 100 changes what is expected here.
  for (const Case& c : {Case{0, 0, kPrice, kPrice, kPrice}, Case{0, 1, kVideo, kVideo, kVideo},
                        Case{100, 1, kPrice, kVideo, kVideo}}) {
    SCOPED_TRACE(std::to_string(c.coins) + " coins, videos " + std::to_string(c.videos));
    GunmanGame g([&] { engine::store().setInt("SPECIALPOINTS", c.coins); });
    g.host().answer("GetValueOfVideoCallback", std::to_string(c.videos));
    openShop(g);
    auto check = [&](const std::string& gun, Shows want) {
      SCOPED_TRACE(gun);
      engine::Transform* badge = item(gun)->transform().find("Lock");
      ASSERT_NE(nullptr, badge);
      auto shown = [&](const char* part) {
        engine::Transform* t = badge->find(part);
        return t && t->object().activeInHierarchy();
      };
      EXPECT_EQ(want != kNothing, badge->object().activeInHierarchy());
      // A hidden badge has nothing more to check. The return leaves the lambda only, so the
      // remaining guns are still looked at.
      if (want == kNothing) return;
      EXPECT_EQ(want == kPrice, shown("Price"));
      EXPECT_EQ(want == kVideo, shown("Video"));
      // Checked under the video sign as well: the amount must be right even while the price part
      // is hidden.
      EXPECT_EQ(std::to_string(item(gun)->price),
                badge->find("Price/Amount")->object().getComponent<engine::TextMesh>()->text());
      // Just under its gun, one size whether the gun is the enlarged one or not.
      const engine::Transform& t = *badge;
      const engine::Bounds gunBounds = item(gun)->sprite->bounds();
      EXPECT_NEAR(gunBounds.center.x, t.position().x, 1e-3f);
      EXPECT_LT(t.position().y, gunBounds.center.y - gunBounds.extents.y);
      // The badge is a child of the gun and would inherit its scale. A world scale of 1 under a
      // gun enlarged to 3 needs a local scale of 1/3, so the badge has to be corrected whenever
      // the selection changes.
      EXPECT_NEAR(1, t.lossyScale().x, 1e-4f);
      EXPECT_NEAR(1, t.lossyScale().y, 1e-4f);
    };
    check("Pistol", kNothing);
    check("Revolver", c.revolver);
    check("Uzi", c.uzi);
    check("Shotgun", c.shotgun);
    ASSERT_TRUE(scrollTo(g, "Uzi"));
    check("Uzi", c.uzi);  // now the enlarged one
    // Only the case with 100 coins goes on to buy. With no coins the Revolver is either out of
    // reach or shows the video sign.
    if (c.revolver != kPrice || c.coins < item("Revolver")->price) continue;
    // Bought: the lock goes.
    ASSERT_TRUE(scrollTo(g, "Revolver"));
    ASSERT_TRUE(g.click("Canvas/ShopGUI/UnlockButton"));
    g.sim.frame();
    check("Revolver", kNothing);
  }
}

TEST(Shop, TooFewCoinsAsksForAVideoWhenOfferedElseShowsTheToast) {
  for (int videos : {0, 1}) {
    SCOPED_TRACE(videos);
    GunmanGame g([&] { engine::store().setInt("SPECIALPOINTS", 0); });
    g.host().answer("GetValueOfVideoCallback", std::to_string(videos));
    openShop(g);
    ASSERT_TRUE(scrollTo(g, "Shotgun"));
    // Forgets the calls recorded while the game started and the shop opened, so the counts below
    // belong to the click on the unlock button.
    g.host().clear();
    ASSERT_TRUE(g.click("Canvas/ShopGUI/UnlockButton"));
    g.sim.frame();
    EXPECT_EQ(0, g.stored("SPECIALPOINTS"));
    EXPECT_FALSE(item("Shotgun")->unlocked);
    if (videos == 1) {
      ASSERT_EQ(1, g.host().count("show_Inter_Video_Ad"));
      // The shop asks for its video with 9, the game over panel with 3. The host's answer,
      // `GetVideoCallback`, carries only true or false in both tests.
      EXPECT_EQ(9, g.host().callsTo("show_Inter_Video_Ad")[0].intArg(0));
      EXPECT_EQ(0, g.host().count("showToast"));
      // The video watched: the gun is unlocked for free.
      g.host().answer("GetVideoCallback", "true");
      g.sim.frame();
      EXPECT_TRUE(item("Shotgun")->unlocked);
      EXPECT_EQ("Shotgun,", engine::store().getString("BOUGHTITEMS"));
      // Watching the video unlocks the gun without touching the wallet, so the balance must stay
      // at zero and not go negative by the price.
      EXPECT_EQ(0, g.stored("SPECIALPOINTS"));
    } else {
      EXPECT_EQ(0, g.host().count("show_Inter_Video_Ad"));
      ASSERT_EQ(1, g.host().count("showToast"));
      EXPECT_EQ("金币不足", g.host().callsTo("showToast")[0].textArg(0));
    }
  }
}

TEST(Shop, UsingAGunStoresItAndPutsItInThePlayersHand) {
  // The same form that buying writes: each name is followed by a comma, the last one too.
  GunmanGame g([] { engine::store().setString("BOUGHTITEMS", "Uzi,"); });
  openShop(g);
  ASSERT_TRUE(scrollTo(g, "Uzi"));
  ASSERT_TRUE(g.click("Canvas/ShopGUI/UseButton"));
  g.sim.runFrames(2);
  EXPECT_EQ("Uzi", engine::store().getString("SHOPITEMTOUSE"));
  EXPECT_FALSE(g.shown("Canvas/ShopGUI"));
  EXPECT_TRUE(g.shown("Canvas/MainMenuGUI"));
  EXPECT_EQ(GameState::menu, gunman::GameFlowManager::instance()->gameState);
  EXPECT_EQ("Uzi", g.gun().UsedGun);
  EXPECT_EQ("Uzi", g.gun().gun->name());
  // Compares addresses, not names: the player must hold the very object the current shooter draws,
  // not the graphics of the gun that was put away.
  EXPECT_EQ(&g.gun().shooter->graphics->object(), g.player()->GunGraphics.get());
}

TEST(Shop, TheStoredGunIsInHandAtStartAndAnUnknownNameFallsBackToTheFirst) {
  struct Case {
    std::string stored, inHand;
    float shots;
  };
  for (const Case& c :
       {Case{"Shotgun", "Shotgun", 4}, Case{"Bazooka", "Pistol", 2}, Case{"", "Pistol", 2}}) {
    SCOPED_TRACE(c.stored);
    GunmanGame g([&] {
      if (!c.stored.empty()) engine::store().setString("SHOPITEMTOUSE", c.stored);
    });
    g.sim.frame();
    EXPECT_EQ(c.inHand, shop().shopItemToUse->object().name());
    EXPECT_EQ(c.inHand, g.gun().gun->name());
    // The number of shots shows that the shooter behaves as the gun in hand, beyond bearing its
    // name: 4 for the Shotgun, 2 for the Pistol.
    EXPECT_EQ(c.shots, g.gun().shooter->numberOfShots);
  }
}

TEST(Shop, ShopFromTheGameOverPanelReturnsToGameOverAndPlayStartsAFreshAttempt) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.miss());
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown("Canvas/GameOverGUI"); }, 4));
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.click("Canvas/GameOverGUI/ShopButton"));
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.shown("Canvas/ShopGUI"));
  ASSERT_TRUE(g.click("Canvas/ShopGUI/BackButton"));
  g.sim.runSeconds(1);
  // Here the state and the visible panel differ: going back restores the state the shop was opened
  // from, while the panel shown is the main menu. Play must therefore work from `gameover` as well
  // as from `menu`.
  EXPECT_EQ(GameState::gameover, gunman::GameFlowManager::instance()->gameState);
  EXPECT_TRUE(g.shown("Canvas/MainMenuGUI"));
  // Play on that menu starts a new attempt on a fresh staircase.
  ASSERT_TRUE(g.click("Canvas/MainMenuGUI/PlayButton"));
  ASSERT_TRUE(g.armed());
  EXPECT_FALSE(g.shown("Canvas/MainMenuGUI"));
  EXPECT_EQ(GameState::game, gunman::GameFlowManager::instance()->gameState);
  EXPECT_FALSE(g.player()->isDead());
  // One for the attempt that ended in the miss and one for this Play; the trip through the shop
  // counts as none.
  EXPECT_EQ(2, g.stored("NUMBER_OF_GAMES"));
}

TEST(GameOver, TheVideoButtonShowsOnlyWhenOfferedAndPaysThirtyCoins) {
  for (int videos : {0, 1}) {
    SCOPED_TRACE(videos);
    GunmanGame g([&] { engine::store().setInt("SPECIALPOINTS", 5); });
    // The host's report arrives before the panels start.
    g.host().answer("GetValueOfVideoCallback", std::to_string(videos));
    // The game was already running when the report came, so the scene is loaded again to let its
    // panels start with the report known.
    g.sim.loadScene("chiji");
    g.sim.frame();
    ASSERT_TRUE(g.play());
    ASSERT_TRUE(g.miss());
    ASSERT_TRUE(g.sim.runUntil([&] { return g.shown("Canvas/GameOverGUI"); }, 4));
    g.sim.runSeconds(1);
    EXPECT_EQ(videos == 1, g.shown("Canvas/GameOverGUI/VideoButton"));
    if (videos == 0) continue;
    ASSERT_TRUE(g.click("Canvas/GameOverGUI/VideoButton"));
    g.sim.frame();
    ASSERT_EQ(1, g.host().count("show_Inter_Video_Ad"));
    EXPECT_EQ(3, g.host().callsTo("show_Inter_Video_Ad")[0].intArg(0));
    // An unfinished video pays nothing but does not use up the request: the true that follows pays
    // without a second click. The balance goes 5, 5, then 5 + 30 = 35.
    g.host().answer("GetVideoCallback", "false");
    g.sim.frame();
    EXPECT_EQ(5, g.stored("SPECIALPOINTS"));
    g.host().answer("GetVideoCallback", "true");
    g.sim.frame();
    EXPECT_EQ(35, g.stored("SPECIALPOINTS"));
  }
}

TEST(GameOver, NoHostMeansNoAdverts) {
  GunmanGame g;
  shell::Service::SetNoHost(true);
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.miss());
  ASSERT_TRUE(g.sim.runUntil([&] { return g.shown("Canvas/GameOverGUI"); }, 4));
  // With a host present a death shows one such advert, so the zero comes from the flag set above.
  EXPECT_EQ(0, g.host().count("show_Inter_Ad"));
}

TEST(Pause, PauseStopsTimeAndCloseRestoresIt) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  ASSERT_TRUE(g.click("Canvas/InGameGUI/PauseButton"));
  g.sim.frame();
  EXPECT_EQ(0, engine::time().timeScale());
  const float angle = gunman::aimAngle(g.gun().gun->transform());
  // Frames still run during this second while scaled time stands still, which is why the angle can
  // be compared exactly rather than within a tolerance.
  g.sim.runSeconds(1);
  EXPECT_EQ(angle, gunman::aimAngle(g.gun().gun->transform()));
  // The tap key means nothing while paused.
  g.sim.key(engine::Key::Space);
  // Were the key accepted, the status would have left aiming by the end of this frame.
  g.sim.frame();
  EXPECT_EQ(Status::aiming, g.status());
  // The panel grows in although the game is stopped.
  EXPECT_EQ(engine::Vec3(1, 1, 1), g.sim.find("Canvas/PauseGUI/Card")->transform().localScale());
  ASSERT_TRUE(g.click("Canvas/PauseGUI/Card/ResumeButton"));
  g.sim.frame();
  EXPECT_EQ(1, engine::time().timeScale());
  EXPECT_FALSE(g.shown("Canvas/PauseGUI"));
  EXPECT_EQ(Status::aiming, g.status());
}

TEST(Pause, TheBackKeyPausesPlayClosesThePanelAndLeavesFromTheMenu) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  g.sim.key(engine::Key::Escape);
  g.sim.frame();
  EXPECT_TRUE(g.shown("Canvas/PauseGUI"));
  g.sim.runSeconds(0.5f);
  g.sim.key(engine::Key::Escape);
  g.sim.frame();
  EXPECT_FALSE(g.shown("Canvas/PauseGUI"));
  EXPECT_EQ(1, engine::time().timeScale());

  // A second, fresh game, since the first is already in play and its back key would pause. From
  // here on only `menu` is driven.
  GunmanGame menu;
  menu.sim.runSeconds(1);
  menu.sim.key(engine::Key::Escape);
  menu.sim.runFrames(2);
  EXPECT_EQ("Main", menu.sim.world().activeSceneName());
}

TEST(Tutorial, OpeningStoresItWasShownAndStopsPlayUntilClosed) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  // Play by itself must not mark the tutorial as shown; opening it does.
  EXPECT_EQ(0, g.stored("TUTORIALSHOWN"));
  ASSERT_TRUE(g.click("Canvas/InGameGUI/TutorialButton"));
  g.sim.runSeconds(1);
  EXPECT_EQ(1, g.stored("TUTORIALSHOWN"));
  EXPECT_EQ(0, engine::time().timeScale());
  ASSERT_TRUE(g.click("Canvas/TutorialGUI/Card/CloseButton"));
  g.sim.frame();
  EXPECT_EQ(1, engine::time().timeScale());
  EXPECT_FALSE(g.shown("Canvas/TutorialGUI"));
}

TEST(Effects, APanelShownTwiceGrowsItsPiecesFromNothingEachTime) {
  GunmanGame g;
  ASSERT_TRUE(g.play());
  engine::Transform& card = g.sim.find("Canvas/InGameGUI")->transform();
  (void)card;
  // The second round is the point of the test: an effect that has finished once must start again
  // from nothing when its panel is reopened.
  for (int time = 0; time < 2; ++time) {
    SCOPED_TRACE(time);
    ASSERT_TRUE(g.click("Canvas/InGameGUI/PauseButton"));
    g.sim.frame();
    engine::Object* piece = g.sim.find("Canvas/PauseGUI/Card");
    auto* grow = piece->getComponent<gunman::Enlarge>();
    std::vector<float> xs;
    // The size is read before each frame, so the first sample is from one frame after the click.
    // The 40 frames have to cover both the overshoot and the settling.
    for (int i = 0; i < 40; ++i) {
      xs.push_back(piece->transform().localScale().x);
      g.sim.frame();
    }
    EXPECT_LT(xs.front(), 0.2f);
    // It overshoots by the offset, then settles on its size.
    EXPECT_NEAR(1 + grow->maxDilatationOffset, *std::max_element(xs.begin(), xs.end()), 1e-4f);
    EXPECT_FLOAT_EQ(1, piece->transform().localScale().x);
    EXPECT_TRUE(grow->isFinished());
    EXPECT_FALSE(grow->isExecuting());
    ASSERT_TRUE(g.click("Canvas/PauseGUI/Card/ResumeButton"));
    g.sim.frame();
  }
}

// The shop's hint fades out over a second and back in over the next, again and again.
TEST(Effects, AFadingTextTakesASecondEachWay) {
  GunmanGame g;
  openShop(g);
  engine::ui::Text& hint = *g.sim.find("Canvas/ShopGUI/Hint")->getComponent<engine::ui::Text>();
  // Find a moment it is fully shown, then follow one cycle.
  ASSERT_TRUE(g.sim.runUntil([&] { return hint.color().a >= 0.999f; }, 3));
  const float dt = float(g.sim.frameSeconds());
  // The -1 stands for not yet clear. If the text never fades out it stays, and the check for 1
  // second fails.
  float t = 0, clearAt = -1;
  // The text starts fully shown, so being opaque may end the loop only once it has been clear. The
  // limit of 3 s stops a text that never comes back.
  while (t < 3 && (clearAt < 0 || hint.color().a < 0.999f)) {
    g.sim.frame();
    t += dt;
    if (clearAt < 0 && hint.color().a <= 0.001f) clearAt = t;
  }
  // Fading is seen only at whole frames and the start was caught by a threshold, so the times may
  // be off by a few frames.
  EXPECT_NEAR(1, clearAt, 2 * dt);
  EXPECT_NEAR(2, t, 3 * dt);
}

TEST(Effects, AGrowInWithoutOffsetGoesStraightToItsSize) {
  GunmanGame g;
  engine::Object* piece = g.sim.world().createObject("Piece");
  auto* grow = piece->addComponent<gunman::Enlarge>();
  // Both settings are made before the routine is started by hand. With no offset there is no
  // overshoot to come back from, so the size may only rise.
  grow->maxDilatationOffset = 0;
  grow->enlargmentVelocity = 2;
  grow->startRoutine(grow->startEffect());
  float last = 0;
  bool monotonic = true;
  ASSERT_TRUE(g.sim.runUntil(
      [&] {
        float x = piece->transform().localScale().x;
        // The condition also serves as the observer: it compares each size with the one before,
        // and a single step back or beyond 1 leaves `monotonic` false for good.
        monotonic = monotonic && x >= last && x <= 1;
        last = x;
        return grow->isFinished();
      },
      2));
  EXPECT_TRUE(monotonic);
  EXPECT_FLOAT_EQ(1, piece->transform().localScale().x);
}

TEST(LikeButton, OpensTheGamesStorePageOrIsHiddenWhereThereIsNone) {
  for (bool withPage : {true, false}) {
    SCOPED_TRACE(withPage);
    GunmanGame g;
    std::vector<std::string> opened;
    engine::application::setOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    // Read from the menu rather than written out here, so the test checks that the button opens
    // the page the scene is set up with.
    const std::string storeLink = gunman::MainMenuGUI::instance()->androidAppStoreUrl;
    ASSERT_FALSE(storeLink.empty());
    if (!withPage)
      g.sim.find("Canvas/MainMenuGUI/LikeButton")->getComponent<gunman::LikePage>()->pageUrl = "";
    g.sim.runSeconds(1);
    ASSERT_EQ(withPage, g.shown("Canvas/MainMenuGUI/LikeButton"));
    if (withPage) {
      ASSERT_TRUE(g.click("Canvas/MainMenuGUI/LikeButton"));
      g.sim.runSeconds(2.2f);
      EXPECT_EQ(std::vector<std::string>{storeLink}, opened);
      EXPECT_EQ(1, g.stored("FACEBOOKLIKED"));
    } else {
      EXPECT_TRUE(opened.empty());
      EXPECT_EQ(0, g.stored("FACEBOOKLIKED"));
    }
    // The handler holds a reference to `opened`, which ends with this round of the loop, so it is
    // taken out before that.
    engine::application::setOpenURLHandler({});
  }
}

TEST(LikeButton, DisappearsOnceThePageWasVisitedAndStaysGone) {
  GunmanGame g;
  g.sim.runSeconds(1);
  ASSERT_TRUE(g.shown("Canvas/MainMenuGUI/LikeButton"));
  // Until then its caption pulses down by 0.1 and back.
  auto* like = g.sim.find("Canvas/MainMenuGUI/LikeButton")->getComponent<gunman::LikeUsButton>();
  // Start values no real scale reaches, so the first frame replaces both. The 120 frames must
  // contain a full pulse for both extremes to be seen.
  float smallest = 1e9f, largest = 0;
  for (int i = 0; i < 120; ++i) {
    g.sim.frame();
    smallest = std::min(smallest, like->descriptionText->transform().localScale().x);
    largest = std::max(largest, like->descriptionText->transform().localScale().x);
  }
  EXPECT_NEAR(like->initialScale.x - 0.1f, smallest, 1e-4f);
  EXPECT_NEAR(like->initialScale.x, largest, 1e-4f);
  ASSERT_TRUE(g.click("Canvas/MainMenuGUI/LikeButton"));
  g.sim.runSeconds(2.2f);
  EXPECT_EQ(1, g.stored("FACEBOOKLIKED"));
  EXPECT_FALSE(g.shown("Canvas/MainMenuGUI/LikeButton"));
  // The new scene has new components, so only the stored mark can keep the button hidden now.
  g.sim.loadScene("chiji");
  g.sim.runFrames(2);
  EXPECT_FALSE(g.shown("Canvas/MainMenuGUI/LikeButton"));
}

}  // namespace

namespace {

TEST(Hub, TheGunmanCardOpensTheGameUnderThePlaceholdersBuildIndex) {
  // The shell's registration puts the placeholder back; the game's own replaces it again.
  playbox::registerShellScenes();
  const int placeholderIndex = engine::findScene("chiji")->buildIndex;
  // Registering under a name already taken replaces the scene but must keep its index, so whatever
  // loads by index reaches the game.
  playbox::registerGunmanScenes();
  EXPECT_EQ(placeholderIndex, engine::findScene("chiji")->buildIndex);
  playbox::registerAllScenes();
  // A plain simulation instead of `GunmanGame`, because this test enters through the hub and not
  // directly into the game's scene.
  engine::Sim sim;
  sim.loadScene("Main");
  sim.frame();
  // The hub's first page shows the featured game; "More" shows every card.
  for (const char* path :
       {"Canvas/MainMenuBackground/Featured/More", "Canvas/MainMenuBackground/Chiji"}) {
    // Looked up inside the loop, after the previous tap has taken effect: the game's card has to
    // be active by the time its turn comes.
    engine::Object* o = sim.find(path);
    ASSERT_TRUE(o && o->activeInHierarchy()) << path;
    std::optional<engine::Vec2> at = engine::ui::screenCentre(*o);
    ASSERT_TRUE(at) << path;
    sim.tap(*at);
    sim.frame();
  }
  ASSERT_TRUE(sim.runUntil([&] { return sim.world().activeSceneName() == "chiji"; }, 3));
  sim.runFrames(2);
  EXPECT_NE(nullptr, gunman::GameEngine::instance());
  // The scene's name is the same for the placeholder, so the engine and its 30 flights of stairs
  // are what prove that the game itself was loaded.
  EXPECT_EQ(30, gunman::StairsManager::instance()->stairCount());
}

}  // namespace
