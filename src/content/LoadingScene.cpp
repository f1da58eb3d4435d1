#include "content/LoadingScene.h"

#include "content/GameSettings.h"
#include "content/MenuKit.h"
#include "frontend/AssetsLoadingScript.h"
#include "frontend/ConsentPanel.h"
#include "platform/core/Engine.h"
#include "platform/ui/Canvas.h"
#include "profile/LockInApps.h"
#include "profile/SceneIndex.h"

void build_loading_scene(uw::Scene& scene) {
    // The first object of the scene, so that its creation comes first: on
    // the first run it empties the store, which must not undo anything.
    scene.create_object("LockInApps").add_component<LockInApps>();

    auto& canvas = kit::object(scene, nullptr, "Canvas");
    canvas.add_component<uw::Canvas>();
    // Along the top, above the consent panel: under it the line would show
    // through the panel's box.
    kit::place(kit::text(scene, &canvas, "Disclaimer", settings::kDisclaimer).game_object(), {0, 300},
               {1100, 80});
    auto& instruction = kit::text(scene, &canvas, "Instruction");
    kit::place(instruction.game_object(), {0, -120}, {1000, 80});
    auto& bar = kit::image(scene, &canvas, "Bar", "loading_bar");
    bar.set_fill_amount(0);
    kit::place(bar.game_object(), {0, -260}, {800, 24});

    // Started by itself once the question has been answered on an earlier
    // run; otherwise by the answer controls, after the answer is stored.
    auto& loader_object = kit::object(scene, nullptr, "Loading");
    auto& loader = loader_object.add_component<AssetsLoadingScript>();
    loader.ShowText = instruction;
    loader.FillBar = bar;
    for (const char* t : settings::kInstructions) loader.Instructions.emplace_back(t);

    auto& consent_object = kit::panel(scene, &canvas, "Consent", true, {1280, 720});
    auto& consent = consent_object.add_component<ConsentPanel>();
    consent.privacyPolicyLink = settings::kPrivacyPolicy;
    consent.fallbackPrivacyPolicyLink = settings::kPrivacyPolicyFallback;
    consent.termsLink = settings::kTerms;
    // The panel is the consent object's first child; hidden until asked.
    auto& panel = kit::panel(scene, &consent_object, "Panel", false, {900, 500});
    kit::place(
        kit::text(scene, &panel, "Question",
                  "We show adverts to keep the game free. May our advertising partners use your data to "
                  "show you adverts that suit you?")
            .game_object(),
        {0, 100}, {800, 160});
    auto& yes = kit::wired_button(scene, &panel, "Yes", "Yes", consent_object, "ConsentPanel", "Accept");
    yes.bind(loader_object, "AssetsLoadingScript", "LoadScreen");
    kit::place(yes.game_object(), {-150, -100}, {200, 70});
    auto& no = kit::wired_button(scene, &panel, "No", "No", consent_object, "ConsentPanel", "Refuse");
    no.bind(loader_object, "AssetsLoadingScript", "LoadScreen");
    kit::place(no.game_object(), {150, -100}, {200, 70});
    kit::place(kit::wired_button(scene, &panel, "PrivacyPolicy", "Privacy policy", consent_object,
                                 "ConsentPanel", "OpenPrivacyPolicy")
                   .game_object(),
               {-150, -200}, {260, 50});
    kit::place(
        kit::wired_button(scene, &panel, "Terms", "Terms of use", consent_object, "ConsentPanel", "OpenTerms")
            .game_object(),
        {150, -200}, {260, 50});
}

void register_loading_scene(uw::Engine& engine) {
    engine.scenes().add(scene_index::kLoading, "Loading", build_loading_scene);
}
