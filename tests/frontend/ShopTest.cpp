/*
 * Covers buying in the coin shop, from the price rule to the saved flags and the messages. A click
 * passes the item's page object to StoreManager, which finds the item, compares its price with the
 * balance, and then either charges and unlocks it or shows the "not enough" message. Ownership is
 * saved as a locked flag per item that turns false on purchase, so it lasts into later scenes. The
 * first item also switches on a mission objective, at once or when a later scene opens.
 */
#include <string>

#include "frontend/ObjectiveOnScript.h"
#include "frontend/StoreManager.h"
#include "profile/GameCurrency.h"
#include "profile/Preferences.h"
#include "support/FrontendScenes.h"
#include "support/GameFixture.h"

namespace {

class Shop : public uw::testing::GameTest {
protected:
    // The shop panel, on show, with an objective to switch on.
    StoreManager& open(bool with_objective = true) {
        // The objective is created hidden in either case, and the flag decides whether the shop is
        // told about it. A second call builds a new scene on the same saved data.
        uw::Scene& s = run(
            [&](uw::Scene& scene) {
                auto& objective = scene.create_object("Objective");
                objective.set_active(false);
                uw::testing::coin_shop(scene, with_objective ? &objective : nullptr);
            },
            scene_index::kMission);
        shop = s.find_first<StoreManager>();
        return *shop;
    }
    uw::GameObject& page(const char* name) {
        // The name must be one of the table's items, as its index is used without a check.
        return shop->inAppItems[static_cast<size_t>(index(name))].itemImage->game_object();
    }
    static int32_t index(const char* name) { return StoreManager::item_index(name); }
    // Looks at the button's own switch, so the answer does not depend on whether the item's page
    // is open.
    bool buy_button_shown(const char* name) { return page(name).find_child("Button")->active_self(); }
    StoreManager* shop = nullptr;
};

// The comparison uses the full price but the charge drops the fraction. At 299.9 a balance of 299
// is too small, while 300 is enough and pays 299. Padding counts digits without the sign, so -5
// becomes "-05".
TEST(ShopRules, PricesCompareAsFloatsAndChargeTheTruncatedPrice) {
    EXPECT_TRUE(StoreManager::affordable(500, 500));
    EXPECT_FALSE(StoreManager::affordable(299.9f, 299));
    EXPECT_TRUE(StoreManager::affordable(299.9f, 300));
    EXPECT_EQ(StoreManager::charge(299.9f), 299);
    EXPECT_EQ(StoreManager::charge(500), 500);
    EXPECT_EQ(StoreManager::two_digits(0), "00");
    EXPECT_EQ(StoreManager::two_digits(5), "05");
    EXPECT_EQ(StoreManager::two_digits(1234), "1234");
    EXPECT_EQ(StoreManager::two_digits(-5), "-05");
}

TEST_F(Shop, APurchaseGoesThroughWhenTheBalanceCoversThePrice) {
    struct Case {
        float price;
        int32_t balance;
        bool bought;
        const char* shown_after;
    };
    // In the last row 300 - 299 leaves 1, shown as "01". An exact balance of 500 is enough and
    // leaves "00".
    const Case cases[] = {
        {500, 500, true, "00"},
        {299.9f, 299, false, "299"},
        {299.9f, 300, true, "01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.price) + " for " + std::to_string(c.balance));
        // Clears the purchase of the round before. The same item is used throughout and must be
        // locked again each time.
        reinstall_game();
        GameCurrency::Instance().set_Currency(c.balance);
        open();
        shop->inAppItems[2].itemPrice = c.price;
        shop->DisplayItem(2);
        shop->onItemClick(&page("StG 44"));
        // One frame for the currency text to catch up with the new balance.
        engine.step();
        EXPECT_EQ(shop->TotalCurrency->text, c.shown_after);
        // True means still locked, and it is also the default for an item never bought, so a
        // purchase has to store false.
        EXPECT_EQ(Preferences::GetBool("Pistol3", true), !c.bought) << "the item's locked flag";
        EXPECT_EQ(buy_button_shown("StG 44"), !c.bought);
        EXPECT_EQ(shop->purchaseSucessDilog->active_self(), c.bought);
        EXPECT_EQ(shop->NotEnoughDilog->active_self(), !c.bought);
    }
}

TEST_F(Shop, TheSuccessMessageLastsOneSecondAndTheNotEnoughMessageUntilDismissed) {
    GameCurrency::Instance().set_Currency(600);
    open();
    shop->onItemClick(&page("AutoMag II"));  // 500
    const double t0 = engine.time();
    run_until(t0 + 0.95);
    EXPECT_TRUE(shop->purchaseSucessDilog->active_self());
    run_until(t0 + 1.05);
    EXPECT_FALSE(shop->purchaseSucessDilog->active_self());

    // 600 - 500 leaves 100, too little for 800. The refused purchase must not touch the balance,
    // which is still 100 at the end.
    shop->onItemClick(&page("AutoMag III"));  // 800
    run_until(engine.time() + 5);
    EXPECT_TRUE(shop->NotEnoughDilog->active_self());
    shop->HideNotEnoughCoinsDialog();
    EXPECT_FALSE(shop->NotEnoughDilog->active_self());
    EXPECT_EQ(GameCurrency::Instance().Currency(), 100);
}

TEST_F(Shop, ABoughtItemIsNeitherChargedNorAnsweredASecondTime) {
    GameCurrency::Instance().set_Currency(5000);
    open();
    shop->onItemClick(&page("Bren Light"));
    // Waits until the success message of the first purchase has gone. If it shows after the second
    // click, that click caused it.
    run_until(engine.time() + 2);
    const int32_t after = GameCurrency::Instance().Currency();
    shop->onItemClick(&page("Bren Light"));
    EXPECT_EQ(GameCurrency::Instance().Currency(), after);
    EXPECT_FALSE(shop->purchaseSucessDilog->active_self());
    EXPECT_FALSE(shop->NotEnoughDilog->active_self());

    // Showing an owned item's page leaves its buy button off.
    page("Bren Light").find_child("Button")->set_active(true);
    // Item 3 is the Bren Light. Its button was switched on by hand just before, so finding it off
    // is the work of this call.
    shop->DisplayItem(3);
    EXPECT_FALSE(buy_button_shown("Bren Light"));
    EXPECT_TRUE(page("Bren Light").active_self());
    EXPECT_FALSE(page("AutoMag II").active_self()) << "one page at a time";
}

// Starts with player 3 so that the change to 1 can be seen. The weapon flags must still read
// locked and the objective stay off, as these belong to other items.
TEST_F(Shop, TrevorTakesTheFirstPlayerAndTouchesNothingElse) {
    GameCurrency::Instance().set_Currency(5000);
    Preferences::Instance().set_CurrentPlayer(3);
    open();
    shop->onItemClick(&page("Trevor"));
    EXPECT_EQ(Preferences::Instance().CurrentPlayer(), 1);
    EXPECT_FALSE(Preferences::GetBool("Vest1", true));
    for (const char* key : {"Pistol1", "Pistol2", "Pistol3", "Pistol4", "Pistol5"})
        EXPECT_TRUE(Preferences::GetBool(key, true)) << key;
    EXPECT_FALSE(shop->oOS->objective->active_self());
}

TEST_F(Shop, TheFirstItemSwitchesTheObjectiveOnAtOnceOrAtTheNextMission) {
    GameCurrency::Instance().set_Currency(5000);
    open();
    EXPECT_FALSE(shop->oOS->objective->active_self());
    shop->onItemClick(&page("AutoMag II"));
    EXPECT_TRUE(shop->oOS->objective->active_self());

    // The new scene creates its objective hidden again, so it can be on here just because the
    // saved purchase was read when the shop opened.
    open();  // the next mission: bought already
    EXPECT_TRUE(shop->oOS->objective->active_self());
}

TEST_F(Shop, WithoutAnObjectiveTheFirstItemIsStillSold) {
    GameCurrency::Instance().set_Currency(5000);
    open(false);
    shop->onItemClick(&page("AutoMag II"));
    EXPECT_FALSE(Preferences::GetBool("Pistol1", true));
    EXPECT_EQ(engine.log().error_count(), 0u);
}

TEST_F(Shop, AnObjectNotInTheTableIsIgnored) {
    GameCurrency::Instance().set_Currency(5000);
    open();
    // A real object of the scene that is no item's page. The balance is ample, so an unchanged
    // amount comes from the lookup and not from a lack of coins.
    shop->onItemClick(shop->TotalCurrency->game_object());
    EXPECT_EQ(GameCurrency::Instance().Currency(), 5000);
    EXPECT_FALSE(shop->purchaseSucessDilog->active_self());
}

}  // namespace
