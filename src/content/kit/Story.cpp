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
    // Between the buttons down the left side and those down the right, above
    // the advert banner's strip.
    uw::GameObject& p = panel(s, &parent, name, false, {840, 240});
    place(p, {0, -180}, {840, 240});
    // Solid, so it lies over the HUD beneath it.
    p.add_component<uw::Image>().sprite = "dialog";
    auto& d = p.add_component<myDialogSystem>();
    uw::Text& line = text(s, &p, "Text");
    place(line.game_object(), {0, 25}, {780, 130});
    d.DialogText = line;
    uw::Button& next = wired_button(s, &p, "Next", "Next", p, "myDialogSystem", "btnNext");
    place(next.game_object(), {300, -72}, {180, 64});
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

// A figure of a scripted scene held in one state from the start; on a map,
// a figure in `colour`.
uw::Animator& posed(uw::Scene& s, uw::GameObject& parent, const std::string& name, uw::Vec3 local,
                    const std::string& state, looks::Figure who, const std::string& colour) {
    uw::GameObject& o = object(s, &parent, name, local);
    looks::cutscene_figure(o, who, colour);
    auto& a = o.add_component<uw::Animator>();
    a.add_state(state);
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

// A scene's place in the world: the chain's, moved by the scene's own.
Place offset(const CutsceneOptions& o, const Place& scene) { return {o.at + scene.at, scene.heading}; }

// The scene's own camera at `from`, looking at `at` (both in the scene's
// space): the main camera while its scene plays.
uw::Camera& scene_camera(uw::Scene& s, uw::GameObject& scene, uw::Vec3 from, uw::Vec3 at,
                         const std::string& name = "Camera") {
    uw::GameObject& o = object(s, &scene, name, from, uw::Camera::kMainCameraTag);
    const auto& t = scene.transform();
    o.transform().look_at(t.position() + t.rotation() * at);
    return o.add_component<uw::Camera>();
}

// A street fight over a deal: the two gangsters walk up to the bag
// between them and the hero and stop with their rifles on him; he is hurt,
// and his friend runs for it, away down the street.
uw::GameObject& fight_scene(uw::Scene& s, uw::GameObject& root, const CutsceneOptions& o) {
    uw::GameObject& fight = placed(s, &root, "Fight", offset(o, o.fight), {}, false);
    auto& f = fight.add_component<FightingScene>();
    for (auto [name, at] :
         {std::pair{"Gangster1", uw::Vec3{2, 0, 7}}, std::pair{"Gangster2", uw::Vec3{-2, 0, 7}}}) {
        uw::Animator& g =
            figure(s, fight, name, at, "walk", true, "Walk", "ShootStand", looks::Figure::Gunman, "red");
        g.game_object().transform().set_local_rotation(uw::Quat::from_euler(0, 180, 0));
        g.add_motion("Walk", {0, 0, 1.2f});
        f.gangsters.emplace_back(&g);
    }
    f.player =
        figure(s, fight, "Hero", {0, 0, 0}, "hurt", false, "Idle", "Hurt", looks::Figure::Hero, "yellow");
    uw::Animator& friend_figure = figure(s, fight, "Friend", {-1.5f, 0, 1}, "run", false, "Idle", "Run",
                                         looks::Figure::Friend, "green");
    friend_figure.game_object().transform().set_local_rotation(uw::Quat::from_euler(0, 195, 0));
    friend_figure.add_motion("Run", {0, 0, 2.8f});
    f.companion = friend_figure;
    looks::bag(object(s, &fight, "Bag", {0.3f, 0, 2.5f}));
    // From the pavement beside them, the gangsters to the left.
    scene_camera(s, fight, {6, 1.9f, 2.5f}, {0, 1.1f, 2.5f});
    uw::GameObject& closing_shot = canvas_of(s, fight, "Overlay", false);
    full_screen_image(s, closing_shot, "Black", "black", true);
    place(text(s, &closing_shot, "Caption", "Then the sirens came.").game_object(), {0, 0}, {800, 60});
    f.Canvas = closing_shot;
    return fight;
}

// The police chase: two cars, lights on, drive along the scene's forward
// past its camera, which pans after them once its animation starts.
uw::GameObject& police_scene(uw::Scene& s, uw::GameObject& root, const CutsceneOptions& o,
                             uw::GameObject& fade) {
    uw::GameObject& police = placed(s, &root, "Police", offset(o, o.police), {}, false);
    auto& p = police.add_component<PoliceScene>();
    for (auto [name, at] : {std::pair{"PoliceCar1", uw::Vec3{-1.5f, 0, -10}},
                            std::pair{"PoliceCar2", uw::Vec3{1.5f, 0, -16}}}) {
        uw::GameObject& car = object(s, &police, name, at);
        looks::police_car(car);
        p.policeCars.emplace_back(car);
    }
    // At the kerb ahead of them, looking back down the road they come along.
    auto& pan = scene_camera(s, police, {-5, 1.5f, 20}, {0, 0.4f, 0}, "PoliceCamera")
                    .game_object()
                    .add_component<uw::Animator>();
    pan.add_state("Pan").add_motion("Pan", {}, -14);
    pan.set_enabled(false);
    p.camera = pan;
    p.fadeout = fade;
    return police;
}

// The arrest: the hero, cuffed, an officer behind him, their police car
// beside them with its lights on.
uw::GameObject& arrest_scene(uw::Scene& s, uw::GameObject& root, const CutsceneOptions& o,
                             uw::GameObject& fade) {
    uw::GameObject& arrest = placed(s, &root, "Arrest", offset(o, o.arrest), {}, false);
    arrest.add_component<ArrestScene>().fadeout = fade;
    posed(s, arrest, "Hero", {0, 0, 0}, "Cuffed", looks::Figure::Hero, "magenta");
    posed(s, arrest, "Officer", {0, 0, -0.8f}, "Cuff", looks::Figure::Officer, "magenta");
    uw::GameObject& car = object(s, &arrest, "PoliceCar", {-2.6f, 0, 0.5f});
    car.transform().set_local_rotation(uw::Quat::from_euler(0, -12, 0));
    looks::police_car(car);
    scene_camera(s, arrest, {2.8f, 1.7f, 4.2f}, {-0.3f, 1.1f, 0});
    return arrest;
}

}  // namespace

