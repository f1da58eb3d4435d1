#include "app/terminal/Session.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/terminal/MapLegend.h"
#include "app/terminal/PlayerKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/input/Input.h"
#include "platform/input/VirtualButton.h"
#include "platform/packages/car/CarController.h"
#include "platform/packages/motorbike/MotorbikeController.h"
#include "platform/packages/onfoot/Character.h"
#include "platform/services/AdService.h"
#include "platform/services/RecordingAdService.h"
#include "platform/ui/Button.h"

namespace terminal {

namespace {

// A key press counts as held this long, before the terminal's repeats
// start (most wait between a quarter and half a second)...
constexpr double kFirstHold = 0.5;
constexpr double kFirstFireHold = 0.2;
// ...and this long after each repeat.
constexpr double kRepeatHold = 0.15;
// A second digit within this time makes a two-digit number.
constexpr double kDigitWait = 0.6;
// Turning: frames queued at most, and the frames of a turn around (180
// degrees at the package's 12 a frame).
constexpr int kMaxQueuedTurn = 4;
constexpr int kTurnAroundFrames = 15;
constexpr float kZoomLevels[] = {0.5f, 1, 2, 4};

// A little above the highest step a walker takes in its stride.
constexpr float kStepOver = 0.35f;

constexpr Style kTitle{Colour::Default, Colour::Default, kBold};
constexpr Style kHint{Colour::Default, Colour::Default, kDim};
constexpr Style kNotice{Colour::Magenta, Colour::Default, kBold};
constexpr Style kLabel{Colour::Yellow, Colour::Default, kPlain};
constexpr Style kOn{Colour::Green, Colour::Default, kBold};
constexpr Style kAim{Colour::Red, Colour::Default, kBold};
constexpr Style kKeyed{Colour::Green, Colour::Default, kBold};

std::string number_text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? v : 0.0f);
    return buf;
}

StyledText plain(std::string_view s, Style st = {}) {
    StyledText t;
    t.append(s, st);
    return t;
}

// Segments laid one after another across rows, each kept whole.
void flow(Grid& grid, int x, int y, int width, int rows, const std::vector<StyledText>& segments) {
    int col = 0, row = 0;
    for (const StyledText& s : segments) {
        const int len = static_cast<int>(s.size());
        if (col > 0 && col + 3 + len > width) {
            if (++row >= rows) return;
            col = 0;
        }
        if (col > 0) col += 3;
        terminal::draw(grid, x + col, y + row, s, width - col);
        col += len;
    }
}

}  // namespace

std::vector<std::string> key_help() {
    return {
        "Menus    Tab or the arrows move the highlight, Enter clicks it,",
        "         a number clicks that button, a mouse click the one under it",
        "Mission  W/Up walk, A D/Left Right turn, S/Down turn around, Space",
        "         fire (aim by turning; a click on the map turns you there),",
        "         R reload, C the next weapon, E get in or out of a car or",
        "         motorbike, Z auto-aim, X auto head-shot, + - zoom, Enter",
        "         reads on in a dialog, Esc (the back key) pauses and resumes",
        "Driving  W throttle, S brake, A D steer, Space handbrake, E get out",
        "Always   h these keys, q quit (asks first; progress is saved as you go)",
    };
}

Session::Session(uw::Engine& engine) : engine_(engine), map_(mission_map_kinds()) {
    // A rewarded video plays a few seconds in terminal play, long enough to
    // see its countdown.
    if (auto* ads = dynamic_cast<uw::RecordingAdService*>(&engine_.service<uw::AdService>()))
        ads->set_rewarded(uw::RecordingAdService::Rewarded::Complete, kRewardedVideoSeconds);
}

void Session::notify(const std::string& text, double seconds) {
    notices_.push(text, engine_.real_time(), seconds);
}

// ---- time

void Session::advance(double real_seconds) {
    if (!(real_seconds > 0)) return;
    now_ += real_seconds;
    if (!digits_.empty() && now_ >= digits_until_) flush_digits();
    // The quit question, the keys screen and a screen too small to show the
    // game hold the whole program still, the way a phone holds a game that
    // is not in front.
    if (mode_ != Mode::Play || too_small_) {
        pacer_.hold();
        return;
    }
    pacer_.run(
        real_seconds, engine_.frame_time(), [this] { step_frame(); }, [this] { return !quit_; });
}

void Session::step_frame() {
    release_expired();
    steer();
    engine_.step();
    notices_.watch(engine_);
    if (notices_.quit_asked()) quit_ = true;
}

void Session::release_expired() {
    uw::Input& input = engine_.service<uw::Input>();
    if (forward_.on && now_ >= forward_.until) {
        forward_.on = false;
        input.set_axis(uw::Input::kVertical, 0);
    }
    for (auto& [name, h] : buttons_)
        if (h.on && now_ >= h.until) {
            h.on = false;
            input.release(name);
        }
}

