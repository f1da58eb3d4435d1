#include "content/MainMenuScene.h"

#include <string>

#include "content/CoinShop.h"
#include "content/GameSettings.h"
#include "content/MenuKit.h"
#include "frontend/MainMenu.h"
#include "frontend/RateSystem.h"
#include "frontend/StoreManager.h"
#include "frontend/mystore.h"
#include "platform/ui/Canvas.h"

namespace {

// The rating panel: five stars, submit, and a thank-you box.
uw::GameObject& build_rating_panel(uw::Scene& scene, uw::GameObject& canvas) {
    // Under the title, and over the whole of the menu's column.
    auto& panel = kit::panel(scene, &canvas, "RateUs", false, {800, 560});
    kit::place(panel, {0, -30}, {800, 560});
    auto& rate = panel.add_component<RateSystem>();
    rate.ClickedStar = "star_on";
    rate.UnclickedStar = "star_off";

    auto& box = kit::panel(scene, &panel, "RateUsBox", true, {760, 400});
    auto& question = kit::text(scene, &box, "Question");
    kit::place(question.game_object(), {0, 130}, {700, 60});
    auto& stars = kit::panel(scene, &box, "Stars", true, {600, 100});
    for (int32_t k = 1; k <= RateSystem::kStarCount; ++k) {
        auto& star = kit::button(scene, &stars, "Star" + std::to_string(k));
        star.game_object().add_component<uw::Image>().sprite = rate.UnclickedStar;
        star.bind(panel, "RateSystem", "starCliked", uw::Value(k));
        kit::place(star.game_object(), {-240.0f + 120.0f * static_cast<float>(k - 1), 0}, {100, 100});
    }
    auto& submit = kit::wired_button(scene, &box, "Submit", "Submit", panel, "RateSystem", "RateUsSubmit");
    submit.game_object().set_active(false);
    kit::place(submit.game_object(), {0, -140}, {220, 70});

    auto& thanks = kit::panel(scene, &panel, "ThanksBox", false, {760, 400});
    kit::place(kit::text(scene, &thanks, "Message", "Thank you for your rating!").game_object(), {},
               {700, 60});

    // Closing puts the panel back as it first opens: the rating box up, the
    // thank-you box and the submit control hidden.
    auto& close = kit::captioned_button(scene, &panel, "Close", "Close");
    close.bind(panel, "GameObject", "SetActive", uw::Value(false))
        .bind(box, "GameObject", "SetActive", uw::Value(true))
        .bind(thanks, "GameObject", "SetActive", uw::Value(false))
        .bind(submit.game_object(), "GameObject", "SetActive", uw::Value(false));
    kit::place(close.game_object(), {330, 240}, {120, 50});

    rate.contentText = question;
    rate.Stars = stars;
    rate.RateUsBox = box;
    rate.ThanksBox = thanks;
    rate.SubmitButton = submit.game_object();
    return panel;
}

uw::GameObject& build_exit_dialog(uw::Scene& scene, uw::GameObject& canvas, uw::GameObject& manager) {
    auto& dialog = kit::panel(scene, &canvas, "ExitDialog", false, {700, 360});
    kit::place(kit::text(scene, &dialog, "Question", "Leave the underworld for now?").game_object(), {0, 60},
               {640, 80});
    kit::place(kit::wired_button(scene, &dialog, "Yes", "Quit", manager, "MainMenu", "Exit").game_object(),
               {-200, -100}, {180, 70});
    kit::place(kit::captioned_button(scene, &dialog, "No", "Stay")
                   .bind(dialog, "GameObject", "SetActive", uw::Value(false))
                   .game_object(),
               {0, -100}, {180, 70});
    kit::place(
        kit::wired_button(scene, &dialog, "Rate", "Rate us", manager, "MainMenu", "RateUsBtn").game_object(),
        {200, -100}, {180, 70});
    return dialog;
}

}  // namespace

void build_main_menu_scene(uw::Scene& scene) {
    auto& manager = kit::object(scene, nullptr, "MainMenu");
    auto& menu = manager.add_component<MainMenu>();
    menu.storePageLink = settings::kStorePage;
    menu.moreGamesLink = settings::kOtherGamesPage;
    menu.privacyPolicyLink = settings::kPrivacyPolicy;

    auto& canvas = kit::object(scene, nullptr, "Canvas");
    canvas.add_component<uw::Canvas>();
    kit::place(kit::text(scene, &canvas, "Title", "UNDERWORLD").game_object(), {0, 300}, {800, 90});
    auto& life = kit::text(scene, &canvas, "Life");
    kit::place(life.game_object(), {-540, 320}, {160, 40});
    menu.Life = life;
    auto& story = kit::image(scene, &canvas, "StoryBoard", "storyboard", false);
    menu.StoryBoard = story.game_object();

    auto& shop_panel = kit::panel(scene, &canvas, "ShopPanel", false, {1100, 650});
    auto& rating = build_rating_panel(scene, canvas);
    menu.RateUs = rating;

    // Its buttons inside it, under the title; the rating panel opens over
    // all of them.
    auto& buttons = kit::panel(scene, &canvas, "Menu", true, {400, 560});
    kit::place(buttons, {0, -10}, {400, 560});
    const auto add = [&](const char* name, const char* caption, float y) -> uw::Button& {
        auto& b = kit::captioned_button(scene, &buttons, name, caption);
        kit::place(b.game_object(), {0, y}, {320, 70});
        return b;
    };
    add("Play", "Play", 160).bind(manager, "MainMenu", "PlayBtn");
    add("FreeCoins", "Free coins", 80).bind(manager, "MainMenu", "FreeCoins");
    add("Shop", "Shop", 0)
        .bind(shop_panel, "GameObject", "SetActive", uw::Value(true))
        .bind(shop_panel, "StoreManager", "DisplayItem", uw::Value(int32_t{0}));
    add("RateUs", "Rate us", -80).bind(rating, "GameObject", "SetActive", uw::Value(true));
    add("MoreGames", "More games", -160).bind(manager, "MainMenu", "MoreFunBtn");
    add("PrivacyPolicy", "Privacy policy", -240).bind(manager, "MainMenu", "PrivacyPolicy");

    menu.ExitDialog = build_exit_dialog(scene, canvas, manager);

    // The shop here is the store screen that vehicle selection's Store
    // control comes to: play goes back to vehicle selection, back to the
    // menu as it starts.
    CoinShopOptions shop_options;
    shop_options.close_button = false;
    build_coin_shop(scene, shop_panel, shop_options);
    shop_panel.add_component<mystore>();
    kit::place(
        kit::wired_button(scene, &shop_panel, "Play", "Play", shop_panel, "mystore", "btnPlay").game_object(),
        {-500, -280}, {160, 60});
    kit::place(
        kit::wired_button(scene, &shop_panel, "Back", "Back", shop_panel, "mystore", "btnBack").game_object(),
        {500, -280}, {160, 60});
}
