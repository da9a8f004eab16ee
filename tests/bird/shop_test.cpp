// The bird shop, the wallet and the scores through "SoundBird": buying with exactly the price,
// refusal, the video unlock, birds owned earlier, the look of the bird in use, the wallet that
// keeps changes made elsewhere, the best score and the in-flight digits.
#include "bird/tables.h"
#include "bird_fixture.h"
#include "engine/anim/animator.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/style.h"
#include "shell/global_value.h"
#include "shell/service.h"
#include "tests/support/ui_click.h"

using bird::SGameState;
using birdtest::BirdGame;

namespace {

// The cell of bird k in the open shop.
engine::Object* cell(BirdGame& g, int k) {
  return g.sim.find("ShopCanvas/Shop/Panel/Bird" + std::to_string(k));
}
// Gives null when either the cell or the part is absent, which the tests read as "this part was
// removed". The name may be a path, such as "Buy/Face/Price".
engine::Object* part(BirdGame& g, int k, const char* name) {
  engine::Object* c = cell(g, k);
  engine::Transform* t = c ? c->transform().find(name) : nullptr;
  return t ? &t->object() : nullptr;
}
bool clickPart(BirdGame& g, int k, const char* name) {
  return playbox::testing::clickActive(g.sim, part(g, k, name));
}
// A failed ASSERT here leaves only this helper and not the test that called it, so the test runs
// on and may report further failures.
void openShop(BirdGame& g) {
  ASSERT_TRUE(g.click("ShopBtn"));
  g.sim.runSeconds(0.4f);  // the panel grows in
  ASSERT_TRUE(g.shown("Shop"));
}
// Prices come from the table, so the tests still hold when a price is changed.
int priceOf(int k) {
  return bird::birdTable()[size_t(k)].price;
}

}  // namespace

TEST(BirdShop, TheTableHasTwentyBirdsWithPicturesAndPrices) {
  BirdGame g;
  const auto& table = bird::birdTable();
  ASSERT_EQ(table.size(), 20u);
  EXPECT_EQ(table[0].price, 0);
  for (size_t k = 0; k < table.size(); ++k) {
    EXPECT_NE(engine::picture(table[k].picture), nullptr) << k;
    if (k > 0) {
      // Prices must rise strictly, so two birds at the same price fail too.
      EXPECT_GT(table[k].price, table[k - 1].price) << k;
    }
  }
  EXPECT_EQ(bird::birdKey(0), "");
  // The number in a key is one more than the bird's index, so bird 2 is stored as "BS3" and bird 4
  // as "BS5".
  EXPECT_EQ(bird::birdKey(1), "BS2");
  EXPECT_EQ(bird::birdKey(19), "BS20");
}

TEST(BirdShop, BuyingWithExactlyThePriceRefusingAndAskingForAVideo) {
  const int k = 2, price = priceOf(2);
  struct Case {
    int bill;
    int videos;
    bool bought;
    int billAfter;
    bool videoAsked;
    bool refused;
  };
  // In order: exactly the price leaves 0; seven coins over leave 7, with no video asked although
  // one is on offer; one coin short is refused when there is no video; one coin short with a video
  // on offer asks for it and takes nothing.
  for (Case c : {Case{price, 0, true, 0, false, false}, Case{price + 7, 1, true, 7, false, false},
                 Case{price - 1, 0, false, price - 1, false, true},
                 Case{price - 1, 1, false, price - 1, true, false}}) {
    BirdGame g([&] {
      engine::store().setInt("Bill", c.bill);
      shell::GlobalValue::SetVideoAppear(c.videos);
    });
    openShop(g);
    birdtest::SoundLog sounds(g.sim.world());
    // The result is dropped on purpose: this call takes the sounds started so far, so that the
    // next one reports only what the click caused. The host's calls are cleared for the same
    // reason.
    sounds.started();
    g.host().clear();
    ASSERT_TRUE(clickPart(g, k, "Buy"));
    g.sim.frame();
    const std::vector<std::string> played = sounds.started();
    auto playedClip = [&](const char* name) {
      return std::find(played.begin(), played.end(), name) != played.end();
    };
    EXPECT_EQ(g.bill(), c.billAfter) << c.bill;
    // A stored 2 marks a bird as owned.
    EXPECT_EQ(engine::store().getInt("BS3") == 2, c.bought) << c.bill;
    // Buying removes the buy panel from the cell, while the select button is there from the start
    // and is only switched on.
    EXPECT_EQ(part(g, k, "Buy") == nullptr, c.bought) << "the buy panel goes";
    EXPECT_EQ(part(g, k, "Buy/Face/Price") == nullptr, c.bought) << "its price label too";
    EXPECT_EQ(part(g, k, "Select")->activeInHierarchy(), c.bought);
    EXPECT_EQ(playedClip("bird/cash"), c.bought) << c.bill;
    EXPECT_EQ(playedClip("bird/refuse"), c.refused) << c.bill;
    EXPECT_EQ(g.host().count("show_Inter_Video_Ad"), c.videoAsked ? 1 : 0) << c.bill;
    if (c.videoAsked) {
      EXPECT_EQ(g.host().callsTo("show_Inter_Video_Ad")[0].intArg(0), 11);
      // The key of the bird asked for is kept in the store until the answer comes, since the
      // answer itself doesn't name a bird.
      EXPECT_EQ(engine::store().getString("UnClickBirdKey"), "BS3");
    }
    // Once owned, the bird can be chosen.
    if (c.bought) {
      ASSERT_TRUE(clickPart(g, k, "Select"));
      EXPECT_EQ(engine::store().getInt("WhatBird"), k);
    }
  }
}

