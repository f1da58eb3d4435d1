/*
 * Runs the vehicle shop around one number, vehcileNumber, and the ownership flags in the settings
 * store. Browsing changes the number, then SetLock redraws price, lock and buttons while
 * SetSpecsAndGUn swaps the spec panel. Buying writes the flag and redraws from it. Selecting an
 * owned vehicle passes it to GameManager and Preferences and starts LevelStart, whose load
 * on_frame turns into the bar's fill.
 */
#include "frontend/BusSelection.h"

#include "platform/core/Engine.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/store/SettingsStore.h"
#include "profile/GameCurrency.h"
#include "profile/GameManager.h"
#include "profile/Preferences.h"
#include "profile/SceneIndex.h"

// Counts from 1, unlike activeObjectIdx. Being static it outlives the scene, so on_create sets it
// back to 1.
int32_t BusSelection::vehcileNumber = 1;

namespace {
uw::SettingsStore& store() { return uw::engine().service<uw::SettingsStore>(); }

// Per-vehicle arrays are scene data with one entry per vehicle; a short one
// is a logged error for that step (at() throws), not a stray read.
template <class T>
T& entry(std::vector<T>& v, int32_t n) {
    return v.at(static_cast<size_t>(n - 1));
}
}  // namespace

std::string BusSelection::vehicle_key(int32_t n) { return "Vehicle" + std::to_string(n); }

int32_t BusSelection::ownership(int32_t n) { return store().get_int(vehicle_key(n), 0); }

void BusSelection::on_create() {
    uw::ads().show_big_banner(uw::BannerPosition::Right);
    uw::ads().hide_banner();
    uw::design_event("Vehicle_Selection");
    vehcileNumber = 1;
    // Must come before SetLock: on a fresh store vehicle 1 would otherwise read as 0 and be shown
    // for sale.
    store().set_int(vehicle_key(1), 1);
    store().flush();
    SetLock();
    for (int32_t n = 1; n <= kVehicleCount; ++n)
        if (ownership(n) == 1) entry(locks, n)->set_active(false);
    FillBar->set_fill_amount(0);
}

void BusSelection::SetLock() {
    const int32_t n = vehcileNumber;
    // Only hides the locks of owned vehicles; the lock of an unowned one is switched on further
    // down, and only for the vehicle on view.
    for (int32_t m = 1; m <= kVehicleCount; ++m)
        if (ownership(m) == 1) entry(locks, m)->set_active(false);
    const int32_t owned = ownership(n);
    if (owned == 1) {
        lockImage->set_active(false);
        buyButton->set_active(false);
        PlayBtn->set_active(true);
        entry(locks, n)->set_active(false);
        price->text = "Purchased";
        if (uw::GameObject* tag = price->game_object().parent()) tag->set_active(false);
    } else if (owned == 0) {
        // The tag is the price text's parent object, if it has one; it is shown only while the
        // vehicle is for sale.
        if (uw::GameObject* tag = price->game_object().parent()) tag->set_active(true);
        price->text = std::to_string(entry(prices, n));
        lockImage->set_active(true);
        buyButton->set_active(true);
        PlayBtn->set_active(false);
        entry(locks, n)->set_active(true);
    }
    totalEarning->text = std::to_string(GameCurrency::Instance().Currency());
}

// Hides every panel before showing one, so whichever was on view before need not be known.
void BusSelection::SetSpecsAndGUn() {
    for (const auto& s : specs) s->set_active(false);
    entry(specs, vehcileNumber)->set_active(true);
}

// Turns the 0-based index into the 1-based vehicle number, index 2 giving vehicle 3. The number
// must be set first, since both redraws read it.
void BusSelection::browsed() {
    vehcileNumber = activeObjectIdx + 1;
    SetLock();
    SetSpecsAndGUn();
}

// Wraps round: with three panels last is 2, so a step left from index 0 lands on 2, vehicle 3, and
// RightFun goes from 2 back to 0.
void BusSelection::LeftFun() {
    const int32_t last = static_cast<int32_t>(specs.size()) - 1;
    activeObjectIdx = activeObjectIdx <= 0 ? last : activeObjectIdx - 1;
    browsed();
}

void BusSelection::RightFun() {
    const int32_t last = static_cast<int32_t>(specs.size()) - 1;
    activeObjectIdx = activeObjectIdx >= last ? 0 : activeObjectIdx + 1;
    browsed();
}

