// `underworld play`: the game in a terminal. Each screen lists what the
// player sees (the texts on show) and what they can touch (the buttons that
// take a click), numbered; the player answers with a number or a command.
#include "app/Play.h"

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/services/AdService.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "platform/store/DataDir.h"
#include "platform/store/DiskStore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "profile/GameCurrency.h"

namespace {

constexpr const char* kHelp =
    "  N            click button N\n"
    "  w [S]        let S seconds pass (default 1)\n"
    "  tap NAME     tap a virtual button (Enter, BEnter, Exit, BExit)\n"
    "  back         press the back key\n"
    "  log          show the last diagnostic lines\n"
    "  look         show the screen again\n"
    "  q            quit (progress is saved as you go)\n";

struct Screen {
    std::vector<uw::Ref<uw::Button>> buttons;
};

std::string label_of(const uw::Button& b) {
    // A button reads as its own caption if it has one, else by its name.
    if (auto* t = b.game_object().get_component_in_children<uw::Text>())
        if (!t->text.empty()) return t->text;
    return b.game_object().name();
}

Screen draw(uw::Engine& e, std::FILE* out) {
    Screen s;
    uw::Scene* scene = e.active_scene();
    if (!scene) {
        std::fputs("(loading)\n", out);
        return s;
    }
    std::fprintf(out, "\n== %s (scene %d)   time %.1f s%s   coins %d\n", scene->name().c_str(),
                 scene->build_index(), e.time(), e.time_scale() == 0 ? " (paused)" : "",
                 GameCurrency::Instance().Currency());
    scene->for_each_object([&](uw::GameObject* o) {
        if (!o->active_in_hierarchy()) return;
        if (auto* t = o->get_component<uw::Text>();
            t && !t->text.empty() && !o->get_component<uw::Button>() &&
            !(o->parent() && o->parent()->get_component<uw::Button>()))
            std::fprintf(out, "   %s\n", t->text.c_str());
    });
    scene->for_each_object([&](uw::GameObject* o) {
        if (!o->active_in_hierarchy()) return;
        for (auto* b : o->get_components<uw::Button>())
            if (b->can_click()) s.buttons.emplace_back(b);
    });
    for (size_t i = 0; i < s.buttons.size(); ++i)
        std::fprintf(out, "  [%zu] %s\n", i + 1, label_of(*s.buttons[i]).c_str());
    return s;
}

void run_seconds(uw::Engine& e, double seconds, size_t& printed, bool echo) {
    e.run_for(seconds);
    const auto& lines = e.log().lines();
    for (; printed < lines.size(); ++printed)
        if (echo || lines[printed].level == uw::LogLevel::Error)
            std::fprintf(stdout, "   . %s\n", uw::Log::format(lines[printed]).c_str());
}

}  // namespace

int play_command(const PlayOptions& options) {
    std::string error;
    const auto dir = uw::resolve_data_dir(options.data_dir, error);
    if (!dir) {
        std::fprintf(stderr, "underworld play: %s\n", error.c_str());
        return 1;
    }
    auto store = uw::DiskStore::open(*dir, error);
    if (!store) {
        std::fprintf(stderr, "underworld play: cannot open the saves in %s: %s\n", dir->c_str(),
                     error.c_str());
        return 1;
    }
    // The player must hear of lost progress on the screen, not only in the log.
    const std::string lost_notice = store->lost_settings_notice();
    uw::EngineOptions engine_options;
    engine_options.seed = options.seed;
    uw::Engine engine(engine_options);
    engine.install<uw::SettingsStore>(std::move(store));
    register_content(engine);
    engine.load_scene(0);

    const bool interactive = ::isatty(0) != 0;
    size_t printed = 0;
    std::printf("underworld: saves in %s. Type a number to click, h for help.\n", dir->c_str());
    if (!lost_notice.empty()) std::printf("!! %s\n", lost_notice.c_str());
    run_seconds(engine, 0.5, printed, options.verbose);
    Screen screen = draw(engine, stdout);
    std::string line;
    for (;;) {
        if (interactive) {
            std::fputs("> ", stdout);
            std::fflush(stdout);
        }
        if (!std::getline(std::cin, line)) break;
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        if (!interactive) std::printf("> %s\n", line.c_str());
        if (cmd.empty() || cmd == "look") {
            screen = draw(engine, stdout);
            continue;
        }
        if (cmd == "q" || cmd == "quit") break;
        if (cmd == "h" || cmd == "help" || cmd == "?") {
            std::fputs(kHelp, stdout);
            continue;
        }
        if (cmd == "log") {
            const auto& lines = engine.log().lines();
            for (size_t i = lines.size() > 20 ? lines.size() - 20 : 0; i < lines.size(); ++i)
                std::printf("   . %s\n", uw::Log::format(lines[i]).c_str());
            continue;
        }
        double settle = 0.5;
        if (cmd == "w" || cmd == "wait") {
            double s = 1;
            if (!(in >> s) && !in.eof()) s = 1;
            settle = s > 0 ? s : 1;
        } else if (cmd == "tap") {
            std::string name;
            in >> name;
            engine.service<uw::Input>().press(name);
            engine.step();
            engine.service<uw::Input>().release(name);
        } else if (cmd == "back") {
            engine.service<uw::Input>().key_down(uw::Input::kBackKey);
            engine.step();
            engine.service<uw::Input>().key_up(uw::Input::kBackKey);
        } else {
            char* end = nullptr;
            const long n = std::strtol(cmd.c_str(), &end, 10);
            if (*end != 0 || n < 1 || static_cast<size_t>(n) > screen.buttons.size()) {
                std::printf("   no such choice: %s (h for help)\n", cmd.c_str());
                continue;
            }
            uw::Button* b = screen.buttons[static_cast<size_t>(n - 1)].get();
            if (!b) {
                std::puts("   that button is gone");
            } else if (auto why = b->click(); !why.empty()) {
                std::printf("   %s\n", why.c_str());
            }
        }
        run_seconds(engine, settle, printed, options.verbose);
        if (engine.service<uw::Application>().quit_requested()) {
            std::puts("   the game asked to quit");
            break;
        }
        screen = draw(engine, stdout);
    }
    return 0;
}
