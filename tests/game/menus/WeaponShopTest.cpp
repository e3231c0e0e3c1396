// The weapon carousel and the generic item selector on hand-built panels: first opening, stepping
// and tapping through the rifles, buying with and without enough coins, equipping, the message
// line, the shared viewed index.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menus/Item_Selecter.h"
#include "game/menus/vehicleSelection.h"
#include "game/menus/MenuFixture.h"
#include "support/LogCapture.h"

using namespace engine;
using namespace game;
using menus_test::MenuFixture;

namespace {

// The panel is built by hand and then driven through the carousel's own methods. Ownership, the
// equipped rifle and the coins live in the preferences, so a test sets these before build(), and
// the helpers below read back what the panel shows.
class WeaponShopTest : public MenuFixture {
protected:
    // A carousel of `rifles` rifles; prices 0, 300, 500, 1200, then 100 per further rifle.
    vehicleSelection& build(int rifles = 4) {
        addSoundManager();
        // All lists are filled inside the batch, and one index means the same rifle in each of
        // them: model, stats, buy box, entry, price and name. A list of another length would break
        // that match.
        eng.beginBatch();
        GameObject& o = eng.activeScene().createObject("WeaponSelection");
        vehicleSelection& v = o.addComponent<vehicleSelection>();
        const int prices[] = {0, 300, 500, 1200};
        const char* names[] = {"Hunter", "Ranger", "Scout", "Magnum"};
        for (int i = 0; i < rifles; ++i) {
            const std::string n = std::to_string(i);
            v.Players.push_back(object("Rifle" + n, false));
            v.Stats.push_back(object("Stats" + n, false));
            // The buy boxes and the Nomoney line start shown, while models and stats start hidden.
            // Opening the carousel has to change both kinds, so a step it skipped shows up in the
            // first test.
            v.PurchaseBox.push_back(object("Buy" + n, true));
            Ref<GameObject> entry = object("Entry" + n);
            // The order of these two children matters: entryText() reads child 0 as the label and
            // highlighted() reads child 1 as the marker.
            label("Name", &entry->transform());
            child(entry, "Highlight", false);
            v.Guns.push_back(entry);
            // Beyond the table the price is 100 times the index, so rifle 4 costs 400 and rifle 10
            // costs 1000.
            v.Prices.push_back(i < 4 ? prices[i] : 100 * i);
            v.GunsNames.push_back(i < 4 ? names[i] : "Rifle " + n);
        }
        v.play = object("Play");
        v.Left = object("Left");
        v.Right = object("Right");
        v.coin = label("Price");
        v.Nomoney = object("Nomoney", true);
        v.GunNAME = label("GunName");
        v.MainMenu = object("WeaponPanel");
        eng.endBatch();
        frames(1);
        return v;
    }

