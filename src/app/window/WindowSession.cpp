#include "app/window/WindowSession.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <utility>

#include "app/terminal/PlayerKeys.h"
#include "app/terminal/UiScreen.h"
#include "app/window/Fonts.h"
#include "app/window/UiPainter.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/physics/Collider.h"
#include "platform/services/AdService.h"
#include "platform/services/RecordingAdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace window {

namespace {

// The target list is gathered again this often (pictures).
constexpr int kCollidersEvery = 30;

void collect_colliders(const uw::GameObject& o, std::vector<uw::Ref<uw::Collider>>& out) {
    for (uw::Collider* c : o.get_components<uw::Collider>()) out.emplace_back(c);
    for (const uw::GameObject* child : o.children()) collect_colliders(*child, out);
}

}  // namespace

std::vector<std::pair<std::string, std::string>> window_key_help() {
    return {
        {"Menus", "click or tap a button; Tab or the arrows choose one, Enter presses it; Esc goes back"},
        {"On foot", "W or Up walks, A D or Left Right turn, S or Down turns around"},
        {"", "the mouse with its right button held turns and aims; Space or the left button fires"},
        {"", "R reloads; E gets in or out of a car, on or off a motorbike; Q or the wheel: next weapon"},
        {"", "Z auto-aim, X auto head-shot; Enter reads on in a dialog; Esc pauses and resumes"},
        {"Driving", "W throttle, S brake and reverse, A D steer, Space handbrake, E gets out"},
        {"Gamepad", "left stick walks and turns (steers), right stick aims, right trigger fires (throttle)"},
        {"", "left trigger brakes; A Next or press, B back and pause, X reload, Y in or out"},
        {"", "LB auto-aim, RB next weapon, Back auto head-shot, the pad chooses a button"},
        {"Always", "H these keys, M sound on and off, F11 full screen"},
        {"", "close the window to quit (progress is saved as you go)"},
    };
}

WindowSession::WindowSession(uw::Engine& engine) : engine_(engine) {
    // A rewarded video plays a few seconds, long enough to see its countdown.
    if (auto* ads = dynamic_cast<uw::RecordingAdService*>(&engine_.service<uw::AdService>()))
        ads->set_rewarded(uw::RecordingAdService::Rewarded::Complete, terminal::kRewardedVideoSeconds);
}

WindowSession::~WindowSession() = default;

void WindowSession::notify(const std::string& text, double seconds) {
    notices_.push(text, engine_.real_time(), seconds);
}

WindowSession::Cues WindowSession::take_cues() {
    Cues c = std::move(cues_);
    cues_ = {};
    return c;
}

// ---- time

void WindowSession::set_hidden(bool hidden) {
    // A phone app sent to the background stops where it is: no frame runs
    // and nothing stays held, and the game's own pause is left as it was.
    if (hidden && !hidden_) release_all();
    hidden_ = hidden;
    pacer_.hold();
}

void WindowSession::advance(double real_seconds) {
    if (hidden_ || keys_shown_) return;
    pacer_.run(
        real_seconds, engine_.frame_time(), [this] { step_frame(); }, [this] { return !quit_; });
}

void WindowSession::step_frame() {
    const uw::Scene* scene = engine_.active_scene();
    hud_ = terminal::read_mission_hud(scene, &hud_);
    float turn = 0;
    if (const uw::Character* c = hud_.character.get())
        turn =
            static_cast<float>(c->turn_speed * engine_.frame_time() * std::max(0.0f, engine_.time_scale()));
    controls_.apply(engine_, drive(), static_cast<float>(engine_.frame_time()), turn);
    engine_.step();
    notices_.watch(engine_);
    if (notices_.quit_asked()) quit_ = true;
}

Drive WindowSession::drive() const {
    Drive d;
    const uw::GameObject* o = hud_.followed.get();
    if (!o) return d;
    if (const auto* car = o->get_component<uw::CarController>(); car && car->player_control()) {
        d.on = d.car = true;
        d.handbrake = car->handbrake_button;
    } else if (const auto* bike = o->get_component<uw::MotorbikeController>();
               bike && bike->is_active_and_enabled()) {
        d.on = true;
    }
    return d;
}

// ---- the player

void WindowSession::release_all() {
    controls_.release_all();
    pressed_ = {};
}

void WindowSession::key(Key k, bool down) {
    if (keys_shown_) {
        if (down) keys_shown_ = false;
        return;
    }
    // In the menus the arrows choose a button; in a mission they move.
    if (!hud_.in_mission && down) {
        switch (k) {
            case Key::Up:
                return action(Action::Up);
            case Key::Down:
                return action(Action::Down);
            case Key::Left:
                return action(Action::Left);
            case Key::Right:
                return action(Action::Right);
            default:
                break;
        }
    }
    controls_.key(k, down && hud_.in_mission);
}