void Session::hold_forward(float value) {
    Hold& h = forward_;
    if (h.on && forward_value_ == value) {
        h.repeating = true;
        h.until = now_ + kRepeatHold;
    } else {
        h = {true, now_ + kFirstHold, false};
    }
    forward_value_ = value;
    engine_.service<uw::Input>().set_axis(uw::Input::kVertical, value);
}

void Session::turn(int frames) {
    // A turn the other way starts from nothing; presses quicker than the
    // frames queue up a little, not without end.
    if ((frames > 0) != (turn_frames_ > 0)) turn_frames_ = 0;
    turn_frames_ = std::clamp(turn_frames_ + frames, -kMaxQueuedTurn, kMaxQueuedTurn);
}

void Session::turn_around() {
    if (std::abs(turn_frames_) < 2) turn_frames_ = kTurnAroundFrames;
}

void Session::steer() {
    uw::Input& input = engine_.service<uw::Input>();
    if (turn_frames_ != 0) {
        input.set_axis(uw::Input::kHorizontal, turn_frames_ > 0 ? 1.0f : -1.0f);
        turn_frames_ += turn_frames_ > 0 ? -1 : 1;
        turning_ = true;
    } else if (turning_) {
        input.set_axis(uw::Input::kHorizontal, 0);
        turning_ = false;
    }
}

void Session::hold_button(const std::string& name, double first) {
    // A held button of the input: the fire control, a car's pedals and
    // steering. Few names ever come (the controls the scene names).
    Hold& h = buttons_[name];
    if (h.on) {
        h.repeating = true;
        h.until = std::max(h.until, now_ + kRepeatHold);
        return;
    }
    h = {true, now_ + first, false};
    engine_.service<uw::Input>().press(name);
}

void Session::move_key(Move m) {
    const Driving drive = driving();
    if (drive.on) {
        switch (m) {
            case Move::Forward:
                hold_button(drive.throttle, kFirstHold);
                break;
            case Move::Back:
                hold_button(drive.brake, kFirstHold);
                break;
            case Move::Left:
                hold_button(drive.left, kFirstHold);
                break;
            case Move::Right:
                hold_button(drive.right, kFirstHold);
                break;
            case Move::Fire:
                if (!drive.handbrake.empty()) hold_button(drive.handbrake, kFirstHold);
                break;
        }
        return;
    }
    switch (m) {
        case Move::Forward:
            hold_forward(1);
            break;
        case Move::Back:
            turn_around();
            break;
        case Move::Left:
            turn(-1);
            break;
        case Move::Right:
            turn(1);
            break;
        case Move::Fire:
            hold_button(std::string(uw::Input::kFire), kFirstFireHold);
            break;
    }
}

Session::Driving Session::driving() const {
    Driving d;
    const uw::GameObject* o = hud_.followed.get();
    if (!o) return d;
    if (const auto* car = o->get_component<uw::CarController>(); car && car->player_control()) {
        d = {true,
             car->throttle_button,
             car->brake_button,
             car->left_button,
             car->right_button,
             car->handbrake_button};
    } else if (const auto* bike = o->get_component<uw::MotorbikeController>();
               bike && bike->is_active_and_enabled()) {
        d = {true, bike->throttle_button, bike->brake_button, bike->left_button, bike->right_button, {}};
    }
    return d;
}

void Session::turn_toward(uw::Vec3 point) {
    const uw::Character* c = hud_.character.get();
    const uw::GameObject* o = hud_.followed.get();
    if (!c || !o || o != &c->game_object() || driving().on) return;
    const uw::Vec3 from = o->transform().position(), facing = o->transform().forward();
    const float want = std::atan2(point.x - from.x, point.z - from.z);
    const float now = std::atan2(facing.x, facing.z);
    if (!std::isfinite(want) || !std::isfinite(now)) return;
    float delta = (want - now) * uw::kRadToDeg;
    while (delta > 180) delta -= 360;
    while (delta < -180) delta += 360;
    // Each frame of turning turns the character by its turn speed.
    const double per_frame = c->turn_speed * engine_.frame_time() * std::max(0.0f, engine_.time_scale());
    if (!(per_frame > 0)) return;
    const auto frames = static_cast<int>(std::lround(delta / per_frame));
    turn_frames_ = std::clamp(frames, -kTurnAroundFrames, kTurnAroundFrames);
}

void Session::press_back_key() {
    // Down and up at once: the input latches them in two frames.
    uw::Input& input = engine_.service<uw::Input>();
    input.key_down(uw::Input::kBackKey);
    input.key_up(uw::Input::kBackKey);
}

// ---- keys

