#pragma once
// The coin shop panel: six fixed items, one page on show at a time with its
// buy button, the balance, and the purchase-success and not-enough-coins
// messages. A purchase clears the item's locked flag in the settings store
// and takes its price from the balance; what an owned item gives is the
// mission's business.

#include <string>
#include <vector>

#include "frontend/ObjectiveOnScript.h"
#include "platform/core/Describe.h"
#include "platform/ui/Text.h"
#include "profile/StoreItemBO.h"

class StoreManager : public uw::Component {
    UW_COMPONENT(StoreManager)
public:
    // The success message stays this long, in game time.
    static constexpr double kSuccessSeconds = 1.0;
    // The items by the names of their pages, in the order of inAppItems.
    static constexpr const char* kItemNames[] = {"AutoMag II", "AutoMag III",   "StG 44",
                                                 "Bren Light", "Remington 870", "Trevor"};
    static constexpr int32_t kItemCount = 6;

    uw::Ref<uw::GameObject> gunsIconBar;
    std::vector<uw::Ref<uw::GameObject>> guns;
    std::vector<StoreItemBO> inAppItems;
    uw::Ref<uw::Text> TotalCurrency;
    uw::Ref<uw::GameObject> purchaseSucessDilog;
    uw::Ref<uw::GameObject> NotEnoughDilog;
    uw::Ref<ObjectiveOnScript> oOS;

    void DisplayItem(int32_t i);
    void onItemClick(uw::Ref<uw::GameObject> item);
    void showNotEnoughCoinsDialog();
    void HideNotEnoughCoinsDialog();
    void Back();
    void hideBuyButton(uw::Ref<uw::GameObject> obj);
    uw::Sequence showPurchaseSuccessDialog();

    // "{0:00}": at least two digits.
    static std::string two_digits(int32_t v);
    // Whether a balance pays a price: compared as floating point, so 299
    // coins do not pay 299.9.
    static bool affordable(float price, int32_t balance);
    // What a purchase takes from the balance: the price truncated toward zero.
    static int32_t charge(float price);
    // The row of the item whose page is named so; -1 when none is.
    static int32_t item_index(const std::string& name);

    void on_create() override;
    void on_frame() override;

private:
    void show_balance();
};
