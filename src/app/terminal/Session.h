#pragma once
// A game being played in real time: the keys and clicks of the player
// become the engine's input (movement axes, fire, virtual buttons, the back
// key) and touches on the buttons on show; the engine runs at its frame
// rate of real time; the screen is drawn on request into a grid.
//
// The session knows no terminal: the program feeds it keys, clicks and the
// time that passed, and copies the grid it draws to the screen.
//
// Terminals report a key going down (and repeating while held) but never
// going up, so the walk and fire keys count as held for a moment after
// each press: long enough to bridge the pause before the terminal's key
// repeat starts, short once the repeats flow, so letting go stops the
// player within a sixth of a second.
//
// The character walks where its camera looks and turns toward where it
// walks, and its camera follows its heading; held sideways, it spins. So
// the turn keys steer instead: each press turns the player for one frame
// (12 degrees at the package's turn speed), a held key about a turn a
// second, and the back key turns it around. Shots go where the camera
// looks (the HUD's crosshair rests in the middle unless an aid moves it),
// so a player aims by turning; a click on the map turns the player toward
// the spot. At the wheel the same keys are the vehicle's pedals and
// steering, held like the walk key.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/terminal/FramePacer.h"
#include "app/terminal/Grid.h"
#include "app/terminal/Keys.h"
#include "app/terminal/Layout.h"
#include "app/terminal/MapView.h"
#include "app/terminal/MissionHud.h"
#include "app/terminal/Notices.h"
#include "app/terminal/UiScreen.h"

namespace uw {
class Button;
class Engine;
}  // namespace uw

namespace terminal {

// The smallest screen terminal play draws on.
inline constexpr int kMinWidth = 80;
inline constexpr int kMinHeight = 24;

// The keys, for the keys screen (and the README).
std::vector<std::string> key_help();

class Session {
public:
    explicit Session(uw::Engine& engine);

    // ---- from the player
    void key(KeyPress k);
    // A click (a touch) at a cell of the grid last drawn.
    void click(int col, int row);

    // ---- time: runs the engine's frames for the real time that passed
    // (at most a tenth of a second of them at once, so a stalled terminal
    // slows the game rather than rushing it).
    void advance(double real_seconds);

    // ---- the screen
    void draw(Grid& grid);

    // A notice from the program itself.
    void notify(const std::string& text, double seconds = kNoticeSeconds);

    bool wants_quit() const { return quit_; }
    bool asking_to_quit() const { return mode_ == Mode::AskQuit; }
    bool showing_help() const { return mode_ == Mode::Help; }
    // The last screen drawn was too small to show the game: it holds still.
    bool too_small() const { return too_small_; }
    // The real seconds the session has run.
    double now() const { return now_; }

    // ---- what the last screen showed (tests read these too)
    const UiScreen& screen() const { return screen_; }
    const MissionHud& hud() const { return hud_; }
    int highlight() const { return highlight_; }
    MapView& map() { return map_; }

private:
    enum class Mode { Play, AskQuit, Help };

    // A control the terminal cannot see let go of: held until `until`.
    struct Hold {
        bool on = false;
        double until = 0;
        bool repeating = false;
    };

    void look();
    void step_frame();
    void release_expired();
    void hold_forward(float value);
    void turn(int frames);
    void turn_around();
    void steer();
    enum class Move { Forward, Back, Left, Right, Fire };
    // The names of the controls of the vehicle the player drives, if any.
    struct Driving {
        bool on = false;
        std::string throttle, brake, left, right, handbrake;
    };
    void move_key(Move m);
    Driving driving() const;
    void hold_button(const std::string& name, double first);
    void turn_toward(uw::Vec3 point);
    void press_back_key();
    void click_number(int n);
    void click_item(const ScreenItem* item);
    // A button on show bound to `operation`, if any.
    const ScreenItem* button_for(std::string_view operation) const;
    // The buttons on show, and the item of one of them.
    std::vector<uw::Button*> on_show() const;
    const ScreenItem* item_of(const uw::Button* b) const;
    // The vehicle button on show that the vehicle key reaches, if any.
    const ScreenItem* vehicle_button() const;
    // The button on show that feeds that virtual button, if any.
    static bool feeds(const ScreenItem& item, std::string_view virtual_button);
    const ScreenItem* feeding(std::string_view virtual_button) const;
    void hide_door_out_of_sight(std::vector<const ScreenItem*>& hud_buttons);
    void touch_virtual(const ScreenItem& item);
    void vehicle_key();
    void weapon_key();
    void aid_key(std::string_view operation, const char* name);
    void reload_key();
    void enter_key();
    void escape_key();
    void move_highlight(int step);
    void move_highlight_vertically(int direction);
    void digit(int d);
    void flush_digits();
    void zoom(int step);

    void draw_menu(Grid& grid);
    void draw_mission(Grid& grid);
    void draw_status(Grid& grid, int width, int rows);
    struct FooterButton {
        const ScreenItem* item;
        int number;
        StyledText line;
    };
    std::vector<FooterButton> footer_buttons(const std::vector<const ScreenItem*>& bar_buttons,
                                             int width) const;
    int footer_rows(const std::vector<const ScreenItem*>& bar_buttons, int width) const;
    void draw_footer(Grid& grid, int y, int width, const std::vector<const ScreenItem*>& bar_buttons,
                     int rows = 1);
    void draw_help(Grid& grid);
    void draw_quit(Grid& grid);
    void draw_too_small(Grid& grid);

    uw::Engine& engine_;
    UiScreen screen_;
    Labels labels_;
    MissionHud hud_;
    Notices notices_;
    MapView map_;
    Layout layout_;
    std::vector<PlacedButton> placed_;
    MapFrame map_frame_;
    bool map_shown_ = false;
    // The car door button, by its handle's key, while the traffic car it
    // shows for is out of sight; 0: none hidden.
    uint64_t hidden_door_ = 0;
    bool cutscene_ = false;  // the map follows a cutscene

    // A click changed what is on show since the last look: the next key
    // looks again before it acts, so keys typed quicker than the screen
    // is drawn act on what they will find.
    bool stale_ = false;
    Mode mode_ = Mode::Play;
    bool too_small_ = false;
    bool quit_ = false;
    double now_ = 0;
    FramePacer pacer_;
    int highlight_ = 0;
    uint64_t highlight_key_ = 0;
    int zoom_ = 1;
    Hold forward_;
    std::map<std::string, Hold> buttons_;
    float forward_value_ = 0;
    // Frames of turning still to come: positive to the right.
    int turn_frames_ = 0;
    bool turning_ = false;
    std::string digits_;
    double digits_until_ = 0;
};

}  // namespace terminal
