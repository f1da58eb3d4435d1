#include "frontend/AssetsLoadingScript.h"

#include "frontend/ConsentPanel.h"
#include "platform/core/Engine.h"
#include "profile/SceneIndex.h"

uw::Ref<AssetsLoadingScript> AssetsLoadingScript::instance;

void AssetsLoadingScript::on_create() {
    instance = this;
    if (ConsentPanel::stored_answer() == 1) start_sequence("Start_Disclaimer");
}

void AssetsLoadingScript::LoadScreen() {
    if (ConsentPanel::stored_answer() == 1) start_sequence("Start_Disclaimer");
}

void AssetsLoadingScript::StartDisclaimer() { start_sequence("Start_Disclaimer"); }

uw::Sequence AssetsLoadingScript::Start_Disclaimer() {
    co_await uw::wait_seconds(kDisclaimerSeconds);
    StartLoading();
}

void AssetsLoadingScript::StartLoading() {
    FillBar->set_fill_amount(0);
    const int32_t n = static_cast<int32_t>(Instructions.size());
    // With no texts there is nothing to wait for: the bar fills at its
    // first tick and the menu follows after the closing pause.
    incrementvalue = n > 0 ? 1.0f / static_cast<float>(n * kTicksPerText) : 1.0f;
    start_sequence("waitforchange");
    // Never cancelled: the scene change ends it. Ticks past full leave the
    // bar full.
    invoke_repeating("barset", kTickSeconds, kTickSeconds);
}

void AssetsLoadingScript::barset() { FillBar->set_fill_amount(FillBar->fill_amount() + incrementvalue); }

uw::Sequence AssetsLoadingScript::waitforchange() {
    const int32_t n = static_cast<int32_t>(Instructions.size());
    if (n > 0) {
        // A second chain (the sequence started twice) that finds every text
        // shown ends here: reading past the list is no text to show, and
        // the chain that showed the last one loads the menu on time.
        if (i >= n) co_return;
        ShowText->text = Instructions[static_cast<size_t>(i)];
        ++i;
        co_await uw::wait_seconds(kTextSeconds);
        if (i < n) {
            start_sequence("waitforchange");
            co_return;
        }
    }
    co_await uw::wait_seconds(kTextSeconds);
    uw::engine().load_scene(scene_index::kMainMenu);
}

UW_DESCRIBE(AssetsLoadingScript, uw::Component) {
    d.field("Instructions", &AssetsLoadingScript::Instructions)
        .field("ShowText", &AssetsLoadingScript::ShowText)
        .property<int32_t>("i", [](AssetsLoadingScript& a) { return a.next_text(); })
        .field("FillBar", &AssetsLoadingScript::FillBar)
        .field("incrementvalue", &AssetsLoadingScript::incrementvalue)
        .static_field("instance", &AssetsLoadingScript::instance)
        .op("LoadScreen", &AssetsLoadingScript::LoadScreen)
        .op("StartDisclaimer", &AssetsLoadingScript::StartDisclaimer)
        .op("StartLoading", &AssetsLoadingScript::StartLoading)
        .op("barset", &AssetsLoadingScript::barset)
        .seq("Start_Disclaimer", &AssetsLoadingScript::Start_Disclaimer)
        .seq("waitforchange", &AssetsLoadingScript::waitforchange);
}