    static std::string entryText(const vehicleSelection& v, int i) {
        return v.Guns[static_cast<size_t>(i)]->transform().child(0)->gameObject().getComponent<Label>()->text();
    }
    static bool highlighted(const vehicleSelection& v, int i) {
        return v.Guns[static_cast<size_t>(i)]->transform().child(1)->gameObject().activeSelf();
    }
    // Exactly one shown among `list`, and it is `index`.
    static bool onlyShown(const std::vector<Ref<GameObject>>& list, int index) {
        // The count rules out a second shown object and the lookup confirms which one it is;
        // either check alone would let a wrong panel pass. The index must lie inside the list.
        return shownCount(list) == 1 && shown(list[static_cast<size_t>(index)]);
    }
    static bool onlyHighlighted(const vehicleSelection& v, int index) {
        for (int i = 0; i < static_cast<int>(v.Guns.size()); ++i)
            if (highlighted(v, i) != (i == index)) return false;
        return true;
    }
};

TEST_F(WeaponShopTest, TheFirstOpeningCreatesTheKeysAndShowsTheStartingRifle) {
    vehicleSelection& v = build();
    EXPECT_TRUE(prefs->hasKey(SavedKeys::Weapons));
    // The Weapons key holds the index of the equipped rifle, while Weapons followed by a number
    // holds 1 for an owned rifle and 0 for one not owned. The default of -1 shows that the zeros
    // were really written.
    EXPECT_EQ(prefs->getInt(SavedKeys::Weapons, -1), 0);
    EXPECT_EQ(prefs->getInt("Weapons0"), 1);
    for (const char* key : {"Weapons1", "Weapons2", "Weapons3"}) {
        EXPECT_TRUE(prefs->hasKey(key)) << key;
        EXPECT_EQ(prefs->getInt(key, -1), 0) << key;
    }
    EXPECT_EQ(v.count, 0);
    EXPECT_TRUE(shown(v.Players[0]));
    EXPECT_TRUE(onlyShown(v.Stats, 0));
    EXPECT_TRUE(onlyHighlighted(v, 0));
    // The entry of the viewed rifle reads "Equiped" in place of its name; the other entries show
    // their names.
    EXPECT_EQ(entryText(v, 0), "Equiped");
    EXPECT_EQ(entryText(v, 1), "Ranger");
    EXPECT_EQ(entryText(v, 3), "Magnum");
    EXPECT_EQ(v.coin->text(), "Owned");
    EXPECT_EQ(v.GunNAME->text(), "Hunter");
    EXPECT_FALSE(shown(v.Left));
    EXPECT_TRUE(shown(v.Right));
    EXPECT_EQ(shownCount(v.PurchaseBox), 0);
    EXPECT_FALSE(shown(v.Nomoney));
}

TEST_F(WeaponShopTest, SavedOwnershipIsKeptAndTheCarouselStillOpensOnRifleZero) {
    // Rifle 2 is saved as equipped and owned. Opening leaves both values as they are but views
    // rifle 0, so the "Equiped" text follows the viewed rifle and not the saved one.
    prefs->setInt(SavedKeys::Weapons, 2);
    prefs->setInt("Weapons2", 1);
    vehicleSelection& v = build();
    EXPECT_EQ(prefs->getInt(SavedKeys::Weapons), 2);
    EXPECT_EQ(prefs->getInt("Weapons2"), 1);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(entryText(v, 0), "Equiped");
    EXPECT_EQ(entryText(v, 2), "Scout");
}

TEST_F(WeaponShopTest, TheArrowsStepThroughTheRiflesAndStopAtTheEnds) {
    testing_support::LogCapture log;
    vehicleSelection& v = build();
    v.RightClick();
    frames(1);
    EXPECT_EQ(v.count, 1);
    EXPECT_TRUE(log.contains("cOUNT1"));
    EXPECT_TRUE(onlyShown(v.Stats, 1));
    EXPECT_TRUE(onlyHighlighted(v, 1));
    // Rifle 1 is not owned, and its entry still reads "Equiped" because it is the viewed one. The
    // buy box and the hidden play button are what tell the player that it must be bought.
    EXPECT_EQ(entryText(v, 1), "Equiped");
    EXPECT_EQ(entryText(v, 0), "Hunter");
    EXPECT_TRUE(onlyShown(v.PurchaseBox, 1)); // not owned
    EXPECT_FALSE(shown(v.play));
    EXPECT_EQ(v.coin->text(), "300");
    EXPECT_EQ(v.GunNAME->text(), "Ranger");
    EXPECT_TRUE(shown(v.Left));
    EXPECT_TRUE(shown(v.Right));

    // Two presses without a frame between them both count and take the index from 1 to 3, the last
    // of four rifles, where the right arrow goes away.
    v.RightClick();
    v.RightClick();
    frames(1);
    EXPECT_EQ(v.count, 3);
    EXPECT_FALSE(shown(v.Right));
    for (const auto& model : v.Players) EXPECT_TRUE(shown(model)); // models are never hidden

    const int before = clicks();
    // A press beyond the end still plays its sound, but the index, the stats and the buy box stay
    // with rifle 3.
    v.RightClick(); // past the end
    frames(1);
    EXPECT_EQ(v.count, 3);
    EXPECT_TRUE(onlyShown(v.Stats, 3));
    EXPECT_TRUE(onlyShown(v.PurchaseBox, 3));
    EXPECT_EQ(clicks() - before, 1);

    // Three steps lead from 3 back to 0. The play button returns because rifle 0 is owned, and no
    // buy box may be left over from the rifles passed on the way.
    for (int i = 0; i < 3; ++i) v.LeftCLick();
    frames(1);
    EXPECT_EQ(v.count, 0);
    EXPECT_TRUE(onlyShown(v.Stats, 0));
    EXPECT_EQ(shownCount(v.PurchaseBox), 0);
    EXPECT_TRUE(shown(v.play));
    EXPECT_FALSE(shown(v.Left));

    v.LeftCLick(); // before the start
    frames(1);
    EXPECT_EQ(v.count, 0);
    EXPECT_TRUE(shown(v.play));
    EXPECT_EQ(v.coin->text(), "Owned");
}

TEST_F(WeaponShopTest, TappingTwoUnownedRiflesLeavesOnlyTheSecondBuyBox) {
    vehicleSelection& v = build();
    // No frame runs between the taps or before the checks, so each tap has to clean up after the
    // one before within the call itself: the buy box of rifle 3 must be gone once rifle 1 is
    // viewed.
    v.call("GetCount", 3);
    v.call("GetCount", 1);
    EXPECT_EQ(v.count, 1);
    EXPECT_TRUE(onlyShown(v.PurchaseBox, 1));
    EXPECT_TRUE(onlyShown(v.Stats, 1));
    EXPECT_TRUE(onlyHighlighted(v, 1));
    EXPECT_EQ(entryText(v, 1), "Equiped");
    EXPECT_EQ(entryText(v, 3), "Magnum");
    EXPECT_FALSE(shown(v.play));

    v.GetCount(0); // owned
    EXPECT_EQ(shownCount(v.PurchaseBox), 0);
    EXPECT_TRUE(shown(v.play));
}

TEST_F(WeaponShopTest, BuyingPaysThePriceWhenTheBalanceIsEnough) {
    struct Case {
        int balance;
        bool bought;
    };
    // Rifle 2 costs 500. A balance of 1200 leaves 700, exactly 500 is still enough and leaves 0,
    // and 499 is refused.
    for (Case c : {Case{1200, true}, Case{500, true}, Case{499, false}}) {
        // Each case starts from an empty store. Without this, the rifle bought in the first case
        // would still be owned in the next ones.
        prefs->deleteAll();
        prefs->setInt(SavedKeys::Coins, c.balance);
        vehicleSelection& v = build();
        v.GetCount(2);
        const int before = clicks();
        v.PurchaseCar(2);
        frames(1);
        EXPECT_EQ(clicks() - before, 1) << c.balance;
        if (c.bought) {
            EXPECT_EQ(prefs->getInt(SavedKeys::Coins), c.balance - 500) << c.balance;
            EXPECT_EQ(prefs->getInt("Weapons2"), 1) << c.balance;
            EXPECT_EQ(shownCount(v.PurchaseBox), 0) << c.balance;
            EXPECT_TRUE(shown(v.play)) << c.balance;
            EXPECT_FALSE(shown(v.Nomoney)) << c.balance;
        } else {
            EXPECT_EQ(prefs->getInt(SavedKeys::Coins), c.balance);
            EXPECT_EQ(prefs->getInt("Weapons2"), 0);
            EXPECT_TRUE(onlyShown(v.PurchaseBox, 2));
            EXPECT_FALSE(shown(v.play));
            EXPECT_TRUE(shown(v.Nomoney));
            // The message stays for half a second. One frame has passed since the purchase, so 22
            // more make 23 frames of 0.02 s, or 0.46 s, and the next four bring it to 0.54 s.
            frames(22); // 0.46 s
            EXPECT_TRUE(shown(v.Nomoney));
            frames(4);
            EXPECT_FALSE(shown(v.Nomoney));
        }
        // Destroying the carousel keeps it from acting beside the one of the next case. The panel
        // objects stay in the scene, but the next build() makes its own set and v refers to those.
        v.gameObject().destroy();
        frames(1);
    }
}

TEST_F(WeaponShopTest, TheNotEnoughCoinsMessageWaitsForTheGameClock) {
    prefs->setInt(SavedKeys::Coins, 10);
    vehicleSelection& v = build();
    v.GetCount(1);
    v.PurchaseCar(1);
    eng.clock().setTimeScale(0);
    // Sixty frames are 1.2 s of real time, more than twice the message's life, yet the line stays
    // because game time stands still. Once the clock runs again, 27 frames give 0.54 s and the
    // line goes.
    frames(60);
    EXPECT_TRUE(shown(v.Nomoney));
    eng.clock().setTimeScale(1);
    frames(27);
    EXPECT_FALSE(shown(v.Nomoney));
}

TEST_F(WeaponShopTest, TheTenthRifleHasItsOwnKey) {
    prefs->setInt(SavedKeys::Coins, 5000);
    vehicleSelection& v = build(11);
    // Eleven rifles are needed to reach an index of two digits. The key must contain the whole
    // number: Weapons10 becomes 1 while Weapons1 stays 0.
    EXPECT_TRUE(prefs->hasKey("Weapons10"));
    v.GetCount(10);
    v.PurchaseCar(10);
    EXPECT_EQ(prefs->getInt("Weapons10"), 1);
    EXPECT_EQ(prefs->getInt("Weapons1"), 0);
    EXPECT_EQ(prefs->getInt(SavedKeys::Coins), 4000);
    frames(1);
    // The label still shows the price after the purchase. The text "Owned" seen in the other tests
    // belongs to rifle 0, whose price is 0.
    EXPECT_EQ(v.coin->text(), "1000");
    EXPECT_FALSE(shown(v.Right));
}

TEST_F(WeaponShopTest, EquippingSavesTheViewedRifleAndClosesThePanel) {
    prefs->setInt(SavedKeys::Weapons, 3);
    prefs->setInt("Weapons3", 1);
    prefs->setInt("Weapons2", 1);
    vehicleSelection& v = build();
    // Viewing rifle 2 does not equip it; the saved index changes from 3 to 2 only with PlayClick.
    // The play button is checked first because it is shown only for a rifle that is owned.
    v.GetCount(2);
    ASSERT_TRUE(shown(v.play));
    v.PlayClick();
    EXPECT_EQ(prefs->getInt(SavedKeys::Weapons), 2);
    EXPECT_FALSE(shown(v.MainMenu));
}

TEST_F(WeaponShopTest, EnablingAndDisablingShowTheViewedModel) {
    vehicleSelection& v = build();
    v.GetCount(1);
    // The model is hidden by hand before each change, so it can be visible afterwards only if the
    // change itself shows it. That holds for disabling as well as for enabling.
    v.Players[1]->setActive(false);
    v.setEnabled(false);
    EXPECT_TRUE(shown(v.Players[1]));
    v.Players[1]->setActive(false);
    v.setEnabled(true);
    EXPECT_TRUE(shown(v.Players[1]));
}

TEST_F(WeaponShopTest, OutOfRangeRiflesAreRefusedWithALogLine) {
    testing_support::LogCapture log;
    prefs->setInt(SavedKeys::Coins, 5000);
    vehicleSelection& v = build();
    // Four rifles make 0 to 3 the valid range. Both calls must return before they touch a list,
    // each with one error line. With 5000 coins, the refusal cannot be due to the balance.
    v.GetCount(4);
    v.PurchaseCar(-1);
    EXPECT_EQ(v.count, 0);
    EXPECT_EQ(prefs->getInt(SavedKeys::Coins), 5000);
    EXPECT_EQ(log.errorCount(), 2);
}

// ---- the item selector -------------------------------------------------------------------------------

class ItemSelectorTest : public MenuFixture {
protected:
    // The object stays inactive until all fields are filled, so the opening code runs at the last
    // setActive and finds a complete selector. That code reads the coins and the shared index, so
    // a test sets them before this call.
    Item_Selecter& build(std::string prefix = "Weapon", bool flags = true) {
        eng.beginBatch();
        GameObject& o = eng.activeScene().createObject("Selector");
        o.setActive(false);
        Item_Selecter& s = o.addComponent<Item_Selecter>();
        s.keyPrefix = std::move(prefix);
        s.ItemName_Text = label("Name");
        s.IteBuyInfo_Text = label("Info");
        s.IteBuyInfo_Text->gameObject().setActive(false);
        s.CurrentCoins_Text = label("Coins");
        s.GunPrice_Text = label("Price");
        // One argument sets all three flags, so the read-outs are tested as all on or all off and
        // not one by one.
        s.isUsingDetailPanel = s.isShowItemName = s.isShowItemPrice = flags;
        s.BuyButton = object("Buy");
        s.SelectButton = object("Select");
        const int prices[] = {0, 300, 800};
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i);
            s.Items.push_back({.Item = object("Item" + n, false), .Item_Name = "Knife " + n,
                               .ItemDetailPanel = object("Detail" + n, false), .Price = prices[i]});
        }
        eng.endBatch();
        o.setActive(true);
        return s;
    }
    static bool infoShown(const Item_Selecter& s) { return s.IteBuyInfo_Text->gameObject().activeSelf(); }
};

