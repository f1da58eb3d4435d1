// `underworld play`: the game in a terminal. On a terminal it runs in real
// time, full screen; from a pipe or a script it goes line by line: each
// screen lists what the player sees (the texts on show) and what they can
// touch (the buttons within reach, numbered), and the player answers with a
// number or a command.
#include "app/terminal/TerminalPlay.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "app/terminal/MissionHud.h"
#include "app/terminal/Notices.h"
#include "app/terminal/PlayClock.h"
#include "app/terminal/RichText.h"
#include "app/terminal/Session.h"
#include "app/terminal/Terminal.h"
#include "app/terminal/UiScreen.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"
#include "platform/ui/Button.h"
#include "profile/GameCurrency.h"

namespace {

// The longest `w` line mode runs at once: an hour of the game, which every
// mission fits in many times over and which still ends in seconds.
constexpr double kMaxWait = 3600;
// The longest command line read; a longer one is refused whole.
constexpr size_t kMaxLine = 4096;
// The screen is drawn this often in real-time play.
constexpr double kDrawPeriod = 1.0 / 30.0;
// Input is looked at at least this often, in milliseconds.
constexpr int kPollMs = 5;
// The largest screen drawn: a terminal claiming more is drawn this much of.
constexpr int kMaxColumns = 1000;
constexpr int kMaxRows = 400;

int clamp_size(int n, int most) { return n < 1 ? 1 : n > most ? most : n; }

constexpr const char* kVirtualButtons[] = {"Enter",      "BEnter",         "Exit",  "BExit",
                                           "NextWeapon", "PreviousWeapon", "Reload"};

constexpr const char* kHelp =
    "  N            click button N\n"
    "  w [S]        let S seconds pass (default 1, at most 3600)\n"
    "  tap NAME     tap a virtual button (Enter, BEnter, Exit, BExit, NextWeapon,\n"
    "               PreviousWeapon, Reload)\n"
    "  back         press the back key\n"
    "  log          show the last diagnostic lines\n"
    "  look         show the screen again\n"
    "  q            quit (progress is saved as you go)\n";

// ---- line mode

struct LineScreen {
    terminal::UiScreen screen;
    terminal::Notices notices;
};

std::string number_text(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? v : 0.0f);
    return buf;
}

void print_lines(const std::string& text, const char* indent) {
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) std::printf("%s%s\n", indent, line.c_str());
}

// What the HUD shows besides its own texts and bars.
void print_mission_status(const terminal::MissionHud& hud, bool health_bar_shown) {
    std::string s =
        "   Mission " + std::to_string(hud.mission) + "   Objectives " + std::to_string(hud.objectives);
    if (hud.has_health) {
        if (!health_bar_shown)
            s += "   Health " + number_text(hud.health) + "/" + number_text(hud.max_health);
        if (hud.max_shield > 0)
            s += "   Shield " + number_text(hud.shield) + "/" + number_text(hud.max_shield);
    }
    if (!hud.weapon.empty()) {
        s += "   " + hud.weapon + " ";
        s += hud.unlimited_clip ? std::to_string(hud.spare)
                                : std::to_string(hud.loaded) + "/" + std::to_string(hud.clip) + " + " +
                                      std::to_string(hud.spare);
        if (hud.reloading) s += " (reloading)";
    }
    if (hud.at_wheel) s += "   Speed " + hud.speed + " km/h" + (hud.gear.empty() ? "" : "  Gear " + hud.gear);
    if (hud.auto_aim) s += "   auto-aim on";
    if (hud.auto_head_shot) s += "   auto head-shot on";
    std::printf("%s\n", s.c_str());
}

void draw_lines(uw::Engine& e, LineScreen& ls) {
    uw::Scene* scene = e.active_scene();
    const terminal::Labels labels = terminal::mission_labels(scene);
    ls.screen.look(scene, labels);
    if (!scene) {
        std::puts("(loading)");
        return;
    }
    std::printf("\n== %s (scene %d)   time %.1f s%s   coins %d\n", scene->name().c_str(),
                scene->build_index(), e.time(), e.time_scale() == 0 ? " (paused)" : "",
                GameCurrency::Instance().Currency());
    const terminal::MissionHud hud = terminal::read_mission_hud(scene);
    if (hud.in_mission) {
        bool health_bar = false;
        for (const terminal::ScreenItem& item : ls.screen.items())
            health_bar = health_bar || (item.kind == terminal::ItemKind::Bar && item.label == "Health");
        print_mission_status(hud, health_bar);
    }
    for (const terminal::ScreenItem& item : ls.screen.items()) {
        // The dashboard's texts are in the status line already.
        if (item.object && (item.object == hud.speed_text || item.object == hud.gear_text)) continue;
        const std::string label = item.label.empty() ? std::string() : item.label + " ";
        if (item.kind == terminal::ItemKind::Text) {
            print_lines(label + terminal::strip_rich_text(item.text, item.rich), "   ");
        } else if (item.kind == terminal::ItemKind::Bar) {
            const std::string bar = terminal::bar(item.fill, 12, {}, {}).plain();
            const std::string amount =
                item.label.empty() ? number_text(item.fill * 100) + "%" : number_text(item.value);
            std::printf("   %s%s %s\n", label.c_str(), bar.c_str(), amount.c_str());
        }
    }
    for (const terminal::ScreenItem* b : ls.screen.buttons())
        std::printf("  [%d] %s%s\n", b->number, terminal::strip_rich_text(b->text, b->rich).c_str(),
                    b->interactable ? "" : " (not available)");
}

