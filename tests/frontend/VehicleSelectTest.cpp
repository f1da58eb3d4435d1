/*
 * Drives the vehicle selection screen through its button handlers and checks what the player sees,
 * what the store keeps and what the game state receives. Each test opens the scene, moves with
 * LeftFun or RightFun, then buys or selects, and reads the result back as a short text built from
 * which objects are active. Balance and ownership live outside the screen, in the currency, the
 * profile and the store, so tests that need a starting value set it before opening. The selection
 * test also follows the scene load frame by frame until the mission scene is active.
 */
#include <string>

#include "frontend/BusSelection.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "support/FrontendScenes.h"
#include "support/GameFixture.h"

namespace {

class VehicleSelect : public uw::testing::GameTest {
protected:
    BusSelection& open() {
        run([&](uw::Scene& s) { bus = &uw::testing::vehicle_selection(s); }, scene_index::kVehicleSelection);
        return *bus;
    }
    // What the screen shows for the vehicle on show: "owned" (play button,
    // no price tag, lock and buy button hidden) or "for N" (price, buy
    // button, lock), and which strip locks show, "123" style.
    std::string screen() const {
        // The price text hangs under the tag object, so the parent's own active flag tells whether
        // a price is on show; the text keeps its content while hidden, as "Purchased" for an owned
        // vehicle.
        const bool tag = bus->price->game_object().parent()->active_self();
        std::string out;
        // Either state needs all four objects to agree. A half-switched screen gives "mixed",
        // which no test expects, so the comparison fails.
        if (bus->PlayBtn->active_self() && !tag && !bus->lockImage->active_self() &&
            !bus->buyButton->active_self())
            out = "owned";
        else if (!bus->PlayBtn->active_self() && tag && bus->lockImage->active_self() &&
                 bus->buyButton->active_self())
            out = "for " + bus->price->text;
        else
            out = "mixed";
        out += " locks:";
        for (int n = 1; n <= 3; ++n)
            if (bus->locks[static_cast<size_t>(n - 1)]->active_self()) out += std::to_string(n);
        return out;
    }
    // Writes each visible panel as a digit, so one digit proves that just one panel shows: panels
    // 0 and 2 together would give 13, and none gives 0.
    int shown_spec() const {
        int shown = 0;
        for (size_t k = 0; k < bus->specs.size(); ++k)
            if (bus->specs[k]->active_self()) shown = shown * 10 + static_cast<int>(k) + 1;
        return shown;
    }
    BusSelection* bus = nullptr;
};

TEST_F(VehicleSelect, ANewProfileOwnsTheFirstVehicleOnly) {
    open();
    EXPECT_EQ(store.get_int("Vehicle1"), 1);
    EXPECT_EQ(BusSelection::vehcileNumber, 1);
    EXPECT_EQ(screen(), "owned locks:23");
    EXPECT_EQ(bus->price->text, "Purchased");
    bus->RightFun();
    EXPECT_EQ(screen(), "for 600 locks:23");
    bus->RightFun();
    EXPECT_EQ(screen(), "for 1500 locks:23");
    EXPECT_EQ(bus->totalEarning->text, "0");
}

TEST_F(VehicleSelect, BrowsingWrapsAroundAtBothEnds) {
    open();
    bus->LeftFun();
    EXPECT_EQ(bus->activeObjectIdx, 2);
    EXPECT_EQ(BusSelection::vehcileNumber, 3);
    EXPECT_EQ(shown_spec(), 3);
    bus->RightFun();
    EXPECT_EQ(bus->activeObjectIdx, 0);
    EXPECT_EQ(BusSelection::vehcileNumber, 1);
    EXPECT_EQ(shown_spec(), 1);

    // Showing a vehicle directly leaves the browsing position where it was.
    bus->setVehiclenumber(3);
    EXPECT_EQ(shown_spec(), 3);
    EXPECT_EQ(bus->activeObjectIdx, 0);
    // Browsing goes on from index 0 to index 1, so vehicle 2 comes up; counting from the shown
    // vehicle 3 would have wrapped to 1.
    bus->RightFun();
    EXPECT_EQ(BusSelection::vehcileNumber, 2);
    EXPECT_EQ(shown_spec(), 2);
}

TEST_F(VehicleSelect, BuyingTakesThePriceOnlyWhenTheBalanceCoversIt) {
    struct Case {
        int32_t balance;
        bool bought;
        int32_t left;
    };
    // The second vehicle costs 600: 1000 leaves 400, exactly 600 still buys and leaves 0, and 599
    // is one short and stays untouched.
    for (const Case c : {Case{1000, true, 400}, Case{600, true, 0}, Case{599, false, 599}}) {
        SCOPED_TRACE("balance " + std::to_string(c.balance));
        reinstall_game();
        GameCurrency::Instance().set_Currency(c.balance);
        open();
        bus->RightFun();
        bus->BuyButton();
        EXPECT_EQ(GameCurrency::Instance().Currency(), c.left);
        EXPECT_EQ(store.get_int("COINS_EARNED"), c.left);
        EXPECT_EQ(store.get_int("Vehicle2"), c.bought ? 1 : 0);
        EXPECT_EQ(screen(), c.bought ? "owned locks:3" : "for 600 locks:23");
        EXPECT_EQ(bus->totalEarning->text, std::to_string(c.left));
        // The message is matched as the screen logs it, odd spelling included, so both places must
        // change together.
        EXPECT_EQ(logged("yOU DON HAVE ENOUGH  CASH"), !c.bought);
    }
}

TEST_F(VehicleSelect, AnOwnedVehicleIsNotBoughtTwice) {
    GameCurrency::Instance().set_Currency(5000);
    open();
    bus->BuyButton();
    EXPECT_EQ(GameCurrency::Instance().Currency(), 5000);
    EXPECT_TRUE(logged("yOU DON HAVE ENOUGH  CASH"));
}

TEST_F(VehicleSelect, ChoosingAnOwnedVehicleRecordsItAndLoadsTheMission) {
    store.set_int("Vehicle2", 1);
    open();
    bus->RightFun();
    bus->SelectVehicle();
    // The game state holds the index counted from 0, while the profile and the store count
    // vehicles from 1: the second vehicle is 1 here and 2 below.
    EXPECT_EQ(GameManager::Instance().vehicleSelected, 1);
    EXPECT_EQ(Preferences::Instance().CurrentPlayer(), 2);
    EXPECT_EQ(store.get_int("Playerno"), 2);
    EXPECT_TRUE(bus->loading->active_self());
    EXPECT_TRUE(ads().calls().has("interstitial 5"));
    ASSERT_NE(bus->loading_scene(), nullptr);
    const double t0 = engine.time();
    run_until(t0 + engine.load_time() * 0.5);
    EXPECT_NEAR(bus->FillBar->fill_amount(), bus->loading_scene()->progress(), 1e-6f);
    EXPECT_LT(bus->FillBar->fill_amount(), 0.9f);
    run_until(t0 + engine.load_time());
    EXPECT_EQ(engine.active_scene_index(), 3);
    EXPECT_EQ(bus->FillBar->fill_amount(), 1.0f) << "from 0.9 on the bar shows full";
    // The load is complete but the old scene is still active with a full bar; one more frame makes
    // the switch from scene 3 to 4.
    engine.step();
    EXPECT_EQ(engine.active_scene_index(), 4);
    EXPECT_EQ(ads().calls().records().back().what, "banner show") << "leaving puts the banner back";
}

TEST_F(VehicleSelect, AnUnownedVehicleCannotBeChosen) {
    open();
    bus->RightFun();
    bus->SelectVehicle();
    EXPECT_TRUE(logged("Please puy the Bus first"));
    EXPECT_FALSE(bus->loading->active_self());
    EXPECT_EQ(bus->loading_scene(), nullptr);
    EXPECT_EQ(GameManager::Instance().vehicleSelected, 1) << "the game state keeps its value";
}

}  // namespace