TEST_F(ItemSelectorTest, OpeningShowsTheFreeItemOwned) {
    prefs->setInt(SavedKeys::Coins, 1000);
    // The clock is stopped before the selector opens, and opening sets the time scale back to 1.
    eng.clock().setTimeScale(0);
    Item_Selecter& s = build();
    EXPECT_EQ(eng.clock().timeScale(), 1);
    // The free item is recorded as owned under the prefix plus its index. The chars list, which
    // the test never fills, holds one object for each of the three items after opening.
    EXPECT_EQ(prefs->getInt("Weapon0"), 1);
    EXPECT_TRUE(s.Items[0].isBought);
    EXPECT_FALSE(s.Items[1].isBought);
    ASSERT_EQ(s.chars.size(), 3u);
    EXPECT_TRUE(shown(s.chars[0]));
    EXPECT_FALSE(shown(s.chars[1]));
    EXPECT_EQ(s.ItemName_Text->text(), "Knife 0");
    EXPECT_EQ(s.GunPrice_Text->text(), "0");
    EXPECT_EQ(s.CurrentCoins_Text->text(), "1000");
    EXPECT_TRUE(shown(s.SelectButton));
    EXPECT_FALSE(shown(s.BuyButton));
    EXPECT_TRUE(shown(s.Items[0].ItemDetailPanel));
}

