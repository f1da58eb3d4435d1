/*
 * Builds the front end's screens as small object trees for tests: a coin shop, vehicle selection,
 * a rating panel and a mission carousel. Each builder adds its objects to the given scene, links
 * them to the screen's main component and returns that component, which the scene owns. Object
 * names, order and active states are set up by hand, so they must keep agreeing with the
 * components that use them.
 */
#include "support/FrontendScenes.h"

#include <string>

#include "frontend/Checktrigger.h"
#include "frontend/ObjectiveOnScript.h"
#include "frontend/Scale.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/HorizontalScroll.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiCollider.h"
#include "platform/ui/UiRect.h"

namespace uw::testing {

namespace {

GameObject& hidden(Scene& s, const std::string& name, GameObject* parent) {
    GameObject& o = s.create_object(name, parent);
    o.set_active(false);
    return o;
}

Text& text(Scene& s, const std::string& name, GameObject* parent) {
    return s.create_object(name, parent).add_component<Text>();
}

// Every call makes a new canvas, so a scene built from several of these screens has several
// objects of that name.
GameObject& canvas(Scene& s) {
    GameObject& c = s.create_object("Canvas");
    c.add_component<Canvas>();
    return c;
}

UiRect& rect(GameObject& o, Vec2 at, Vec2 size) {
    auto& r = o.add_component<UiRect>();
    r.anchored_position = at;
    r.size = size;
    return r;
}

}  // namespace

// objective may be null; the shop then has no objective link.
StoreManager& coin_shop(Scene& s, GameObject* objective) {
    GameObject& panel = s.create_object("ShopPanel", &canvas(s));
    auto& shop = panel.add_component<StoreManager>();
    shop.TotalCurrency = text(s, "Coins", &panel);
    for (size_t k = 0; k < kFixtureShopItems.size(); ++k) {
        const FixtureShopItem& item = kFixtureShopItems[k];
        GameObject& page = s.create_object(item.name, &panel);
        // Only the first page starts active. Page k belongs to inAppItems[k], so the pages and
        // items have to stay in the same order.
        page.set_active(k == 0);
        s.create_object("Button", &page);
        StoreItemBO bo;
        bo.itemImage = page.add_component<Image>();
        bo.itemPrice = item.price;
        bo.preferenceKey = item.key;
        shop.inAppItems.push_back(bo);
    }
    shop.purchaseSucessDilog = hidden(s, "PurchaseSuccess", &panel);
    shop.NotEnoughDilog = hidden(s, "NotEnough", &panel);
    if (objective) {
        auto& on = s.create_object("ShopObjective").add_component<ObjectiveOnScript>();
        // The two components refer to each other, so both links are set once both exist.
        on.sM = shop;
        on.objective = *objective;
        shop.oOS = on;
    }
    return shop;
}

BusSelection& vehicle_selection(Scene& s) {
    auto& bus = s.create_object("BusSelection").add_component<BusSelection>();
    for (int32_t p : kFixtureVehiclePrices) bus.prices.push_back(p);
    GameObject& c = canvas(s);
    bus.totalEarning = text(s, "Coins", &c);
    GameObject& specs = s.create_object("Specs", &c);
    GameObject& strip = s.create_object("Strip", &c);
    // Entry n - 1 of specs and locks belongs to vehicle n, and only the first vehicle's specs are
    // showing.
    for (int32_t n = 1; n <= BusSelection::kVehicleCount; ++n) {
        const std::string name = "Vehicle" + std::to_string(n);
        GameObject& spec = s.create_object(name, &specs);
        spec.set_active(n == 1);
        bus.specs.emplace_back(spec);
        // The inner call makes the vehicle's entry in the strip first, then the lock is created
        // below it.
        bus.locks.emplace_back(s.create_object("Lock", &s.create_object(name, &strip)));
    }
    bus.lockImage = s.create_object("LockImage", &c);
    bus.price = text(s, "Price", &s.create_object("PriceTag", &c));
    bus.buyButton = s.create_object("Buy", &c);
    bus.PlayBtn = s.create_object("Play", &c);
    GameObject& loading = hidden(s, "Loading", &c);
    bus.loading = loading;
    bus.FillBar = s.create_object("Bar", &loading).add_component<Image>();
    return bus;
}

RateSystem& rating_panel(Scene& s) {
    // The panel is inactive before the component is added, so a test has to activate it to see the
    // rating screen.
    GameObject& panel = hidden(s, "RateUs", &canvas(s));
    auto& rate = panel.add_component<RateSystem>();
    rate.ClickedStar = "star_on";
    rate.UnclickedStar = "star_off";
    GameObject& box = s.create_object("RateUsBox", &panel);
    rate.contentText = text(s, "Question", &box);
    GameObject& stars = s.create_object("Stars", &box);
    // The stars copy UnclickedStar, so the sprite names must be set before this loop.
    for (int32_t k = 1; k <= RateSystem::kStarCount; ++k)
        s.create_object("Star" + std::to_string(k), &stars).add_component<Image>().sprite =
            rate.UnclickedStar;
    rate.Stars = stars;
    rate.RateUsBox = box;
    rate.SubmitButton = hidden(s, "Submit", &box);
    rate.ThanksBox = hidden(s, "ThanksBox", &panel);
    return rate;
}

LevelSelect& mission_carousel(Scene& s, int32_t missions) {
    constexpr float kSpacing = 250;
    GameObject& manager = s.create_object("LevelSelect");
    auto& select = manager.add_component<LevelSelect>();
    select.Locked = true;
    GameObject& carousel = s.create_object("Carousel", &canvas(s));
    rect(carousel, {}, {1100, 320});
    GameObject& strip = s.create_object("Strip", &carousel);
    auto& scroll = carousel.add_component<HorizontalScroll>();
    scroll.content = rect(strip, {}, {kSpacing * static_cast<float>(missions), 300});
    // With 5 missions the last button sits at 1000, and an offset of -1000 brings it to the focus
    // area at 0. A single mission gives 0 for both limits, so there is nothing to scroll.
    scroll.min_offset = -kSpacing * static_cast<float>(missions - 1);
    scroll.max_offset = 0;
    scroll.step = kSpacing;
    scroll.speed = 1000;
    for (int32_t n = 1; n <= missions; ++n) {
        GameObject& o = s.create_object("Level" + std::to_string(n), &strip);
        o.set_tag("lev");  // what the focus area looks for
        rect(o, {kSpacing * static_cast<float>(n - 1), 0}, {200, 200});
        auto& b = o.add_component<Button>();
        // The component and method are found by name, so the compiler does not notice when either
        // is renamed. The bound value counts from 1, the same number that Levelno gets.
        b.bind(manager, "LevelSelect", "PlayLevel", Value(n));
        o.add_component<Scale>().Levelno = n;
        o.add_component<UiCollider>();
        hidden(s, "Lock", &o).add_component<Image>();
        select.LevelButtons.emplace_back(b);
    }
    GameObject& focus = s.create_object("Focus", &carousel);
    // Narrower than a 200-wide button, so at rest it covers only the centred one: the neighbours
    // begin 150 away and the focus ends at 50.
    rect(focus, {}, {100, 220});
    focus.add_component<UiCollider>().is_trigger = true;
    focus.add_component<Checktrigger>().ls = select;
    return select;
}

}  // namespace uw::testing
