#pragma once
// Vehicle selection: browse the vehicles left and right, buy the locked
// ones with coins, and choose an owned one to start the mission with it.
// Vehicle 1 is always owned; ownership of each is kept in the settings
// store under "Vehicle1", "Vehicle2", "Vehicle3".

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Scene.h"
#include "platform/math/Math.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class BusSelection : public uw::Component {
    UW_COMPONENT(BusSelection)
public:
    static constexpr int32_t kVehicleCount = 3;
    static constexpr int kChosenInterstitial = 5;

    std::vector<uw::Ref<uw::GameObject>> specs;
    std::vector<int32_t> prices;
    uw::Ref<uw::GameObject> lockImage;
    uw::Ref<uw::GameObject> buyButton;
    uw::Ref<uw::Text> totalEarning;
    uw::Ref<uw::Text> price;
    static int32_t vehcileNumber;
    int32_t activeObjectIdx = 0;
    uw::Vec3 cameraOffset{};
    uw::Ref<uw::GameObject> PlayBtn;
    uw::Ref<uw::GameObject> loading;
    uw::Ref<uw::Image> FillBar;
    std::vector<uw::Ref<uw::GameObject>> locks;

    void LeftFun();
    void RightFun();
    void setVehiclenumber(int32_t i);
    void BuyButton();
    void SelectVehicle();
    void BackButton();
    void Store();
    void SetLock();
    void SetSpecsAndGUn();
    uw::Sequence LevelStart();

    // "Vehicle" + n: 1 owned, absent or 0 not.
    static std::string vehicle_key(int32_t n);
    static int32_t ownership(int32_t n);
    const uw::AsyncLoad& loading_scene() const { return async; }

    void on_create() override;
    void on_frame() override;
    void on_destroy() override;

private:
    void browsed();
    uw::AsyncLoad async;
};
