#pragma once
// The coin shop panel, shared by the main menu and the mission scene: six
// item pages with their buy buttons, a tab per item, the balance, the
// purchase-success and not-enough-coins messages, and the controls that
// close it.

class StoreManager;

namespace uw {
class GameObject;
class Scene;
}  // namespace uw

struct CoinShopOptions {
    // The mission objective that buying the first item switches on (the
    // mission scene's); none in the main menu.
    uw::GameObject* objective = nullptr;
    // A control that hides the panel.
    bool close_button = true;
    // A control that leaves for the main menu (StoreManager.Back).
    bool menu_button = false;
};

// Builds the shop under `parent`, which gets the StoreManager. Open it by
// showing `parent` and calling DisplayItem(0) of the StoreManager, so that an
// owned first item shows without its buy button. With an objective, a root
// object "ShopObjective" holds the ObjectiveOnScript that shows it, so it
// also shows at once when the item was bought before the mission.
StoreManager& build_coin_shop(uw::Scene& scene, uw::GameObject& parent, const CoinShopOptions& options = {});