TEST_F(ItemSelectorTest, SteppingShowsOneItemAndStopsAtTheEnds) {
    Item_Selecter& s = build();
    // At index 0 a step back changes nothing. At the other end the same holds: of the two steps
    // from item 1 below, the first reaches item 2 and the second stays there.
    s.ViewPreviousCharacter();
    EXPECT_EQ(Item_Selecter::currentChar, 0);
    EXPECT_TRUE(shown(s.chars[0]));

    s.ViewNextCharacter();
    EXPECT_EQ(Item_Selecter::currentChar, 1);
    EXPECT_EQ(s.lastindex, 0);
    EXPECT_FALSE(shown(s.chars[0]));
    EXPECT_TRUE(shown(s.chars[1]));
    EXPECT_EQ(s.GunPrice_Text->text(), "300");
    EXPECT_TRUE(shown(s.BuyButton));
    EXPECT_FALSE(shown(s.SelectButton));
    EXPECT_FALSE(shown(s.Items[0].ItemDetailPanel));
    EXPECT_TRUE(shown(s.Items[1].ItemDetailPanel));

    s.ViewNextCharacter();
    s.ViewNextCharacter();
    EXPECT_EQ(Item_Selecter::currentChar, 2);
    EXPECT_TRUE(shown(s.chars[2]));
    EXPECT_EQ(s.ItemName_Text->text(), "Knife 2");
}

