#pragma once
// The loading sequence of the first scene: once the consent question has
// been answered (now or on an earlier run) a short pause on the disclaimer,
// then the instruction texts one after another while the bar fills, then
// the main menu. Nothing is loaded meanwhile; the bar is timed to the texts.

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

class AssetsLoadingScript : public uw::Component {
    UW_COMPONENT(AssetsLoadingScript)
public:
    // Each text stays this long; the last one twice as long.
    static constexpr double kTextSeconds = 2.0;
    // Bar ticks per text.
    static constexpr int kTicksPerText = 20;
    static constexpr double kTickSeconds = 0.1;
    static constexpr double kDisclaimerSeconds = 1.0;

    std::vector<std::string> Instructions;
    uw::Ref<uw::Text> ShowText;
    uw::Ref<uw::Image> FillBar;
    float incrementvalue = 0;
    static uw::Ref<AssetsLoadingScript> instance;

    // Bound to the consent panel's answers, after the answer is stored.
    void LoadScreen();
    void StartDisclaimer();
    void StartLoading();
    void barset();

    uw::Sequence Start_Disclaimer();
    uw::Sequence waitforchange();

    int32_t next_text() const { return i; }
    void on_create() override;

private:
    int32_t i = 0;
};
