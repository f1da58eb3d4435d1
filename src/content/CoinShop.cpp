#include "content/CoinShop.h"

#include <string>

#include "content/GameSettings.h"
#include "content/MenuKit.h"
#include "frontend/ObjectiveOnScript.h"
#include "frontend/StoreManager.h"

StoreManager& build_coin_shop(uw::Scene& scene, uw::GameObject& parent, const CoinShopOptions& options) {
    auto& shop = parent.add_component<StoreManager>();
    if (!parent.get_component<uw::UiRect>()) kit::place(parent, {}, {1100, 650});

    kit::place(kit::text(scene, &parent, "CoinsLabel", "Coins").game_object(), {330, 280}, {120, 50});
    auto& coins = kit::text(scene, &parent, "Coins", "00");
    kit::place(coins.game_object(), {450, 280}, {160, 50});
    shop.TotalCurrency = coins;

    auto& tabs = kit::panel(scene, &parent, "Tabs", true, {1000, 80});
    kit::place(tabs, {0, 200}, {1000, 80});
    shop.gunsIconBar = tabs;
    // Under the tabs, not over their lower edge.
    auto& pages = kit::panel(scene, &parent, "Items", true, {1000, 340});
    kit::place(pages, {0, -20}, {1000, 340});
    for (size_t k = 0; k < settings::kShopItems.size(); ++k) {
        const settings::ShopItem& item = settings::kShopItems[k];
        auto& tab = kit::wired_button(scene, &tabs, "Tab" + std::to_string(k + 1), item.name, parent,
                                      "StoreManager", "DisplayItem", uw::Value(static_cast<int32_t>(k)));
        kit::place(tab.game_object(), {-420.0f + 168.0f * static_cast<float>(k), 0}, {160, 60});
        if (item.is_gun()) shop.guns.emplace_back(tab.game_object());

        auto& page = kit::image(scene, &pages, item.name, item.sprite, k == 0);
        kit::place(page.game_object(), {0, 0}, {900, 340});
        kit::place(
            kit::text(scene, &page.game_object(), "Price", std::to_string(static_cast<int32_t>(item.price)))
                .game_object(),
            {0, 40}, {400, 60});
        // What the mission hands out for it, so the player knows what the coins buy.
        if (item.is_gun())
            kit::place(kit::text(scene, &page.game_object(), "Gun",
                                 "Clip " + std::to_string(item.gun.clip) + "   Damage " +
                                     std::to_string(static_cast<int32_t>(item.gun.damage)))
                           .game_object(),
                       {0, -30}, {600, 40});
        auto& buy = kit::wired_button(scene, &page.game_object(), "Button", "Buy", parent, "StoreManager",
                                      "onItemClick", uw::Value(&page.game_object()));
        kit::place(buy.game_object(), {0, -130}, {220, 70});

        StoreItemBO bo;
        bo.itemImage = page;
        bo.itemPrice = item.price;
        bo.preferenceKey = item.key;
        shop.inAppItems.push_back(bo);
    }

    auto& success = kit::panel(scene, &parent, "PurchaseSuccess", false, {500, 160});
    kit::place(kit::text(scene, &success, "Message", "Purchase successful!").game_object(), {}, {460, 60});
    shop.purchaseSucessDilog = success;
    auto& not_enough = kit::panel(scene, &parent, "NotEnough", false, {500, 220});
    kit::place(kit::text(scene, &not_enough, "Message", "Not enough coins.").game_object(), {0, 40},
               {460, 60});
    kit::place(
        kit::wired_button(scene, &not_enough, "Ok", "OK", parent, "StoreManager", "HideNotEnoughCoinsDialog")
            .game_object(),
        {0, -55}, {160, 60});
    shop.NotEnoughDilog = not_enough;

    if (options.close_button)
        kit::place(kit::captioned_button(scene, &parent, "Close", "Close")
                       .bind(parent, "GameObject", "SetActive", uw::Value(false))
                       .game_object(),
                   {500, -280}, {140, 60});
    if (options.menu_button)
        kit::place(kit::wired_button(scene, &parent, "Menu", "Main menu", parent, "StoreManager", "Back")
                       .game_object(),
                   {-500, -280}, {200, 60});

    if (options.objective) {
        auto& holder = kit::object(scene, nullptr, "ShopObjective");
        auto& on = holder.add_component<ObjectiveOnScript>();
        on.sM = shop;
        on.objective = *options.objective;
        shop.oOS = on;
    }
    return shop;
}
