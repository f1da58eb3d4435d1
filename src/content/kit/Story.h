#pragma once
// The story of a mission: the dialog panels that type its lines, and the
// opening chain of cutscenes.
//
//   StoryDialog           (off) myDialogSystem, Image: a panel on the canvas
//     Text                where the line is typed
//     Next                btnNext
//
//   Cutscene              ManageCutsene (hides itself until played)
//     Screen              a canvas of its own: the overlay "Fade" the scenes switch
//     Fight               FightingScene: two gangsters, the hero, his friend, the bag of the
//                         deal, its closing "Overlay"
//     Police              PoliceScene: two police cars, lights on, and the scene's panning camera
//     Arrest              ArrestScene: the hero cuffed by an officer by his police car
//     Closing             LastScene, and on a canvas of its own the closing story's panel
//
// Each scene has its own camera, tagged "MainCamera": while the chain
// plays the gameplay camera is off (it is among the objects the chain
// switches off), so the camera of the scene on show is the main one.
//
// The chain plays from a CutsceneCue (cutscene_cue()) or a control bound to
// ManageCutsene.PlayCutscene: fight 10 s, chase 6 s, arrest 5 s, then the
// closing story 2.5 s into the closing scene; passing its last line gives
// the player the game back.

#include <string>
#include <vector>

#include "content/kit/Stage.h"

class CutsceneCue;
class ManageCutsene;
class myDialogSystem;

namespace uw {
class Camera;
}

namespace kit {

// The name of the panel whose stories stop the game while they show.
inline constexpr const char* kPausingDialog = "InstructionDialog2";

struct DialogOptions {
    std::string name = "StoryDialog";  // kPausingDialog for a panel that stops the game
    // The stories by number, each its lines in order: the story zones open
    // stories 1 ("Boss") and 2 ("gangsters").
    std::vector<std::vector<std::string>> stories{};
    // Switched off when the panel closes, shown when a story ends; each may
    // be none.
    uw::GameObject* cut_scene = nullptr;
    uw::GameObject* fadeout = nullptr;
};

// A dialog panel on `canvas`, off until a story opens it, wired to the
// stage's screen groups. The stage's `story_panel` may take it.
myDialogSystem& dialog_panel(uw::Scene& s, uw::GameObject& canvas, const Stage& stage,
                             const DialogOptions& options = {});

// The panel the friend's zone and the pickups show: a dialog panel with no
// story, holding `text`; its Next ends it like any story (so the story
// zones advance). The stage's `message_panel` takes it.
myDialogSystem& message_panel(uw::Scene& s, uw::GameObject& canvas, const Stage& stage,
                              const std::string& text, const std::string& name = "MessageDialog");

struct CutsceneOptions {
    uw::Vec3 at{};  // where the scenes are staged, in the world
    // Where each scene plays, from `at`, and the way it faces: the fight's
    // gangsters stand ahead of the hero, the police cars drive along the
    // chase's forward, the officer cuffs the hero from behind, the closing
    // shot looks ahead. Each on a street: its camera frames it from there.
    Place fight{{0, 0, 0}}, police{{0, 0, 20}}, arrest{{0, 0, 40}}, closing{{0, 0, 60}};
    // Story 0 of the closing scene's panel.
    std::vector<std::string> closing_story = {
        "They took Marco. The police were in on it.",
        "Get out there and take back what is ours.",
    };
    // The gameplay camera (its far clipping is cut to 1 m during the chain);
    // none: the stage's on-foot camera.
    uw::Camera* player_camera = nullptr;
    // Gameplay objects off during the chain and on again after it, besides
    // the stage's characters and play controls.
    std::vector<uw::GameObject*> to_enable{};
};

struct Cutscene {
    ManageCutsene* director = nullptr;
    uw::GameObject* fight = nullptr;
    uw::GameObject* police = nullptr;
    uw::GameObject* arrest = nullptr;
    uw::GameObject* closing = nullptr;
    uw::GameObject* overlay = nullptr;  // the shared fade overlay
    myDialogSystem* panel = nullptr;    // the closing story's
};

// The chain under `parent` (a mission's content, so that it lives and
// plays with that mission). The gameplay panels it hides are the stage's
// screen groups.
Cutscene cutscene_chain(uw::Scene& s, uw::GameObject* parent, const Stage& stage,
                        const CutsceneOptions& options = {});

// Plays the chain `delay` game seconds after `mission_root` (a mission's
// content) comes on, that is as the mission begins.
CutsceneCue& cutscene_cue(uw::Scene& s, uw::GameObject& mission_root, const Cutscene& chain, float delay = 1);

}  // namespace kit