void Session::key(KeyPress k) {
    if (k.key == Key::None) return;
    if (stale_) look();
    if (mode_ == Mode::AskQuit) {
        if (k.is(U'y') || k.is(U'Y')) quit_ = true;
        mode_ = Mode::Play;
        return;
    }
    if (mode_ == Mode::Help) {
        mode_ = Mode::Play;
        return;
    }
    if (k.key == Key::Char && k.ch >= U'0' && k.ch <= U'9') {
        digit(static_cast<int>(k.ch - U'0'));
        return;
    }
    if (!digits_.empty() && k.key != Key::Enter) flush_digits();
    const bool mission = hud_.in_mission;
    switch (k.key) {
        case Key::Enter:
            if (!digits_.empty())
                flush_digits();
            else
                enter_key();
            return;
        case Key::Tab:
            move_highlight(1);
            return;
        case Key::BackTab:
            move_highlight(-1);
            return;
        case Key::Escape:
            escape_key();
            return;
        case Key::Up:
            if (mission)
                move_key(Move::Forward);
            else
                move_highlight_vertically(-1);
            return;
        case Key::Down:
            if (mission)
                move_key(Move::Back);
            else
                move_highlight_vertically(1);
            return;
        case Key::Left:
            if (mission)
                move_key(Move::Left);
            else
                move_highlight(-1);
            return;
        case Key::Right:
            if (mission)
                move_key(Move::Right);
            else
                move_highlight(1);
            return;
        case Key::Char:
            break;
        default:
            return;
    }
    const char32_t c = k.ch >= U'A' && k.ch <= U'Z' ? k.ch - U'A' + U'a' : k.ch;
    switch (c) {
        case U'q':
            mode_ = Mode::AskQuit;
            return;
        case U'h':
        case U'?':
            mode_ = Mode::Help;
            return;
        default:
            break;
    }
    if (!mission) return;
    switch (c) {
        case U'w':
            move_key(Move::Forward);
            break;
        case U's':
            move_key(Move::Back);
            break;
        case U'a':
            move_key(Move::Left);
            break;
        case U'd':
            move_key(Move::Right);
            break;
        case U' ':
        case U'f':
            move_key(Move::Fire);
            break;
        case U'r':
            reload_key();
            break;
        case U'e':
            vehicle_key();
            break;
        case U'c':
            weapon_key();
            break;
        case U'z':
            aid_key("AutoAim", "the auto-aim button");
            break;
        case U'x':
            aid_key("AutoHeadshoot", "the auto head-shot button");
            break;
        case U'+':
        case U'=':
            zoom(-1);
            break;
        case U'-':
            zoom(1);
            break;
        default:
            break;
    }
}

void Session::digit(int d) {
    digits_ += static_cast<char>('0' + d);
    const int n = std::stoi(digits_);
    const int count = screen_.highest_number();
    // Wait for a second digit only when there could be one.
    if (digits_.size() >= 2 || n * 10 > count || n == 0) {
        flush_digits();
        return;
    }
    digits_until_ = now_ + kDigitWait;
}

void Session::flush_digits() {
    if (digits_.empty()) return;
    const int n = std::stoi(digits_);
    digits_.clear();
    click_number(n);
}

void Session::click_number(int n) {
    if (const ScreenItem* b = screen_.numbered(n);
        b && (hidden_door_ == 0 || handle_key(b->object.get()) != hidden_door_))
        click_item(b);
    else
        notify("there is no button " + std::to_string(n) + " on the screen");
}

void Session::click_item(const ScreenItem* item) {
    if (!item) return;
    uw::Button* b = item->button.get();
    const std::string name = strip_rich_text(item->text, item->rich);
    if (!b) {
        notify(name + " is gone");
        return;
    }
    highlight_ = number_of(item, screen_.buttons());
    highlight_key_ = handle_key(item->object.get());
    if (const std::string why = b->click(); !why.empty()) notify(name + " does not respond: " + why);
    stale_ = true;
}

OnShow Session::on_show() const {
    OnShow out;
    for (const ScreenItem* item : screen_.buttons()) out.push_back(item->button.get());
    return out;
}

const ScreenItem* Session::item_of(const uw::Button* b) const {
    if (b)
        for (const ScreenItem* item : screen_.buttons())
            if (item->button.get() == b) return item;
    return nullptr;
}

const ScreenItem* Session::button_for(std::string_view operation) const {
    return item_of(bound_to(on_show(), operation));
}

void Session::enter_key() {
    if (const ScreenItem* next = button_for("btnNext")) {
        click_item(next);
        return;
    }
    const auto& buttons = screen_.buttons();
    if (highlight_ >= 1 && highlight_ <= static_cast<int>(buttons.size()))
        click_item(buttons[static_cast<size_t>(highlight_ - 1)]);
}

void Session::escape_key() {
    press_back_key();
    if (!hud_.in_mission) return;
    // In a mission the back key pauses, and resumes what it paused.
    if (const ScreenItem* item = item_of(pause_button(on_show()))) click_item(item);
}

