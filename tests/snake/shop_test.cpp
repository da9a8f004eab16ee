// Skins: a fresh install, buying through the confirmation panel, too few coins, choosing, the
// stored "_UnlockSave" text and what a damaged one loads as.
#include <gtest/gtest.h>

#include "snake/tables.h"
#include "snake/unlock_save.h"
#include "snake_fixture.h"

#include "engine/strings/strings.h"

using snaketest::SnakeGame;

namespace {
// Also read for buttons that are switched off: the fresh-install test checks the label of all six
// _SelectedBtm, five of them inactive. The Text found is used without a check, so each button
// passed in needs one beneath it.
std::string buttonText(engine::ui::Button* b) {
  return b->object().getComponentInChildren<engine::ui::Text>(true)->text();
}
}  // namespace

TEST(SnakeShop, AFreshInstallOwnsAndChoosesTheFirstSkin) {
  SnakeGame g;
  // Fatal on mismatch, because the loop below indexes six entries of each list.
  ASSERT_EQ(g.p()._BuyBtm.size(), 6u);
  for (size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.p()._UnlockItem[i], i == 0 ? 1 : 0);
    // Each skin shows exactly one of its two buttons, Buy while not owned and Selected once owned.
    // The label of the hidden one is already set.
    EXPECT_EQ(g.p()._BuyBtm[i]->object().activeSelf(), i != 0);
    EXPECT_EQ(g.p()._SelectedBtm[i]->object().activeSelf(), i == 0);
    EXPECT_EQ(buttonText(g.p()._SelectedBtm[i].get()), i == 0 ? "已选择" : "选择");
  }
  EXPECT_EQ(g.p()._SelectedID, 0);
  EXPECT_EQ(g.p()._StartMenuHeadImage->picture(), g.p()._HeadTexture[0]);
  // The default of -1 tells a stored 0 from a missing key, so this proves the choice is written at
  // startup.
  EXPECT_EQ(engine::store().getInt("SelectedID", -1), 0);
}

TEST(SnakeShop, BuyingThroughTheConfirmationPaysStoresAndSelects) {
  // The coins are stored before the game loads them. Skin 1 costs 200, as the 199 and 200 cases in
  // the next test show, so 50 should remain.
  SnakeGame g([] { engine::store().setInt("Coin", 250); });
  ASSERT_TRUE(g.click("Canvas/MainMenu/ShopBtn"));
  ASSERT_TRUE(g.shown(g.p().Shop));
  EXPECT_FALSE(g.shown(g.p().ShopVideoBtn)) << "no video offered by the host";
  ASSERT_TRUE(g.click("ShopCanvas/Shop/Panel/Skin1/Buy"));
  ASSERT_TRUE(g.shown(g.p()._BuyPanel));
  EXPECT_EQ(g.coins(), 250) << "nothing before the yes";
  ASSERT_TRUE(g.click("ShopCanvas/BuyPanel/Panel/Yes"));
  EXPECT_TRUE(g.sim.runUntil([&] { return !g.shown(g.p()._BuyPanel); }, 1)) << "it leaves";
  EXPECT_EQ(g.coins(), 250 - g.p()._PriceOnShop[1]);
  // The whole ownership list is saved, one flag per skin in shop order, not just the skin that was
  // bought.
  EXPECT_EQ(engine::store().getString("_UnlockSave"),
            snake::unlock_save::Encode({1, 1, 0, 0, 0, 0}));
  EXPECT_EQ(engine::store().getInt("SelectedID"), 1);
  EXPECT_FALSE(g.p()._BuyBtm[1]->object().activeSelf());
  EXPECT_TRUE(g.p()._SelectedBtm[1]->object().activeSelf());
  EXPECT_EQ(buttonText(g.p()._SelectedBtm[1].get()), "已选择");
  EXPECT_EQ(buttonText(g.p()._SelectedBtm[0].get()), "选择");
  // The snake wears it.
  g.click("ShopCanvas/Shop/Panel/Close");
  g.start();
  auto* headSprite =
      g.head()->transform().child(0)->object().getComponent<engine::SpriteRenderer>();
  EXPECT_EQ(headSprite->picture(), g.p()._HeadTexture[1]);
  // The tail is the last entry of BodyPart; as with the head, the picture sits on its first child.
  auto* tail =
      g.p().BodyPart.back()->transform().child(0)->object().getComponent<engine::SpriteRenderer>();
  EXPECT_EQ(tail->picture(), g.p()._TailTexture[1]);
}