void print_log(uw::Engine& e, uint64_t& printed, bool echo) {
    const uw::LogLines fresh = e.log().since(printed);
    printed = e.log().written();
    if (echo && fresh.missed() > 0)
        std::fprintf(stdout, "   . (%llu lines no longer kept)\n",
                     static_cast<unsigned long long>(fresh.missed()));
    for (const uw::LogLine& l : fresh)
        if (echo || l.level == uw::LogLevel::Error)
            std::fprintf(stdout, "   . %s\n", uw::Log::format(l).c_str());
}

// Runs the engine for that much real time, printing the log as it goes: a
// long wait writes more lines than the log keeps, and none of them, the
// game's errors least of all, may go unshown.
void run_printing(uw::Engine& e, double seconds, uint64_t& printed, bool echo) {
    const double end = e.real_time() + seconds - uw::kTimeEpsilon;
    while (e.real_time() < end) {
        e.step();
        print_log(e, printed, echo);
    }
}

void print_notices(uw::Engine& e, LineScreen& ls) {
    ls.notices.watch(e);
    for (const std::string& n : ls.notices.take_new()) std::printf("   ! %s\n", n.c_str());
}

// Reads one line of at most kMaxLine bytes; a longer one is read to its
// end and thrown away. False at the end of the input.
bool read_line(std::string& line, bool& too_long) {
    line.clear();
    too_long = false;
    int c = 0;
    bool any = false;
    while ((c = std::fgetc(stdin)) != EOF) {
        any = true;
        if (c == '\n') return true;
        if (line.size() >= kMaxLine)
            too_long = true;
        else
            line += static_cast<char>(c);
    }
    return any;
}

// The seconds of `w S`, or why not.
std::string wait_seconds(std::istringstream& in, double& seconds) {
    std::string word;
    if (!(in >> word)) {
        seconds = 1;
        return {};
    }
    char* end = nullptr;
    seconds = std::strtod(word.c_str(), &end);
    if (end == word.c_str() || *end != 0 || !std::isfinite(seconds))
        return "w needs a number of seconds, got '" + word + "'";
    if (seconds <= 0) return "w needs a number of seconds above 0, got '" + word + "'";
    if (seconds > kMaxWait) return "w " + word + " is too long: at most 3600 s (an hour) at once";
    return {};
}