std::vector<uw::Button*> WindowSession::on_show() const {
    // The buttons a touch could reach where they are drawn, in scene order.
    std::vector<uw::Button*> out;
    for (const UiNode& n : layout_.nodes()) {
        if (n.kind != NodeKind::Button || n.alpha < 0.05f) continue;
        if (layout_.button_at(n.box.cx(), n.box.cy()) != &n) continue;
        out.push_back(const_cast<uw::Button*>(n.button_part));
    }
    return out;
}

void WindowSession::click(uw::Button* b) {
    if (!b) return;
    // The path first: a click may take the button away.
    std::string path = b->game_object().path();
    if (const std::string why = b->click(); !why.empty()) return;
    cues_.clicked.push_back(std::move(path));
}

void WindowSession::touch(uw::Button& b) {
    std::string path = b.game_object().path();
    if (terminal::touch_virtual(engine_, b).empty()) cues_.clicked.push_back(std::move(path));
}

void WindowSession::action(Action a) {
    if (keys_shown_ || a == Action::Keys) {
        keys_shown_ = !keys_shown_ && a == Action::Keys;
        if (keys_shown_) release_all();
        return;
    }
    const std::vector<uw::Button*> buttons = on_show();
    const auto click_bound = [&](std::string_view op, const char* missing) {
        if (uw::Button* b = terminal::bound_to(buttons, op))
            click(b);
        else if (missing)
            notify(missing);
    };
    switch (a) {
        case Action::Reload:
            if (const std::string why = terminal::reload(engine_, buttons, hud_.character.get());
                !why.empty())
                notify(why);
            return;
        case Action::Vehicle:
            if (uw::Button* b = terminal::vehicle_button(buttons)) {
                std::string path = b->game_object().path();
                if (terminal::touch_virtual(engine_, *b).empty()) cues_.clicked.push_back(std::move(path));
            } else {
                notify("nothing to get into or out of here");
            }
            return;
        case Action::Weapon:
            // The HUD's weapon change, where the game has one.
            if (uw::Button* b = terminal::feeding(buttons, uw::Input::kNextWeapon)) {
                touch(*b);
            } else {
                notify("the weapon button is not on the screen");
            }
            return;
        case Action::AutoAim:
            return click_bound("AutoAim", "the auto-aim button is not on the screen");
        case Action::AutoHeadShot:
            return click_bound("AutoHeadshoot", "the auto head-shot button is not on the screen");
        case Action::Back: {
            // Down and up at once: the input latches them in two frames.
            uw::Input& input = engine_.service<uw::Input>();
            input.key_down(uw::Input::kBackKey);
            input.key_up(uw::Input::kBackKey);
            if (hud_.in_mission) click(terminal::pause_button(buttons));
            return;
        }
        case Action::Next:
            if (uw::Button* next = terminal::bound_to(buttons, "btnNext"))
                click(next);
            else if (const uw::GameObject* h = highlight_.get())
                click(h->get_component<uw::Button>());
            return;
        default:
            move_highlight(a);
            return;
    }
}

void WindowSession::move_highlight(Action a) {
    std::vector<const UiNode*> choices;
    for (uw::Button* b : on_show())
        if (b->can_click())
            if (const UiNode* n = layout_.node_of(&b->game_object())) choices.push_back(n);
    if (choices.empty()) return;
    const UiNode* now = layout_.node_of(highlight_.get());
    const UiNode* best = nullptr;
    if (a == Action::NextButton || a == Action::PreviousButton || !now) {
        // Reading order: top to bottom, left to right.
        std::stable_sort(choices.begin(), choices.end(), [](const UiNode* p, const UiNode* q) {
            if (std::fabs(p->box.cy() - q->box.cy()) > 4) return p->box.cy() < q->box.cy();
            return p->box.cx() < q->box.cx();
        });
        const auto at = std::find(choices.begin(), choices.end(), now);
        const bool back = a == Action::PreviousButton || a == Action::Up || a == Action::Left;
        if (at == choices.end())
            best = back ? choices.back() : choices.front();
        else if (back)
            best = at == choices.begin() ? choices.back() : *(at - 1);
        else
            best = at + 1 == choices.end() ? choices.front() : *(at + 1);
    } else {
        // The nearest button that way, nearer in line counting more.
        const float dx = a == Action::Left ? -1.0f : a == Action::Right ? 1.0f : 0.0f;
        const float dy = a == Action::Up ? -1.0f : a == Action::Down ? 1.0f : 0.0f;
        float best_score = 0;
        for (const UiNode* n : choices) {
            const float ox = n->box.cx() - now->box.cx(), oy = n->box.cy() - now->box.cy();
            const float along = ox * dx + oy * dy, across = std::fabs(ox * dy) + std::fabs(oy * dx);
            if (along <= 1) continue;
            const float score = along + across * 2;
            if (!best || score < best_score) {
                best = n;
                best_score = score;
            }
        }
        if (!best) return;
    }
    highlight_ = const_cast<uw::GameObject*>(best->object);
}