const ScreenItem* Session::vehicle_button() const {
    for (const ScreenItem* item : screen_.buttons()) {
        const uw::GameObject* o = item->object.get();
        if (!o || !item->interactable || (hidden_door_ != 0 && handle_key(o) == hidden_door_)) continue;
        if (feeds_a_vehicle(*o)) return item;
    }
    return nullptr;
}

bool Session::feeds(const ScreenItem& item, std::string_view virtual_button) {
    const uw::GameObject* o = item.object.get();
    return o && terminal::feeds(*o, virtual_button);
}

const ScreenItem* Session::feeding(std::string_view virtual_button) const {
    return item_of(terminal::feeding(on_show(), virtual_button));
}

void Session::touch_virtual(const ScreenItem& item) {
    // A touch on the button as a finger would (highlighted, as any click);
    // otherwise the virtual button straight.
    uw::Button* b = item.button.get();
    if (!b) return;
    if (touch_feeds(*b))
        click_item(&item);
    else
        terminal::touch_virtual(engine_, *b);
}

void Session::vehicle_key() {
    if (const ScreenItem* item = vehicle_button())
        touch_virtual(*item);
    else if (hidden_door_ != 0)
        notify("the car you touched has driven out of sight");
    else
        notify("nothing to get into or out of here");
}

void Session::weapon_key() {
    if (const ScreenItem* item = feeding(uw::Input::kNextWeapon))
        touch_virtual(*item);
    else
        notify("the weapon button is not on the screen");
}

void Session::aid_key(std::string_view operation, const char* name) {
    if (const ScreenItem* b = button_for(operation))
        click_item(b);
    else
        notify(std::string(name) + " is not on the screen");
}

void Session::reload_key() {
    if (const std::string why = reload(engine_, on_show(), hud_.character.get()); !why.empty()) notify(why);
    stale_ = true;
}

void Session::zoom(int step) {
    zoom_ = std::clamp(zoom_ + step, 0, static_cast<int>(std::size(kZoomLevels)) - 1);
}

void Session::move_highlight(int step) {
    if (placed_.empty()) return;
    std::vector<const PlacedButton*> order;
    for (const PlacedButton& p : placed_) order.push_back(&p);
    std::stable_sort(order.begin(), order.end(), [](const PlacedButton* a, const PlacedButton* b) {
        return a->y != b->y ? a->y < b->y : a->x < b->x;
    });
    int at = -1;
    for (size_t k = 0; k < order.size(); ++k)
        if (order[k]->number == highlight_) at = static_cast<int>(k);
    const int n = static_cast<int>(order.size());
    at = at < 0 ? (step > 0 ? 0 : n - 1) : ((at + step) % n + n) % n;
    highlight_ = order[static_cast<size_t>(at)]->number;
    highlight_key_ = handle_key(order[static_cast<size_t>(at)]->item->object.get());
}

void Session::move_highlight_vertically(int direction) {
    const PlacedButton* now = nullptr;
    for (const PlacedButton& p : placed_)
        if (p.number == highlight_) now = &p;
    if (!now) {
        move_highlight(direction);
        return;
    }
    const PlacedButton* best = nullptr;
    int best_dy = 0, best_dx = 0;
    for (const PlacedButton& p : placed_) {
        const int dy = (p.y - now->y) * direction;
        if (dy <= 0) continue;
        const int dx = std::abs((p.x + p.width / 2) - (now->x + now->width / 2));
        if (!best || dy < best_dy || (dy == best_dy && dx < best_dx)) {
            best = &p;
            best_dy = dy;
            best_dx = dx;
        }
    }
    if (!best) {
        move_highlight(direction);
        return;
    }
    highlight_ = best->number;
    highlight_key_ = handle_key(best->item->object.get());
}

void Session::click(int col, int row) {
    if (stale_) look();
    if (mode_ != Mode::Play) {
        mode_ = mode_ == Mode::Help ? Mode::Play : mode_;
        return;
    }
    for (const PlacedButton& p : placed_)
        if (row == p.y && col >= p.x && col < p.x + p.width) {
            click_item(p.item);
            return;
        }
    if (!map_shown_) return;
    const MapFrame& f = map_frame_;
    if (col < f.x || row < f.y || col >= f.x + f.width || row >= f.y + f.height) return;
    // On the map: the player turns to face the spot, and shoots there.
    Grid scratch;
    MapPainter painter(scratch, f, 0);
    turn_toward(painter.to_world(col - f.x, row - f.y));
}

// ---- the screen

void Session::look() {
    stale_ = false;
    const uw::Scene* scene = engine_.active_scene();
    labels_ = mission_labels(scene, &hud_);
    screen_.look(scene, labels_);
    hud_ = read_mission_hud(scene, &hud_);
    notices_.watch(engine_);
    if (notices_.quit_asked()) quit_ = true;
    // The highlight stays on its button while the button stays on show.
    highlight_ = 0;
    for (const ScreenItem* b : screen_.buttons())
        if (highlight_key_ != 0 && handle_key(b->object.get()) == highlight_key_) highlight_ = b->number;
}