// The click and the host's answer are separate steps joined by the stored key, so the neighbouring
// panels are checked as well: each of them is alive when the answer arrives and must ignore it.
TEST(BirdShop, AWatchedVideoUnlocksOnlyThePanelWhoseKeyWasStoredAndKeepsTheCoins) {
  BirdGame g([] {
    engine::store().setInt("Bill", 10);
    shell::GlobalValue::SetVideoAppear(1);
  });
  openShop(g);
  ASSERT_TRUE(clickPart(g, 4, "Buy"));
  ASSERT_EQ(engine::store().getString("UnClickBirdKey"), "BS5");
  g.host().answer("GetVideoCallback", "true");
  g.sim.runFrames(2);
  EXPECT_EQ(engine::store().getInt("BS5"), 2) << "the asked-for bird is unlocked";
  EXPECT_EQ(part(g, 4, "Buy"), nullptr);
  EXPECT_EQ(engine::store().getInt("BS6"), 0) << "another bird stays locked";
  EXPECT_NE(part(g, 5, "Buy"), nullptr);
  EXPECT_EQ(engine::store().getInt("BS2"), 0);
  // The 10 coins stay: the bird is neither paid for nor accompanied by a coin reward.
  EXPECT_EQ(g.bill(), 10);
  // A refused video leaves it as it was.
  ASSERT_TRUE(clickPart(g, 6, "Buy"));
  g.host().answer("GetVideoCallback", "false");
  g.sim.runFrames(2);
  EXPECT_EQ(engine::store().getInt("BS7"), 0);
}

TEST(BirdShop, BirdsOwnedEarlierShowTheirSelectButtonsAndTheInUseCellIsMarked) {
  BirdGame g([] {
    // Stored before the game starts, as if bought in an earlier run, so the shop has to build this
    // state from the store alone.
    engine::store().setInt("BS5", 2);
    engine::store().setInt("WhatBird", 4);
  });
  openShop(g);
  EXPECT_EQ(part(g, 4, "Buy"), nullptr);
  EXPECT_EQ(part(g, 4, "Buy/Face/Price"), nullptr);
  EXPECT_TRUE(part(g, 4, "Select")->activeInHierarchy());
  EXPECT_FALSE(part(g, 3, "Select")->activeInHierarchy());
  EXPECT_TRUE(part(g, 0, "Select")->activeInHierarchy()) << "bird 0 is owned from the start";
  // Reads the cell's background colour, gold for the bird in use and white for the others.
  // Choosing another bird must change both cells, or two would look chosen.
  auto colourOf = [&](int k) {
    return part(g, k, "BackGround")->getComponent<engine::ui::Image>()->color();
  };
  EXPECT_EQ(colourOf(4), engine::ui::style::gold);
  EXPECT_EQ(colourOf(0), engine::Color::white());
  ASSERT_TRUE(clickPart(g, 0, "Select"));
  g.sim.frame();
  EXPECT_EQ(engine::store().getInt("WhatBird"), 0);
  EXPECT_EQ(colourOf(0), engine::ui::style::gold);
  EXPECT_EQ(colourOf(4), engine::Color::white());
  EXPECT_EQ(engine::store().getInt("BS3"), 0) << "showing the shop records only what is owned";
}

