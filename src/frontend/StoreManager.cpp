/*
 * Runs the coin shop, from showing an item's page to taking its price. The clicked page's name
 * gives a row in inAppItems, and that row's locked flag decides whether a purchase is still
 * possible. A purchase clears the flag, charges the balance, hides the buy button and then applies
 * the extra effects some rows have. The balance text is polled, so no step has to refresh it.
 */
#include "frontend/StoreManager.h"

#include <cstdlib>

#include "platform/core/Engine.h"
#include "platform/ui/Image.h"
#include "profile/GameCurrency.h"
#include "profile/Preferences.h"
#include "profile/SceneIndex.h"

namespace {
const char* shown(bool b) { return b ? "True" : "False"; }
uw::GameObject& page_of(const StoreItemBO& item) { return item.itemImage->game_object(); }
}  // namespace

std::string StoreManager::two_digits(int32_t v) { return uw::format_padded(v); }

bool StoreManager::affordable(float price, int32_t balance) { return price <= static_cast<float>(balance); }

int32_t StoreManager::charge(float price) { return static_cast<int32_t>(price); }

// Compares whole names, so a page renamed in the scene no longer matches its row and its clicks
// are ignored.
int32_t StoreManager::item_index(const std::string& name) {
    for (int32_t k = 0; k < kItemCount; ++k)
        if (name == kItemNames[k]) return k;
    return -1;
}

void StoreManager::show_balance() { TotalCurrency->text = two_digits(GameCurrency::Instance().Currency()); }

void StoreManager::on_create() {
    show_balance();
    uw::debug_log("Current value of currency" + std::to_string(GameCurrency::Instance().Currency()));
}

void StoreManager::on_frame() { show_balance(); }

void StoreManager::DisplayItem(int32_t i) {
    // Hiding the whole set first keeps a single page visible, whichever one was open before.
    for (const StoreItemBO& item : inAppItems) page_of(item).set_active(false);
    // at() throws on an index outside the list, a negative one included, since the cast makes it
    // huge.
    const StoreItemBO& item = inAppItems.at(static_cast<size_t>(i));
    const bool locked = item.getitemstate();
    uw::debug_log(shown(locked));
    if (!locked) hideBuyButton(&page_of(item));
    page_of(item).set_active(true);
}

void StoreManager::onItemClick(uw::Ref<uw::GameObject> item) {
    const int32_t k = item_index(item->name());
    if (k < 0) return;
    const StoreItemBO& bought = inAppItems.at(static_cast<size_t>(k));
    if (k == 0) uw::debug_log(shown(bought.getitemstate()));
    // An item already bought leaves here, so a second click cannot charge again.
    if (!bought.getitemstate()) return;
    if (!affordable(bought.itemPrice, GameCurrency::Instance().Currency())) {
        showNotEnoughCoinsDialog();
        return;
    }
    // The flag means locked, so false records the item as owned.
    Preferences::SetBool(bought.preferenceKey, false);
    // The setter adds its argument, hence the minus: a price of 299.9 takes 299 coins, though
    // affordable asks for at least 300.
    GameCurrency::Instance().set_Currency(-charge(bought.itemPrice));
    hideBuyButton(item);
    start_sequence("showPurchaseSuccessDialog");
    if (k == 0 && oOS) oOS->objectiveOn();  // the objective exists in the mission's shop only
    // Row 5 is "Trevor". CurrentPlayer counts from 1, so this picks the first entry of the
    // mission's Players list.
    if (k == 5) Preferences::Instance().set_CurrentPlayer(1);
}

void StoreManager::hideBuyButton(uw::Ref<uw::GameObject> obj) {
    if (uw::GameObject* b = obj->find_child("Button")) b->set_active(false);
}

uw::Sequence StoreManager::showPurchaseSuccessDialog() {
    purchaseSucessDilog->set_active(true);
    // The wait runs in game time, so a stopped game keeps the message up until time runs again.
    co_await uw::wait_seconds(kSuccessSeconds);
    purchaseSucessDilog->set_active(false);
}

void StoreManager::showNotEnoughCoinsDialog() { NotEnoughDilog->set_active(true); }
void StoreManager::HideNotEnoughCoinsDialog() { NotEnoughDilog->set_active(false); }

void StoreManager::Back() { uw::engine().load_scene(scene_index::kMainMenu); }

UW_DESCRIBE(StoreManager, uw::Component) {
    d.field("gunsIconBar", &StoreManager::gunsIconBar)
        .field("guns", &StoreManager::guns)
        .field("inAppItems", &StoreManager::inAppItems)
        .field("TotalCurrency", &StoreManager::TotalCurrency)
        .field("purchaseSucessDilog", &StoreManager::purchaseSucessDilog)
        .field("NotEnoughDilog", &StoreManager::NotEnoughDilog)
        .field("oOS", &StoreManager::oOS)
        .op("DisplayItem", &StoreManager::DisplayItem)
        .op("onItemClick", &StoreManager::onItemClick)
        .op("showNotEnoughCoinsDialog", &StoreManager::showNotEnoughCoinsDialog)
        .op("HideNotEnoughCoinsDialog", &StoreManager::HideNotEnoughCoinsDialog)
        .op("Back", &StoreManager::Back)
        .op("hideBuyButton", &StoreManager::hideBuyButton)
        .seq("showPurchaseSuccessDialog", &StoreManager::showPurchaseSuccessDialog);
}