void Session::draw(Grid& grid) {
    look();
    placed_.clear();
    map_shown_ = false;
    hidden_door_ = 0;
    grid.clear();
    too_small_ = grid.width() < kMinWidth || grid.height() < kMinHeight;
    if (too_small_) {
        draw_too_small(grid);
        return;
    }
    if (hud_.in_mission)
        draw_mission(grid);
    else
        draw_menu(grid);
    if (mode_ == Mode::Help) draw_help(grid);
    if (mode_ == Mode::AskQuit) draw_quit(grid);
}

void Session::draw_too_small(Grid& grid) {
    const std::string need = "underworld needs a terminal of at least " + std::to_string(kMinWidth) + " x " +
                             std::to_string(kMinHeight);
    const std::string have =
        "(this one is " + std::to_string(grid.width()) + " x " + std::to_string(grid.height()) +
        "); the game holds still until it grows. " +
        (mode_ == Mode::AskQuit ? "Quit underworld? y: quit, any other key: go on" : "q quits");
    const std::vector<StyledText> lines = wrap(plain(need + " " + have, kTitle), std::max(1, grid.width()));
    for (size_t k = 0; k < lines.size() && static_cast<int>(k) < grid.height(); ++k)
        terminal::draw(grid, 0, static_cast<int>(k), lines[k]);
}

std::vector<Session::FooterButton> Session::footer_buttons(const std::vector<const ScreenItem*>& bar_buttons,
                                                           int width) const {
    // The vehicle button first, marked with its key.
    const ScreenItem* vehicle = vehicle_button();
    std::vector<FooterButton> out;
    for (const ScreenItem* item : bar_buttons) {
        const int number = number_of(item, screen_.buttons());
        auto lines = item_lines(*item, number, number == highlight_, width);
        if (lines.empty()) continue;
        if (item == vehicle) {
            Style st = kKeyed;
            if (number == highlight_) st = st.with(kReverse);
            StyledText keyed = plain("[E] ", st);
            keyed.append(parse_rich_text(item->text, st, item->rich));
            out.insert(out.begin(), {item, number, keyed});
        } else {
            out.push_back({item, number, lines[0]});
        }
    }
    return out;
}

int Session::footer_rows(const std::vector<const ScreenItem*>& bar_buttons, int width) const {
    int col = 0, rows = 1;
    for (const FooterButton& b : footer_buttons(bar_buttons, width)) {
        const int len = static_cast<int>(b.line.size());
        if (col > 0 && col + 2 + len > width) {
            ++rows;
            col = 0;
        }
        col += (col > 0 ? 2 : 0) + len;
    }
    return std::min(rows, 2);
}

void Session::draw_footer(Grid& grid, int y, int width, const std::vector<const ScreenItem*>& bar_buttons,
                          int rows) {
    // The buttons of the HUD, in a row, or two when one cannot hold them.
    int col = 0, row = 0;
    for (const FooterButton& b : footer_buttons(bar_buttons, width)) {
        const int len = static_cast<int>(b.line.size());
        if (col > 0 && col + 2 + len > width) {
            if (++row >= rows) break;
            col = 0;
        }
        if (col > 0) col += 2;
        terminal::draw(grid, col, y + row, b.line);
        placed_.push_back({b.item, b.number, col, y + row, len});
        col += len;
    }
    y += rows - 1;
    // What the platform did, newest last, and the advert banner.
    std::string banner;
    if (notices_.banner_shown()) banner = "[advert banner]";
    if (notices_.big_banner_shown()) banner += banner.empty() ? "[big advert]" : " [big advert]";
    const int banner_width = static_cast<int>(utf8_decode(banner).size());
    // The newest notices that fit whole; a single one too long is cut.
    const int room = width - banner_width - 1;
    const std::vector<std::string> shown = notices_.on_show(engine_.real_time());
    std::u32string line;
    for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
        const std::u32string n = utf8_decode(*it);
        const std::u32string joined = line.empty() ? n : n + U"  ·  " + line;
        if (!line.empty() && static_cast<int>(joined.size()) > room) break;
        line = joined;
    }
    if (!line.empty() && room > 0) grid.text(0, y + 1, std::u32string_view(line), kNotice, room);
    if (!banner.empty()) grid.text(width - banner_width, y + 1, banner, kHint);
    const std::string_view mission_keys =
        "W walk  A/D turn  Space fire  R reload  C weapon  E in/out  Esc pause  h keys  q quit";
    std::string keys = hud_.in_mission
                           ? std::string(mission_keys)
                           : "Tab/arrows choose  Enter click  1-9 click  Esc back  h keys  q quit";
    // A narrow screen takes them one space apart, so that all still show.
    if (static_cast<int>(keys.size()) > width)
        for (size_t at = keys.find("  "); at != std::string::npos; at = keys.find("  ", at))
            keys.erase(at, 1);
    grid.text(0, y + 2, keys, kHint, width);
}