TEST_F(ItemSelectorTest, ReadOutsAreKeptOnlyAsTheFlagsSay) {
    Item_Selecter& s = build("Weapon", false);
    // The flags cover only the texts and the detail panel. The item's own object is switched all
    // the same.
    s.ViewNextCharacter();
    EXPECT_EQ(s.ItemName_Text->text(), "");
    EXPECT_EQ(s.GunPrice_Text->text(), "");
    EXPECT_FALSE(shown(s.Items[1].ItemDetailPanel));
    EXPECT_TRUE(shown(s.chars[1]));
}

TEST_F(ItemSelectorTest, BuyingLowersTheBalanceAndShowsTheMessageForItsDelay) {
    prefs->setInt(SavedKeys::Coins, 1000);
    Item_Selecter& s = build();
    s.ViewNextCharacter();
    // BuyItem takes no index and buys the viewed item. Item 1 costs 300, so 1000 coins become 700,
    // and the label and buttons change in the same call.
    s.BuyItem();
    EXPECT_EQ(prefs->getInt(SavedKeys::Coins), 700);
    EXPECT_EQ(prefs->getInt("Weapon1"), 1);
    EXPECT_TRUE(s.Items[1].isBought);
    EXPECT_EQ(s.CurrentCoins_Text->text(), "700");
    EXPECT_FALSE(shown(s.BuyButton));
    EXPECT_TRUE(shown(s.SelectButton));
    EXPECT_TRUE(infoShown(s));
    EXPECT_EQ(s.IteBuyInfo_Text->text(), "You bought Successfully");
    // The message lasts one second: after 48 frames (0.96 s) it is there, after 52 (1.04 s) it is
    // gone. Its text is cleared as well as hidden.
    frames(48);
    EXPECT_TRUE(infoShown(s));
    frames(4);
    EXPECT_FALSE(infoShown(s));
    EXPECT_EQ(s.IteBuyInfo_Text->text(), "");
}