int play_lines(uw::Engine& engine, const std::string& dir, const PlayOptions& options,
               const std::vector<std::string>& notices) {
    const bool interactive = ::isatty(0) != 0;
    LineScreen ls;
    uint64_t printed = 0;  // the number of the next log line to print
    std::printf("underworld: saves in %s. Type a number to click, h for help.\n", dir.c_str());
    for (const std::string& n : notices) std::printf("!! %s\n", n.c_str());
    run_printing(engine, 0.5, printed, options.verbose);
    print_notices(engine, ls);
    draw_lines(engine, ls);
    std::string line;
    bool too_long = false;
    for (;;) {
        if (interactive) {
            std::fputs("> ", stdout);
            std::fflush(stdout);
        }
        if (!read_line(line, too_long)) break;
        if (too_long) {
            std::printf("   that line is too long (at most %zu characters)\n", kMaxLine);
            continue;
        }
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (!interactive) std::printf("> %s\n", line.c_str());
        if (cmd.empty() || cmd == "look") {
            draw_lines(engine, ls);
            continue;
        }
        if (cmd == "q" || cmd == "quit") break;
        if (cmd == "h" || cmd == "help" || cmd == "?") {
            std::fputs(kHelp, stdout);
            continue;
        }
        if (cmd == "log") {
            const uw::Log& log = engine.log();
            for (const uw::LogLine& l : log.since(log.written() > 20 ? log.written() - 20 : 0))
                std::printf("   . %s\n", uw::Log::format(l).c_str());
            continue;
        }
        double settle = 0.5;
        if (cmd == "w" || cmd == "wait") {
            if (const std::string why = wait_seconds(in, settle); !why.empty()) {
                std::printf("   %s\n", why.c_str());
                continue;
            }
        } else if (cmd == "tap") {
            std::string name;
            in >> name;
            bool known = false;
            for (const char* v : kVirtualButtons) known = known || name == v;
            if (!known) {
                std::printf(
                    "   tap needs a virtual button: Enter, BEnter, Exit, BExit, NextWeapon, "
                    "PreviousWeapon or Reload%s\n",
                    name.empty() ? "" : (", not '" + name + "'").c_str());
                continue;
            }
            engine.service<uw::Input>().press(name);
            engine.service<uw::Input>().release(name);
        } else if (cmd == "back") {
            engine.service<uw::Input>().key_down(uw::Input::kBackKey);
            engine.service<uw::Input>().key_up(uw::Input::kBackKey);
        } else {
            char* end = nullptr;
            const long n = std::strtol(cmd.c_str(), &end, 10);
            const terminal::ScreenItem* chosen = *end == 0 && n >= 1 && n <= ls.screen.highest_number()
                                                     ? ls.screen.numbered(static_cast<int>(n))
                                                     : nullptr;
            if (!chosen) {
                std::printf("   no such choice: %s (h for help)\n", cmd.c_str());
                continue;
            }
            const terminal::ScreenItem& item = *chosen;
            uw::Button* b = item.button.get();
            if (!b) {
                std::puts("   that button is gone");
            } else if (auto why = b->click(); !why.empty()) {
                std::printf("   %s does not respond: %s\n",
                            terminal::strip_rich_text(item.text, item.rich).c_str(), why.c_str());
            }
        }
        run_printing(engine, settle, printed, options.verbose);
        print_notices(engine, ls);
        if (engine.service<uw::Application>().quit_requested()) {
            std::puts("   the game asked to quit");
            break;
        }
        draw_lines(engine, ls);
    }
    return 0;
}

// ---- real time

int play_real_time(uw::Engine& engine, Terminal& terminal, const PlayOptions& options,
                   const std::vector<std::string>& notices, terminal::PlayClock& clock) {
    terminal::Session session(engine);
    for (const std::string& n : notices) session.notify(n, 10);
    terminal::Grid grid(clamp_size(terminal.width(), kMaxColumns), clamp_size(terminal.height(), kMaxRows));
    uint64_t log_seen = engine.log().written();  // the number of the next log line to show
    double last = clock.now();
    double next_draw = last;
    while (!session.wants_quit()) {
        bool stop = false;
        for (const TerminalEvent& e : clock.wait(terminal)) {
            switch (e.kind) {
                case TerminalEvent::Kind::Key:
                    session.key(e.key);
                    break;
                case TerminalEvent::Kind::Click:
                    session.click(e.x, e.y);
                    break;
                case TerminalEvent::Kind::Resize:
                    next_draw = clock.now();
                    break;
                case TerminalEvent::Kind::Stop:
                    stop = true;
                    break;
            }
        }
        if (stop || clock.over()) break;
        const double now = clock.now();
        session.advance(now - last);
        last = now;
        // The game's errors, and with --verbose every line it writes.
        const uw::LogLines fresh = engine.log().since(log_seen);
        log_seen = engine.log().written();
        for (const uw::LogLine& l : fresh)
            if (options.verbose || l.level == uw::LogLevel::Error) session.notify(uw::Log::format(l));
        if (now >= next_draw || clock.must_draw()) {
            const int w = clamp_size(terminal.width(), kMaxColumns),
                      h = clamp_size(terminal.height(), kMaxRows);
            if (grid.width() != w || grid.height() != h) grid.resize(w, h);
            session.draw(grid);
            terminal.show(grid);
            next_draw = now + kDrawPeriod;
        }
    }
    return clock.failure().empty() ? 0 : 2;
}

}  // namespace

int terminal_play(uw::Engine& engine, const std::string& data_dir, const PlayOptions& options,
                  const std::vector<std::string>& notices) {
    int status = -1;
    if (::isatty(0) && ::isatty(1)) {
        std::string why;
        const auto clock = terminal::PlayClock::make(kPollMs, kDrawPeriod, why);
        if (!clock) {
            std::fprintf(stderr, "underworld play: %s\n", why.c_str());
            return 2;
        }
        if (auto terminal = Terminal::open(why))
            status = play_real_time(engine, *terminal, options, notices, *clock);
        else
            std::fprintf(stderr, "underworld play: %s; playing line by line instead\n", why.c_str());
        if (!clock->failure().empty())
            std::fprintf(stderr, "underworld play: %s\n", clock->failure().c_str());
    }
    if (status < 0) status = play_lines(engine, data_dir, options, notices);
    return status;
}
