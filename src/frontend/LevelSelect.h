#pragma once
// Mission selection: one button per mission, locked beyond the missions the
// player has opened. Choosing one records it as the mission to play, and a
// second later vehicle selection loads behind the loading panel.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"

class LevelSelect : public uw::Component {
    UW_COMPONENT(LevelSelect)
public:
    // What the interstitial gets before vehicle selection starts loading.
    static constexpr double kAdSeconds = 1.0;

    uw::Ref<uw::GameObject> Load_Screen;
    bool Locked = true;
    std::vector<uw::Ref<uw::Button>> LevelButtons;
    uw::Ref<uw::Slider> FillBar;
    int32_t CurrentLevel = 0;
    uw::Ref<uw::GameObject> playbtn;

    void PlayLevel(int32_t NO);
    void waitforAd();
    void BackBtn();
    void GameQuit();
    void LevelStatus();
    uw::Sequence LevelStart();

    const uw::AsyncLoad& loading() const { return async; }

    void on_create() override;
    void on_frame() override;

private:
    uw::AsyncLoad async;
};