void Session::draw_menu(Grid& grid) {
    const int w = grid.width(), h = grid.height();
    const uw::Scene* scene = screen_.scene();
    grid.text(0, 0, scene ? scene->name() : std::string("(loading)"), kTitle);
    std::vector<const ScreenItem*> items;
    for (const ScreenItem& item : screen_.items()) items.push_back(&item);
    if (highlight_ == 0)
        for (const ScreenItem* b : screen_.buttons())
            if (b->interactable) {
                highlight_ = b->number;
                highlight_key_ = handle_key(b->object.get());
                break;
            }
    layout_.draw(grid, Region{1, 1, w - 2, h - 4}, screen_.canvas(), items, screen_.buttons(), highlight_);
    placed_ = layout_.buttons();
    draw_footer(grid, h - 3, w, {});
}

void Session::draw_status(Grid& grid, int width, int rows) {
    // The most needed first: what does not fit is left out at the end.
    constexpr int kBar = 10;
    const Style full{Colour::Green, Colour::Default, kBold};
    const auto labelled = [&](const std::string& label) -> const ScreenItem* {
        for (const ScreenItem& item : screen_.items())
            if (item.label == label && item.panel == hud_.hud_panel) return &item;
        return nullptr;
    };
    const auto text_of = [&](const ScreenItem& item) {
        StyledText t = plain(item.label, kLabel);
        t.append(U' ', {});
        if (item.kind == ItemKind::Bar) {
            t.append(bar(item.fill, kBar, full, {}));
            t.append(" " + number_text(item.value), {});
        } else {
            t.append(parse_rich_text(item.text, {}, item.rich));
        }
        return t;
    };
    const auto aid_on = [&](const std::string& label) {
        return (label == "Auto-aim" && hud_.auto_aim) || (label == "Auto head-shot" && hud_.auto_head_shot) ||
               (label == "Auto-reload" && hud_.auto_reload);
    };
    const auto number = [&](const MissionHud::Number& n) {
        StyledText t = plain(n.label, kLabel);
        t.append(U' ', {});
        t.append(parse_rich_text(n.text, {}, true));
        if (aid_on(n.label)) t.append(" on", kOn);
        return t;
    };
    std::vector<StyledText> segments;
    std::vector<const uw::GameObject*> used;
    segments.push_back(plain("Mission " + std::to_string(hud_.mission), kTitle));
    for (const MissionHud::Number& n : hud_.numbers)
        if (n.label == "Time") {
            segments.push_back(number(n));
            used.push_back(n.object.get());
        }
    segments.push_back(plain("Objectives " + std::to_string(hud_.objectives)));
    if (const ScreenItem* health = labelled("Health")) {
        segments.push_back(text_of(*health));
        used.push_back(health->object.get());
    } else if (hud_.has_health) {
        StyledText t = plain("Health", kLabel);
        t.append(U' ', {});
        t.append(bar(hud_.max_health > 0 ? hud_.health / hud_.max_health : 0, kBar, full, {}));
        t.append(" " + number_text(hud_.health), {});
        segments.push_back(t);
    }
    if (hud_.has_health && hud_.max_shield > 0) {
        StyledText t = plain("Shield", kLabel);
        t.append(U' ', {});
        t.append(bar(hud_.shield / hud_.max_shield, kBar, {Colour::Cyan, Colour::Default, kBold}, {}));
        t.append(" " + number_text(hud_.shield), {});
        segments.push_back(t);
    }
    if (hud_.at_wheel) {
        StyledText t = plain("Speed", kLabel);
        t.append(" " + hud_.speed + " km/h", {});
        if (!hud_.gear.empty()) {
            t.append("  ", {});
            t.append("Gear", kLabel);
            t.append(" " + hud_.gear, {});
        }
        segments.push_back(t);
        used.push_back(hud_.speed_text.get());
        used.push_back(hud_.gear_text.get());
    }
    if (!hud_.weapon.empty()) {
        StyledText t = plain(hud_.weapon, kLabel);
        t.append(hud_.unlimited_clip ? " " + std::to_string(hud_.spare)
                                     : " " + std::to_string(hud_.loaded) + "/" + std::to_string(hud_.clip) +
                                           " + " + std::to_string(hud_.spare),
                 {});
        if (hud_.reloading) t.append(" reloading", kOn);
        segments.push_back(t);
    }
    // The rest of the HUD's numbers (coins, the aid charges) in a fixed
    // order, then anything else the HUD labels.
    for (const MissionHud::Number& n : hud_.numbers)
        if (std::find(used.begin(), used.end(), n.object.get()) == used.end()) {
            segments.push_back(number(n));
            used.push_back(n.object.get());
        }
    for (const ScreenItem& item : screen_.items()) {
        if (item.label.empty() || item.panel != hud_.hud_panel) continue;
        if (std::find(used.begin(), used.end(), item.object.get()) != used.end()) continue;
        StyledText t = text_of(item);
        if (aid_on(item.label)) t.append(" on", kOn);
        segments.push_back(t);
    }
    if (!hud_.target.empty()) segments.push_back(plain("Target " + hud_.target, kAim));
    if (hud_.dead) segments.push_back(plain("DOWN", kAim));
    if (hud_.time_stopped) segments.push_back(plain("game time stopped", kHint));
    flow(grid, 0, 0, width, rows, segments);
}