void BusSelection::setVehiclenumber(int32_t i) {
    vehcileNumber = i;
    SetLock();
    SetSpecsAndGUn();
}

void BusSelection::BuyButton() {
    const int32_t n = vehcileNumber;
    const int32_t cost = entry(prices, n);
    // A balance equal to the cost is enough, and the ownership test keeps a second press from
    // charging again.
    if (GameCurrency::Instance().Currency() >= cost && ownership(n) == 0) {
        buyButton->set_active(false);
        entry(locks, n)->set_active(false);
        // Takes the negated cost, -500 for a price of 500, not the new balance.
        GameCurrency::Instance().set_Currency(-cost);
        store().set_int(vehicle_key(n), 1);
        store().flush();
        // Comes after the payment and the stored flag because it reads both back: it then shows
        // the play button and the reduced total.
        SetLock();
        return;
    }
    uw::debug_log("yOU DON HAVE ENOUGH  CASH");
}

void BusSelection::SelectVehicle() {
    const int32_t n = vehcileNumber;
    if (ownership(n) != 1) {
        uw::debug_log("Please puy the Bus first");
        return;
    }
    loading->set_active(true);
    uw::ads().show_big_banner(uw::BannerPosition::Right);
    // The two receivers count differently: vehicle 3 is stored as 2 here and as 3 in Preferences.
    GameManager::Instance().vehicleSelected = n - 1;
    Preferences::Instance().set_CurrentPlayer(n);
    start_sequence("LevelStart");
}

uw::Sequence BusSelection::LevelStart() {
    uw::ads().show_interstitial(kChosenInterstitial);
    loading->set_active(true);
    uw::ads().show_big_banner(uw::BannerPosition::Right);
    // Kept in a member because on_frame polls it; until it is set the bar stays at the 0 given in
    // on_create.
    async = uw::engine().load_scene_async(scene_index::kMission);
    co_await uw::wait_until_loaded(async);
}

// Relies on scene order: it opens whichever scene has the index just below this one.
void BusSelection::BackButton() { uw::engine().load_scene(uw::engine().active_scene_index() - 1); }

void BusSelection::Store() { uw::engine().load_scene(scene_index::kMainMenu); }

void BusSelection::on_frame() {
    if (!async) return;
    const float progress = async->progress();
    // Progress from 0.9 up counts as full, so 0.45 fills 0.45 of the bar and 0.92 fills it all.
    FillBar->set_fill_amount(progress >= 0.9f ? 1.0f : progress);
}

// Reverses the banner swap made in on_create, whichever way the scene is left.
void BusSelection::on_destroy() {
    uw::ads().hide_big_banner();
    uw::ads().show_banner();
}

// start_sequence finds LevelStart by the name given here, so the two strings must change together.
UW_DESCRIBE(BusSelection, uw::Component) {
    d.field("specs", &BusSelection::specs)
        .field("prices", &BusSelection::prices)
        .field("lockImage", &BusSelection::lockImage)
        .field("buyButton", &BusSelection::buyButton)
        .field("totalEarning", &BusSelection::totalEarning)
        .field("price", &BusSelection::price)
        .static_field("vehcileNumber", &BusSelection::vehcileNumber)
        .field("activeObjectIdx", &BusSelection::activeObjectIdx)
        .field("cameraOffset", &BusSelection::cameraOffset)
        .field("PlayBtn", &BusSelection::PlayBtn)
        .field("loading", &BusSelection::loading)
        .property<bool>("async", [](BusSelection& b) { return b.loading_scene() != nullptr; })
        .field("FillBar", &BusSelection::FillBar)
        .field("locks", &BusSelection::locks)
        .op("LeftFun", &BusSelection::LeftFun)
        .op("RightFun", &BusSelection::RightFun)
        .op("setVehiclenumber", &BusSelection::setVehiclenumber)
        .op("BuyButton", &BusSelection::BuyButton)
        .op("SelectVehicle", &BusSelection::SelectVehicle)
        .op("BackButton", &BusSelection::BackButton)
        .op("Store", &BusSelection::Store)
        .op("SetLock", &BusSelection::SetLock)
        .op("SetSpecsAndGUn", &BusSelection::SetSpecsAndGUn)
        .seq("LevelStart", &BusSelection::LevelStart);
}
