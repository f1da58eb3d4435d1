#include "app/window/GunIcons.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/GameSettings.h"

namespace {

bool same(const window::GunIcon& a, const window::GunIcon& b) {
    if (a.aspect != b.aspect || a.parts.size() != b.parts.size()) return false;
    for (size_t i = 0; i < a.parts.size(); ++i) {
        const window::GunPart &p = a.parts[i], &q = b.parts[i];
        if (p.x0 != q.x0 || p.y0 != q.y0 || p.x1 != q.x1 || p.y1 != q.y1) return false;
    }
    return true;
}

// The shop's pages show the picture the content names for each item: every
// gun on sale has one, no two alike, and what is no gun has none.
TEST(GunIcons, EveryGunTheShopSellsHasAPictureOfItsOwn) {
    std::vector<std::pair<std::string, const window::GunIcon*>> seen;
    for (const settings::ShopItem& item : settings::kShopItems) {
        SCOPED_TRACE(item.name);
        const window::GunIcon* icon = window::gun_icon(item.sprite);
        if (!item.is_gun()) {
            EXPECT_EQ(icon, nullptr);
            continue;
        }
        ASSERT_NE(icon, nullptr);
        EXPECT_FALSE(icon->parts.empty());
        for (const window::GunPart& p : icon->parts) {
            EXPECT_LT(p.x0, p.x1);
            EXPECT_LT(p.y0, p.y1);
            EXPECT_TRUE(p.x0 >= 0 && p.x1 <= 1 && p.y0 >= 0 && p.y1 <= 1) << "inside its frame";
        }
        for (const auto& [name, other] : seen) EXPECT_FALSE(same(*icon, *other)) << "drawn like the " << name;
        seen.emplace_back(item.name, icon);
    }
    EXPECT_EQ(seen.size(), 5u);
}

}  // namespace