// The car door shows for the traffic car the player touched last, wherever
// it has driven since: its button is on show while that car is on the
// map, marked there, and not once it is out of sight.
void Session::hide_door_out_of_sight(std::vector<const ScreenItem*>& hud_buttons) {
    hidden_door_ = 0;
    const uw::GameObject* car = hud_.takeover.get();
    if (!car) return;
    Grid scratch;
    int col = 0, row = 0;
    if (car->active_in_hierarchy() &&
        MapPainter(scratch, map_frame_, 0).to_cell(car->transform().position(), col, row))
        return;
    for (auto it = hud_buttons.begin(); it != hud_buttons.end(); ++it)
        if (const ScreenItem* item = *it; item->object && feeds(*item, "Enter")) {
            hidden_door_ = handle_key(item->object.get());
            hud_buttons.erase(it);
            return;
        }
}

namespace {

// The instruction and the hints on one line, three blanks apart, wrapped to
// the screen's width on at most two rows; what a third would hold ends in
// an ellipsis.
std::vector<StyledText> instruction_rows(const std::vector<StyledText>& lines, int width) {
    StyledText joined;
    for (const StyledText& line : lines) {
        if (!joined.empty()) joined.append("   ", {});
        joined.append(line);
    }
    if (joined.empty()) return {};
    std::vector<StyledText> rows = wrap(joined, std::max(1, width));
    constexpr size_t kRows = 2;
    if (rows.size() > kRows) {
        rows.resize(kRows);
        StyledText& last = rows.back();
        if (static_cast<int>(last.size()) >= width) last = last.slice(0, last.size() - 1);
        last.append(U'\u2026', {});
    }
    return rows;
}

}  // namespace