TEST(SnakeShop, TheConfirmationShowsTheSkinAndItsPriceAndTooFewCoinsToastAndClose) {
  struct Case {
    int coins;
    int skin;
    bool bought;
  };
  // 199 and 200 pin the limit for skin 1: a balance equal to the price is enough. 250 falls short
  // for skin 2, and 1200 covers skin 5, the last one.
  for (Case c : {Case{150, 1, false}, Case{199, 1, false}, Case{200, 1, true}, Case{250, 2, false},
                 Case{1200, 5, true}}) {
    SCOPED_TRACE(std::to_string(c.coins) + " for skin " + std::to_string(c.skin));
    // Each case needs its own game and an empty store: the 250 case expects no "_UnlockSave",
    // although the 200 case before it has just written one.
    SnakeGame g([&] { engine::store().setInt("Coin", c.coins); });
    snake::PlayerMovment& p = g.p();
    const size_t k = size_t(c.skin);
    ASSERT_TRUE(g.click("Canvas/MainMenu/ShopBtn"));
    ASSERT_TRUE(g.click("ShopCanvas/Shop/Panel/Skin" + std::to_string(c.skin) + "/Buy"));
    ASSERT_TRUE(g.shown(p._BuyPanel)) << "the offer opens, affordable or not";
    EXPECT_EQ(p.buyHeadImage->picture(), p._HeadTexture[k]);
    EXPECT_EQ(p.buyBodyImage->picture(), p._BodyTexture[k]);
    EXPECT_EQ(p.buyTailImage->picture(), p._TailTexture[k]);
    EXPECT_EQ(p.buyNameText->text(), engine::tr(snake::tables().skins[k].name));
    EXPECT_EQ(p.buyPriceText->text(), std::to_string(p._PriceOnShop[k]) + " 金币");
    EXPECT_TRUE(g.shown(&p.buyPriceText->object()));

    ASSERT_TRUE(g.click("ShopCanvas/BuyPanel/Panel/Yes"));
    EXPECT_TRUE(g.sim.runUntil([&] { return !g.shown(p._BuyPanel); }, 1)) << "closed either way";
    EXPECT_TRUE(g.shown(p.Shop)) << "back in the shop";
    EXPECT_EQ(g.host().count("showToast"), c.bought ? 0 : 1);
    if (!c.bought) EXPECT_EQ(g.host().callsTo("showToast")[0].textArg(0), "金币不足！");
    EXPECT_EQ(g.coins(), c.bought ? c.coins - p._PriceOnShop[k] : c.coins);
    EXPECT_EQ(p._UnlockItem[k], c.bought ? 1 : 0);
    // A refused purchase must not write the ownership list at all, so the key exists only after a
    // successful one.
    EXPECT_EQ(engine::store().hasKey("_UnlockSave"), c.bought);
    EXPECT_EQ(p._SelectedID, c.bought ? c.skin : 0);
  }
}

TEST(SnakeShop, TheStoredTextOfOwnedSkins) {
  // Standard Base64 of the type byte 1 and each value as 4 little-endian bytes; the last two
  // show the alphabet's "+" and "/".
  struct Text {
    std::vector<int> values;
    std::string text;
  };
  // Six values take 1 + 6 * 4 = 25 bytes, which Base64 turns into 36 characters ending in "==";
  // three values take 13 bytes and 20 characters. Changing the layout would make lists that
  // players have already stored unreadable.
  for (const Text& t : {Text{{1, 0, 0, 0, 0, 0}, "AQEAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=="},
                        Text{{-1, 1073741823, 1055916032}, "Af////////8/AADwPg=="},
                        Text{{-4, 64495, 62}, "Afz////v+wAAPgAAAA=="}}) {
    EXPECT_EQ(snake::unlock_save::Encode(t.values), t.text);
    // The key passed to Decode serves its error messages, which name it, so any text does here.
    snake::unlock_save::Decoded d = snake::unlock_save::Decode("k", t.text);
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.values, t.values);
  }
  struct Case {
    std::vector<int> values;
  };
  // Round trips without a fixed text. The empty list encodes to the type byte alone, and Decode
  // must accept that without an error: length - 1 is 0, a multiple of 4.
  for (const Case& c : {Case{{1, 1, 0, 0, 0, 1}}, Case{{-1, 65536, 7}}, Case{{}}}) {
    snake::unlock_save::Decoded d =
        snake::unlock_save::Decode("k", snake::unlock_save::Encode(c.values));
    EXPECT_EQ(d.error, "");
    EXPECT_EQ(d.values, c.values);
  }
}

TEST(SnakeShop, ADamagedStoredTextLoadsAsOnlyTheFirstSkin) {
  struct Case {
    std::string stored;
    std::string log;
  };
  // 3 bytes (length - 1 not a multiple of 4); not Base64; a float block (type byte 0).
  const std::vector<Case> cases = {
      {"AQEA", "Corrupt preference file for _UnlockSave"},
      {"not base64!", "Corrupt preference file for _UnlockSave"},
      {snake::unlock_save::Base64Encode({0, 0, 0, 128, 63, 0, 0, 128, 63}),
       "_UnlockSave is not a Int32 array"},
  };
  // The float block is 9 bytes long, so it passes the length check (8 is a multiple of 4) and only
  // its type byte gets it refused, hence the different message.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    // Decode itself yields an error and no values; falling back to the first skin is left to the
    // game, which is started on the same text below.
    snake::unlock_save::Decoded d = snake::unlock_save::Decode("_UnlockSave", c.stored);
    EXPECT_EQ(d.error, c.log);
    EXPECT_TRUE(d.values.empty());
    SnakeGame g([&] {
      engine::store().setString("_UnlockSave", c.stored);
      // Skin 3 is a valid index but is not owned after the fallback, so the stored choice has to
      // drop to 0.
      engine::store().setInt("SelectedID", 3);
    });
    EXPECT_TRUE(g.sim.logged(c.log));
    EXPECT_EQ(g.p()._UnlockItem, (std::vector<int>{1, 0, 0, 0, 0, 0}));
    EXPECT_EQ(g.p()._SelectedID, 0) << "a skin not owned is not worn";
    EXPECT_TRUE(g.p()._BuyBtm[3]->object().activeSelf());
  }
}
