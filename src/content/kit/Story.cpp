#include "content/kit/Story.h"

#include "content/MenuKit.h"
#include "content/kit/Looks.h"
#include "platform/anim/Animator.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ControlGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/view/Camera.h"
#include "story/ArrestScene.h"
#include "story/CutsceneCue.h"
#include "story/FightingScene.h"
#include "story/LastScene.h"
#include "story/ManageCutsene.h"
#include "story/PoliceScene.h"
#include "story/myDialogSystem.h"

#include <utility>

namespace kit {

namespace {

constexpr uw::Vec2 kFullScreen{1280, 720};
// The closing story's panel: never the one that stops the game, whose
// pause would hold the chain's own clock.
constexpr const char* kClosingDialog = "ClosingDialog";

// The panel, its typed line and its Next control.
myDialogSystem& panel_with_next(uw::Scene& s, uw::GameObject& parent, const std::string& name,
                                const Stage& stage) {
    uw::GameObject& p = panel(s, &parent, name, false, {1000, 260});
    place(p, {0, -200}, {1000, 260});
    // Solid, so it lies over the HUD beneath it.
    p.add_component<uw::Image>().sprite = "dialog";
    auto& d = p.add_component<myDialogSystem>();
    uw::Text& line = text(s, &p, "Text");
    place(line.game_object(), {0, 30}, {900, 140});
    d.DialogText = line;
    uw::Button& next = wired_button(s, &p, "Next", "Next", p, "myDialogSystem", "btnNext");
    place(next.game_object(), {380, -80}, {180, 64});
    d.headerButtonsCanvas = stage.header_group;
    d.mobileControlCanvas = stage.controls_group;
    d.minimapCanvas = stage.minimap_group;
    return d;
}

// A figure of a scripted scene whose animation goes to `state` when the
// parameter takes the other value than it starts with; on a map, a figure
// in `colour`.
uw::Animator& figure(uw::Scene& s, uw::GameObject& parent, const std::string& name, uw::Vec3 local,
                     const std::string& parameter, bool initially, const std::string& from,
                     const std::string& to, looks::Figure who, const std::string& colour) {
    uw::GameObject& o = object(s, &parent, name, local);
    looks::cutscene_figure(o, who, colour);
    auto& a = o.add_component<uw::Animator>();
    a.add_state(from).add_state(to).add_parameter(parameter, initially);
    a.add_transition(from, to, {{parameter, !initially}});
    return a;
}

uw::GameObject& full_screen_image(uw::Scene& s, uw::GameObject& parent, const std::string& name,
                                  const std::string& sprite, bool active) {
    uw::Image& i = image(s, &parent, name, sprite, active);
    place(i.game_object(), {}, kFullScreen);
    return i.game_object();
}

uw::GameObject& canvas_of(uw::Scene& s, uw::GameObject& parent, const std::string& name, bool active = true) {
    uw::GameObject& c = object(s, &parent, name, {}, {}, active);
    c.add_component<uw::Canvas>();
    return c;
}

}  // namespace

myDialogSystem& dialog_panel(uw::Scene& s, uw::GameObject& canvas, const Stage& stage,
                             const DialogOptions& o) {
    myDialogSystem& d = panel_with_next(s, canvas, o.name, stage);
    for (const auto& lines : o.stories) d.dialogStories.push_back(stories{lines});
    d.cuttScene = o.cut_scene;
    d.fadeout = o.fadeout;
    return d;
}

myDialogSystem& message_panel(uw::Scene& s, uw::GameObject& canvas, const Stage& stage,
                              const std::string& text, const std::string& name) {
    myDialogSystem& d = panel_with_next(s, canvas, name, stage);
    // Nothing types over it: the panel has no story of its own.
    d.DialogText->text = text;
    return d;
}

Cutscene cutscene_chain(uw::Scene& s, uw::GameObject* parent, const Stage& stage, const CutsceneOptions& o) {
    Cutscene c;
    uw::GameObject& root = placed(s, parent, "Cutscene", {o.at});
    c.director = &root.add_component<ManageCutsene>();
    ManageCutsene& m = *c.director;

    uw::GameObject& screen = canvas_of(s, root, "Screen");
    c.overlay = &full_screen_image(s, screen, "Fade", "black", false);
    m.fadeout = c.overlay;
    for (uw::ControlGroup* g : {stage.header_group, stage.controls_group, stage.minimap_group})
        if (g) m.canvases.emplace_back(g);
    for (const auto* list : {&stage.characters, &stage.play_controls, &o.to_enable})
        for (uw::GameObject* g : *list) m.ToEnable.emplace_back(g);
    uw::Camera* camera = o.player_camera;
    if (!camera && stage.player_camera) camera = stage.player_camera->get_component<uw::Camera>();
    require(camera, "the cutscene", "a gameplay camera");
    m.PlayerCam = camera;

    // A street fight: the friend runs in, the hero is hurt, the gangsters
    // stop and face him.
    uw::GameObject& fight = object(s, &root, "Fight", {}, {}, false);
    c.fight = &fight;
    auto& f = fight.add_component<FightingScene>();
    f.gangsters.emplace_back(&figure(s, fight, "Gangster1", {2, 0, 5}, "walk", true, "Walk", "Stand",
                                     looks::Figure::Gunman, "red"));
    f.gangsters.emplace_back(&figure(s, fight, "Gangster2", {-2, 0, 5}, "walk", true, "Walk", "Stand",
                                     looks::Figure::Gunman, "red"));
    f.player =
        figure(s, fight, "Hero", {0, 0, 0}, "hurt", false, "Idle", "Hurt", looks::Figure::Player, "yellow");
    f.companion =
        figure(s, fight, "Friend", {1, 0, -4}, "run", false, "Idle", "Run", looks::Figure::Friend, "green");
    uw::GameObject& closing_shot = canvas_of(s, fight, "Overlay", false);
    full_screen_image(s, closing_shot, "Black", "black", true);
    place(text(s, &closing_shot, "Caption", "Then the sirens came.").game_object(), {0, 0}, {800, 60});
    f.Canvas = closing_shot;
    m.FightScene = fight;

    // The police chase: the cars drive along the scene's own forward axis.
    uw::GameObject& police = object(s, &root, "Police", {0, 0, 20}, {}, false);
    c.police = &police;
    auto& p = police.add_component<PoliceScene>();
    for (auto [name, at] : {std::pair{"PoliceCar1", uw::Vec3{-1.5f, 0, -10}},
                            std::pair{"PoliceCar2", uw::Vec3{1.5f, 0, -16}}}) {
        uw::GameObject& car = object(s, &police, name, at);
        looks::police_car(car);
        p.policeCars.emplace_back(car);
    }
    auto& pan = object(s, &police, "PoliceCamera", {6, 4, 0}).add_component<uw::Animator>();
    pan.add_state("Pan");
    pan.set_enabled(false);
    p.camera = pan;
    p.fadeout = c.overlay;
    m.PoliceScene = police;

    uw::GameObject& arrest = object(s, &root, "Arrest", {0, 0, 40}, {}, false);
    c.arrest = &arrest;
    arrest.add_component<ArrestScene>().fadeout = c.overlay;
    figure(s, arrest, "Friend", {0, 0, 0}, "cuffed", false, "Stand", "Cuffed", looks::Figure::Friend,
           "magenta");
    figure(s, arrest, "Officer", {0, 0, -1}, "cuff", false, "Stand", "Cuff", looks::Figure::Officer,
           "magenta");
    m.ArrestScene = arrest;

    uw::GameObject& closing = object(s, &root, "Closing", {0, 0, 60}, {}, false);
    c.closing = &closing;
    uw::GameObject& closing_screen = canvas_of(s, closing, "Screen");
    DialogOptions story;
    story.name = kClosingDialog;
    story.stories = {o.closing_story};
    c.panel = &dialog_panel(s, closing_screen, stage, story);
    closing.add_component<LastScene>().Dialogs = c.panel->game_object();
    m.LastScene = closing;
    return c;
}

CutsceneCue& cutscene_cue(uw::Scene& s, uw::GameObject& mission_root, const Cutscene& chain, float delay) {
    auto& cue = object(s, &mission_root, "CutsceneCue").add_component<CutsceneCue>();
    cue.Director = chain.director;
    cue.Delay = delay;
    return cue;
}

}  // namespace kit