void Session::draw_mission(Grid& grid) {
    const int w = grid.width(), h = grid.height();

    // Which of the things on show belong to the HUD, and which lie over it.
    std::vector<const ScreenItem*> box, hud_buttons;
    std::vector<StyledText> lines;
    for (const ScreenItem& item : screen_.items()) {
        const bool hud = item.panel && item.panel == hud_.hud_panel;
        const bool strip =
            item.panel && (item.panel == hud_.instruction_panel || item.panel == hud_.hints_panel);
        if (hud || strip) {
            if (item.kind == ItemKind::Button)
                hud_buttons.push_back(&item);
            else if (item.kind == ItemKind::Text && item.label.empty())
                lines.push_back(parse_rich_text(item.text, {}, item.rich));
            continue;
        }
        box.push_back(&item);
    }

    // The map, under everything else.
    map_frame_ = MapFrame{};
    map_frame_.x = 0;
    // A narrow screen takes a third row for the HUD's numbers.
    const int status_rows = w < 110 ? 3 : 2;
    map_frame_.y = status_rows;
    map_frame_.width = w;
    map_frame_.height = h - status_rows - 4;
    map_frame_.metres_per_column = kZoomLevels[zoom_];
    if (const uw::GameObject* f = hud_.followed.get()) {
        map_frame_.centre = f->transform().position();
        map_frame_.slice = map_frame_.centre.y + 1;
        // Whatever a walker cannot step up onto stands in its way.
        map_frame_.wall_from = map_frame_.centre.y + kStepOver;
    }
    hide_door_out_of_sight(hud_buttons);
    // The HUD's buttons take a second row when one cannot hold them all,
    // and the instruction bar wraps onto a second row rather than lose its
    // end.
    const int button_rows = footer_rows(hud_buttons, w);
    const std::vector<StyledText> bar_rows = instruction_rows(lines, w);
    const int text_rows = std::max(1, static_cast<int>(bar_rows.size()));
    map_frame_.height = h - status_rows - 2 - text_rows - button_rows;
    cutscene_ = false;
    if (const uw::Scene* scene = screen_.scene()) {
        map_.gather(*scene);
        // A cutscene playing: the map looks where it plays.
        if (uw::Vec3 at{}; map_.focus(at)) {
            map_frame_.centre = at;
            map_frame_.slice = at.y + 1;
            map_frame_.wall_from = at.y + kStepOver;
            cutscene_ = true;
        }
        map_.paint(grid, map_frame_, engine_.time());
        map_shown_ = true;
        // The map's shapes are where things stand now: the crosshair's ray
        // is tested against them.
        find_target(hud_, [this](uw::Vec3 o, uw::Vec3 d, float reach, const uw::GameObject* ignore,
                                 uw::Vec3& point, const uw::GameObject*& hit) {
            return map_.shapes().raycast(o, d, reach, ignore, point, hit);
        });
        if (hud_.aiming) {
            MapPainter painter(grid, map_frame_, engine_.time());
            int c = 0, r = 0;
            if (painter.to_cell(hud_.aim_point, c, r) &&
                grid.at(map_frame_.x + c, map_frame_.y + r).ch == U' ')
                painter.mark(hud_.aim_point, U'+', kAim);
        }
    }
    if (cutscene_)
        grid.text(1, map_frame_.y, "(a cutscene)", kHint);
    else if (!hud_.followed)
        grid.text(1, map_frame_.y, "(the player is not on the map)", kHint);
    draw_status(grid, w, status_rows);

    // What lies over the HUD (a briefing, the pause panel, results, a
    // dialog): a box in the middle of the map.
    if (highlight_ == 0)
        for (const ScreenItem* item : box)
            if (item->kind == ItemKind::Button && item->interactable) {
                highlight_ = number_of(item, screen_.buttons());
                highlight_key_ = handle_key(item->object.get());
                break;
            }
    if (!box.empty()) {
        const int max_w = std::max(20, w - 8);
        const int inner_w = std::min(max_w, std::max(36, Layout::width_needed(box, max_w)));
        const int inner_h =
            std::min(map_frame_.height - 2, Layout::height_needed(screen_.canvas(), box, inner_w));
        const int bw = inner_w + 4, bh = inner_h + 2;
        // With the game going, the box keeps to the bottom of the map so the
        // player stays in view; with game time stopped it takes the middle.
        const int room = std::max(0, map_frame_.height - bh);
        const int by = map_frame_.y + (hud_.time_stopped ? room / 2 : room);
        const int bx = (w - bw) / 2;
        grid.fill(bx, by, bw, bh, U' ');
        grid.box(bx, by, bw, bh, {Colour::Cyan, Colour::Default, kBold});
        layout_.draw(grid, Region{bx + 2, by + 1, inner_w, inner_h}, screen_.canvas(), box, screen_.buttons(),
                     highlight_);
        placed_ = layout_.buttons();
    }

    // The instruction bar and the hints, then the HUD's buttons, notices
    // and keys.
    const int text_row = h - 2 - text_rows - button_rows;
    for (size_t k = 0; k < bar_rows.size(); ++k)
        terminal::draw(grid, 0, text_row + static_cast<int>(k), bar_rows[k], w);
    draw_footer(grid, h - 2 - button_rows, w, hud_buttons, button_rows);
}

void Session::draw_help(Grid& grid) {
    std::vector<std::string> lines = key_help();
    lines.emplace_back("");
    lines.emplace_back("Map");
    for (const std::string& l : map_legend()) lines.push_back("  " + l);
    lines.emplace_back("");
    lines.emplace_back("(the game holds still while this shows; any key goes back)");
    int width = 0;
    for (const std::string& l : lines) width = std::max(width, static_cast<int>(utf8_decode(l).size()));
    const int bw = std::min(grid.width(), width + 4),
              bh = std::min(grid.height(), static_cast<int>(lines.size()) + 2);
    const int bx = (grid.width() - bw) / 2, by = (grid.height() - bh) / 2;
    grid.fill(bx, by, bw, bh, U' ');
    grid.box(bx, by, bw, bh, {Colour::Yellow, Colour::Default, kBold});
    grid.text(bx + 2, by, " Keys ", kTitle);
    for (size_t k = 0; k < lines.size() && static_cast<int>(k) < bh - 2; ++k)
        grid.text(bx + 2, by + 1 + static_cast<int>(k), lines[k], {}, bw - 4);
}

void Session::draw_quit(Grid& grid) {
    const std::vector<std::string> lines = {"Quit underworld?", "Your progress is saved as you go.", "",
                                            "y: quit    any other key: go on playing"};
    const int bw = 46, bh = static_cast<int>(lines.size()) + 2;
    const int bx = (grid.width() - bw) / 2, by = (grid.height() - bh) / 2;
    grid.fill(bx, by, bw, bh, U' ');
    grid.box(bx, by, bw, bh, {Colour::Red, Colour::Default, kBold});
    for (size_t k = 0; k < lines.size(); ++k)
        grid.text(bx + 2, by + 1 + static_cast<int>(k), lines[k], k == 0 ? kTitle : Style{}, bw - 4);
}

}  // namespace terminal