TEST(BirdShop, TheLabelsReadTheWalletAndTheUseText) {
  BirdGame g([] {
    engine::store().setInt("Bill", 37);
    engine::store().setInt("WhatBird", 0);
  });
  openShop(g);
  EXPECT_EQ(g.sim.get<engine::ui::Text>("ShopCanvas/Shop/Panel/Money")->text(), "已拥有 37 金币");
  auto* texts = g.sim.get<bird::BirdsText>("ShopCanvas/Shop/Panel");
  ASSERT_NE(texts, nullptr);
  // A label reading "Used" reads the use text again, and so does the bird in use's.
  texts->BT[3]->setText("Used");
  // Bird 0 is in use, so its label is filled in although it is empty. Label 3 changes only because
  // it reads "Used", and label 5 meets neither condition.
  texts->BT[0]->setText("");
  texts->BT[5]->setText("Other");
  g.sim.frame();
  EXPECT_EQ(texts->BT[3]->text(), "使用");
  EXPECT_EQ(texts->BT[0]->text(), "使用");
  EXPECT_EQ(texts->BT[5]->text(), "Other") << "other texts stay";
}

TEST(BirdShop, AStoredAdsOfTwoRemovesTheNoAdvertButton) {
  for (int ads : {1, 2}) {
    BirdGame g([&] { engine::store().setInt("ADS", ads); });
    openShop(g);
    auto* texts = g.sim.get<bird::BirdsText>("ShopCanvas/Shop/Panel");
    ASSERT_NE(texts, nullptr);
    // A test object takes the button's place in the NoAds field. The Ref turns null once it is
    // destroyed, which must happen for a stored 2 and not for 1.
    engine::Ref<engine::Object> button = g.sim.world().createObject("TestNoAds");
    texts->NoAds = button;
    g.sim.runFrames(2);
    EXPECT_EQ(button.get() == nullptr, ads == 2) << ads;
  }
}

TEST(BirdShop, WhatBirdSetsOnlyItsFlagAndTheBirdTakesThatLook) {
  struct Case {
    int whatBird;
    int flag;  // the one flag set ("Bird<flag>"), 0 for none
  };
  // The flag's number is the bird's index plus one, so 7 sets "Bird8"; bird 0 has no flag and
  // leaves all nineteen unset.
  for (Case c : {Case{0, 0}, Case{1, 2}, Case{7, 8}, Case{19, 20}}) {
    BirdGame g([&] { engine::store().setInt("WhatBird", c.whatBird); });
    g.sim.runFrames(3);
    engine::Animator* an = g.bird().an.get();
    // All the flags are checked and not just the expected one, since one left set from another
    // bird could hold the animator in the wrong look.
    for (int f = 2; f <= 20; ++f)
      EXPECT_EQ(an->getBool("Bird" + std::to_string(f)), f == c.flag) << c.whatBird << " " << f;
    auto* body = g.sim.get<engine::SpriteRenderer>("Flappy/Body");
    EXPECT_EQ(body->picture(), engine::picture(bird::birdTable()[size_t(c.whatBird)].picture))
        << c.whatBird;
  }
  // A value outside the birds changes nothing.
  BirdGame g([] { engine::store().setInt("WhatBird", 3); });
  g.sim.runFrames(2);
  // Written while the game runs, so the value is read again after the start. 25 is past the last
  // index, 19, and the look of bird 3 has to remain.
  engine::store().setInt("WhatBird", 25);
  g.sim.runFrames(2);
  EXPECT_TRUE(g.bird().an->getBool("Bird4"));
}

TEST(BirdWallet, EachCandyPaysIntoTheWalletAsItIsNowKeepingRewardsAndPurchases) {
  BirdGame g([] {
    engine::store().setInt("Bill", 10);
    shell::GlobalValue::SetVideoAppear(1);
  });
  g.chooseTouch();
  g.takeOff();
  g.collect(2);
  EXPECT_EQ(g.bill(), 12);
  // A rewarded video (reward 2) while the wallet display lives, then another candy.
  shell::Service::CallVideo(2);
  g.host().answer("GetVideoCallback", "true");
  g.sim.frame();
  EXPECT_EQ(g.bill(), 112);
  g.collect(1);
  EXPECT_EQ(g.bill(), 113) << "the reward stays";
  EXPECT_EQ(bird::MoneyManger::Money(), 113);
  EXPECT_EQ(g.sim.get<engine::ui::Text>("Canvas/Wallet/Bill")->text(), "113");
  // A purchase, then a candy: the price stays paid.
  engine::store().addInt("Bill", -100);
  g.collect(1);
  EXPECT_EQ(g.bill(), 14);
}