myDialogSystem& dialog_panel(uw::Scene& s, uw::GameObject& canvas, const Stage& stage,
                             const DialogOptions& o) {
    myDialogSystem& d = panel_with_next(s, canvas, o.name, stage);
    // A story's number is its position in this list, counted from 0. A panel that serves stories 1
    // and 2 therefore needs an entry in place 0 as well, even an empty one.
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
    // Off while the chain plays, so that each scene's own camera is the
    // main one; on again with the rest of the gameplay when it ends.
    if (camera) m.ToEnable.emplace_back(&camera->game_object());

    c.fight = &fight_scene(s, root, o);
    m.FightScene = c.fight;
    c.police = &police_scene(s, root, o, *c.overlay);
    m.PoliceScene = c.police;
    c.arrest = &arrest_scene(s, root, o, *c.overlay);
    m.ArrestScene = c.arrest;

    uw::GameObject& closing = placed(s, &root, "Closing", offset(o, o.closing), {}, false);
    c.closing = &closing;
    // Looking ahead along the street, where the mission begins.
    scene_camera(s, closing, {0, 1.7f, 0}, {0, 1.3f, 20});
    uw::GameObject& closing_screen = canvas_of(s, closing, "Screen");
    DialogOptions story;
    story.name = kClosingDialog;
    story.stories = {o.closing_story};
    c.panel = &dialog_panel(s, closing_screen, stage, story);
    closing.add_component<LastScene>().Dialogs = c.panel->game_object();
    m.LastScene = closing;
    return c;
}

// Only the director is taken from `chain`, so the struct itself need not outlive the call. The
// director must already be set, which cutscene_chain() does.
CutsceneCue& cutscene_cue(uw::Scene& s, uw::GameObject& mission_root, const Cutscene& chain, float delay) {
    auto& cue = object(s, &mission_root, "CutsceneCue").add_component<CutsceneCue>();
    cue.Director = chain.director;
    cue.Delay = delay;
    return cue;
}

}  // namespace kit