void WindowSession::pad_button(PadButton b, bool down) {
    if (!down) return;
    switch (b) {
        case PadButton::A:
            return action(Action::Next);
        case PadButton::B:
        case PadButton::Start:
            return action(Action::Back);
        case PadButton::X:
            return action(Action::Reload);
        case PadButton::Y:
            return action(Action::Vehicle);
        case PadButton::LeftShoulder:
            return action(Action::AutoAim);
        case PadButton::RightShoulder:
            return action(Action::Weapon);
        case PadButton::Back:
            return action(Action::AutoHeadShot);
        case PadButton::Up:
            return action(Action::Up);
        case PadButton::Down:
            return action(Action::Down);
        case PadButton::Left:
            return action(Action::Left);
        case PadButton::Right:
            return action(Action::Right);
    }
}

void WindowSession::pointer_move(float x, float y) {
    px_ = x;
    py_ = y;
    pointer_in_ = true;
}

void WindowSession::pointer_down(float x, float y) {
    pointer_move(x, y);
    if (keys_shown_) {
        keys_shown_ = false;
        return;
    }
    const UiNode* n = layout_.button_at(x, y);
    pressed_ = n ? const_cast<uw::GameObject*>(n->object) : nullptr;
    // In a mission, a press on the view itself is the trigger.
    if (!n && hud_.in_mission) controls_.mouse_fire(true);
}

void WindowSession::pointer_up(float x, float y) {
    pointer_move(x, y);
    controls_.mouse_fire(false);
    const uw::GameObject* pressed = pressed_.get();
    pressed_ = {};
    // A click is a press and a release on the same button, as a finger's tap.
    const UiNode* n = layout_.button_at(x, y);
    if (pressed && n && n->object == pressed) click(const_cast<uw::Button*>(n->button_part));
}

// ---- the picture

void WindowSession::look(float width, float height) {
    const uw::Scene* scene = engine_.active_scene();
    width_ = width;
    height_ = height;
    labels_ = terminal::mission_labels(scene);
    layout_.layout(scene, width, height);
    hud_ = terminal::read_mission_hud(scene, &hud_);
    notices_.watch(engine_);
    if (notices_.quit_asked()) quit_ = true;
    // A text that grew by a letter or two since the last picture: a line
    // being typed.
    std::unordered_map<uint64_t, std::string> now;
    for (const UiNode& n : layout_.nodes()) {
        if (n.kind != NodeKind::Text || !n.text) continue;
        const std::string& t = n.text->text;
        const uint64_t key = terminal::handle_key(n.object);
        if (auto it = texts_.find(key); it != texts_.end()) {
            const std::string& was = it->second;
            if (was.size() >= 3 && t.size() > was.size() && t.size() <= was.size() + 3 &&
                t.compare(0, was.size(), was) == 0)
                ++cues_.typed;
        }
        now.emplace(key, t);
    }
    texts_.swap(now);
    find_target();
}

void WindowSession::find_target() {
    const uw::Scene* scene = engine_.active_scene();
    if (!scene || !hud_.aiming) {
        hud_.target.clear();
        return;
    }
    if (scene != colliders_scene_ || ++colliders_age_ >= kCollidersEvery) {
        colliders_.clear();
        for (const uw::GameObject* root : scene->roots()) collect_colliders(*root, colliders_);
        colliders_scene_ = scene;
        colliders_age_ = 0;
    }
    shapes_.begin();
    for (const uw::Ref<uw::Collider>& c : colliders_)
        if (const uw::Collider* collider = c.get(); collider && collider->is_active_and_enabled())
            shapes_.shape_of(*collider);
    terminal::find_target(hud_, [this](uw::Vec3 o, uw::Vec3 d, float reach, const uw::GameObject* ignore,
                                       uw::Vec3& point, const uw::GameObject*& hit) {
        return shapes_.raycast(o, d, reach, ignore, point, hit);
    });
}

void WindowSession::draw(Painter& painter, Fonts& fonts, const Target& target) {
    const auto w = static_cast<float>(target.width), h = static_cast<float>(target.height);
    look(w, h);
    UiPainter ui(painter, fonts);
    UiState state;
    state.labels = &labels_;
    if (pointer_in_) state.hover = layout_.button_at(px_, py_);
    state.pressed = layout_.node_of(pressed_.get());
    state.highlight = layout_.node_of(highlight_.get());
    state.on_target = !hud_.target.empty();
    if (hud_.auto_aim) state.aids_on.emplace_back("Auto-aim");
    if (hud_.auto_head_shot) state.aids_on.emplace_back("Auto head-shot");
    if (hud_.auto_reload) state.aids_on.emplace_back("Auto-reload");
    painter.begin(target);
    // The HUD's own readouts with the HUD, under what opens over it.
    const UiNode* hud = hud_.in_mission ? layout_.node_of(hud_.hud_panel.get()) : nullptr;
    ui.paint(layout_, state, hud, [&] {
        if (hud) draw_hud(painter, ui, w, h);
    });
    draw_notices(painter, ui, w, h);
    if (keys_shown_) draw_keys(painter, ui, w, h);
    painter.end();
}

}  // namespace window