TEST(BirdScore, TheBestScoreAndTheNewRecordMark) {
  struct Game {
    int score;
    int best;
    bool record;
  };
  BirdGame g;
  g.chooseTouch();
  bool first = true;
  // One process: the first game ever, a better one, an equal one, a worse one.
  for (Game game : {Game{7, 7, false}, Game{8, 8, true}, Game{8, 8, false}, Game{5, 8, false}}) {
    if (first)
      g.takeOff();
    else {
      // Later games begin after a restart, where a tap counts only once the bird can start, so the
      // test waits for that.
      ASSERT_TRUE(g.sim.runUntil([&] { return g.bird().canStart; }, 3));
      g.tapScreen();
    }
    first = false;
    ASSERT_EQ(g.state(), SGameState::Playing);
    g.collect(game.score);
    // The score has to equal this game's candies alone, which shows that the restart put the last
    // game's score back to zero.
    ASSERT_EQ(bird::ScoreManagerScript::Score(), game.score);
    g.dieOnTheFloor();
    g.sim.frame();
    EXPECT_EQ(engine::store().getInt("BESTscore"), game.best) << game.score;
    EXPECT_EQ(g.shown("NewScore"), game.record) << game.score;
    EXPECT_EQ(g.sim.get<engine::ui::Text>("FinalScore")->text(), std::to_string(game.score));
    EXPECT_EQ(g.sim.get<engine::ui::Text>("BestScore")->text(), std::to_string(game.best));
    EXPECT_EQ(g.sim.get<engine::ui::Text>("YourMoney")->text(), std::to_string(g.bill()));
    g.sim.runSeconds(0.3f);
    ASSERT_TRUE(g.click("RestartBtn"));
    g.sim.runSeconds(0.7f);
  }
}

TEST(BirdScore, TheDigitsShowTheScore) {
  struct Case {
    int score;
    std::vector<int> digits;  // hundreds, tens, units as shown (-1: hidden)
  };
  // Leading zeros are hidden, but the units always show, so 0 reads "0". 100 keeps its inner
  // zeros, and 1234 doesn't fit three digits and shows as 999.
  for (Case c :
       {Case{0, {-1, -1, 0}}, Case{9, {-1, -1, 9}}, Case{10, {-1, 1, 0}}, Case{42, {-1, 4, 2}},
        Case{99, {-1, 9, 9}}, Case{100, {1, 0, 0}}, Case{999, {9, 9, 9}}, Case{1234, {9, 9, 9}}}) {
    BirdGame g;
    g.chooseTouch();
    g.takeOff();
    // Score() hands out a reference, so the score is set directly, without collecting up to 1234
    // candies.
    bird::ScoreManagerScript::Score() = c.score;
    g.sim.frame();
    auto* display = g.sim.get<bird::ScoreManagerScript>("Main Camera/Score");
    ASSERT_NE(display, nullptr);
    const char* places[] = {"Hundreds", "Tens", "Units"};
    engine::SpriteRenderer* digits[] = {display->Hundreds.get(), display->Tens.get(),
                                        display->Units.get()};
    for (int i = 0; i < 3; ++i) {
      engine::Object* o = &digits[i]->object();
      if (c.digits[size_t(i)] < 0) {
        EXPECT_FALSE(o->activeInHierarchy()) << c.score << " " << places[i];
        continue;
      }
      EXPECT_TRUE(o->activeInHierarchy()) << c.score << " " << places[i];
      EXPECT_EQ(o->getComponent<engine::SpriteRenderer>()->picture(),
                engine::picture("bird_digit_" + std::to_string(c.digits[size_t(i)])))
          << c.score << " " << places[i];
    }
    // The shown digits sit side by side, centred on the display.
    float sum = 0;
    int shown = 0;
    for (engine::SpriteRenderer* d : digits)
      if (d->object().activeInHierarchy()) {
        sum += d->transform().localPosition().x;
        ++shown;
      }
    // The mean x of the visible digits must be 0, so the group has to be centred again whenever a
    // digit appears or disappears. Fixed places would leave a lone units digit off to one side.
    EXPECT_NEAR(sum / float(shown), 0, 1e-4f) << c.score;
  }
}