TEST_F(ItemSelectorTest, NotEnoughCoinsSavesNothing) {
    prefs->setInt(SavedKeys::Coins, 700);
    Item_Selecter& s = build();
    s.ViewNextCharacter();
    s.ViewNextCharacter();
    s.BuyItem();
    EXPECT_EQ(s.IteBuyInfo_Text->text(), "You don't have enought coins");
    EXPECT_TRUE(infoShown(s));
    EXPECT_EQ(prefs->getInt(SavedKeys::Coins), 700);
    // The balance of 700 is below the price of 800, and a refused purchase leaves no key at all.
    // The carousel differs here: it writes a 0 for each rifle not owned when it opens.
    EXPECT_FALSE(prefs->hasKey("Weapon2"));
    EXPECT_FALSE(s.Items[2].isBought);
    EXPECT_TRUE(shown(s.BuyButton));
}

TEST_F(ItemSelectorTest, AnEarlierMessageClearsTheLineWhenItsOwnWaitEnds) {
    prefs->setInt(SavedKeys::Coins, 100);
    Item_Selecter& s = build();
    s.ViewNextCharacter();
    s.BuyItem();
    frames(25); // 0.5 s
    // Each refusal starts its own wait of one second and does not stop the earlier one. The second
    // message comes at 0.5 s and is cleared by the first wait after only 0.54 s.
    s.BuyItem();
    frames(27); // 1.04 s after the first
    EXPECT_FALSE(infoShown(s));
    s.BuyItem();
    EXPECT_TRUE(infoShown(s));
}

TEST_F(ItemSelectorTest, TheViewedIndexIsSharedAndALaterOpeningGrantsNothing) {
    Item_Selecter& first = build("Spear");
    first.ViewNextCharacter();
    first.ViewNextCharacter();
    // The index is static and still points at item 2 on reopening. If each opening gave away the
    // viewed item, closing and opening the panel would hand over a knife priced at 800.
    first.gameObject().setActive(false);
    first.gameObject().setActive(true);
    EXPECT_EQ(prefs->getInt("Spear2"), 0);
    EXPECT_FALSE(first.Items[2].isBought);
    EXPECT_TRUE(shown(first.BuyButton));

    Item_Selecter& second = build("Spear");
    EXPECT_EQ(Item_Selecter::currentChar, 2);
    EXPECT_TRUE(shown(second.chars[2]));
    EXPECT_EQ(second.ItemName_Text->text(), "Knife 2");
    EXPECT_EQ(prefs->getInt("Spear0"), 1);
    EXPECT_FALSE(prefs->hasKey("Weapon0"));
}

TEST_F(ItemSelectorTest, AnIndexBeyondAShorterListIsBroughtIntoRange) {
    // The index is set before the selector opens, as another selector with a longer list could
    // leave it. With three items, 7 becomes 2, and all later list accesses depend on that limit.
    Item_Selecter::currentChar = 7;
    Item_Selecter& s = build();
    EXPECT_EQ(Item_Selecter::currentChar, 2);
    EXPECT_TRUE(shown(s.chars[2]));
}

} // namespace
