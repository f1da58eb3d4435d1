#pragma once
// Directs the opening chain of scripted scenes: the street fight, the
// police chase, the arrest and the closing scene whose story hands control
// to the player. It hides the gameplay view and panels, switches each
// scene on for its fixed time and, once the closing story ends, gives the
// gameplay view back, shows the mission's instructions and removes itself.
//
// The director hides itself when it is created. Scene data plays the chain
// with `PlayCutscene` (from a control, or from a `CutsceneCue` when a
// mission's content comes on); it plays once.

#include <vector>

#include "platform/core/Describe.h"
#include "platform/ui/ControlGroup.h"
#include "platform/view/Camera.h"

class ManageCutsene : public uw::Component {
    UW_COMPONENT(ManageCutsene)
public:
    // The gameplay camera draws nothing beyond this during the chain, and
    // this far again after it (metres).
    static constexpr float kHiddenFarClip = 1;
    static constexpr float kGameplayFarClip = 300;

    uw::Ref<uw::GameObject> FightScene;               // carries FightingScene
    uw::Ref<uw::GameObject> PoliceScene;              // carries PoliceScene
    uw::Ref<uw::GameObject> ArrestScene;              // carries ArrestScene
    uw::Ref<uw::GameObject> LastScene;                // carries LastScene
    uw::Ref<uw::GameObject> fadeout;                  // the overlay, off at every change of scene
    std::vector<uw::Ref<uw::ControlGroup>> canvases;  // gameplay panels, transparent during the chain
    std::vector<uw::Ref<uw::GameObject>> ToEnable;    // gameplay objects, off during the chain
    uw::Ref<uw::Camera> PlayerCam;

    uw::Sequence ShowCutscene();
    void DisableCutScene();
    // Shows the director and plays the chain, the first time it is asked.
    void PlayCutscene();

    void on_create() override;

private:
    void switch_on(const uw::Ref<uw::GameObject>& scene, const char* field);
    void uncover();
    void set_far_clip(float metres);
    void show_mission_instructions();

    bool played_ = false;
};
