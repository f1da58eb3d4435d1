// `underworld play`: the game on the screen a person plays on: a window
// when a display is there, else the terminal.
#include "app/Play.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "app/replay/SessionRecording.h"
#include "app/terminal/TerminalPlay.h"
#include "app/window/WindowPlay.h"
#include "content/Content.h"
#include "platform/core/Engine.h"
#include "platform/store/DataDir.h"
#include "platform/store/DiskStore.h"
#include "profile/SceneIndex.h"

namespace {

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// A display to open a window on: X11, Wayland, or a video driver asked for
// by name (SDL's offscreen one, in tests).
bool display_there() { return set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER"); }

// Standard input from a pipe or a file: a script that plays line by line.
bool input_is_a_script() {
    struct stat st {};
    return ::fstat(0, &st) == 0 && (S_ISFIFO(st.st_mode) || S_ISREG(st.st_mode));
}

}  // namespace

int play_command(const PlayOptions& options) {
    std::string error;
    const auto dir = uw::resolve_data_dir(options.data_dir, error);
    if (!dir) {
        std::fprintf(stderr, "underworld play: %s\n", error.c_str());
        return 1;
    }
    auto replay_file = replay::ReplayFile::open(*dir, options.replay_out, error);
    if (!replay_file && options.replay_out) {
        std::fprintf(stderr, "underworld play: %s\n", error.c_str());
        return 2;
    }
    const std::string no_replay = replay_file ? std::string() : error;
    auto store = uw::DiskStore::open(*dir, error);
    if (!store) {
        std::fprintf(stderr, "underworld play: cannot open the saves in %s: %s\n", dir->c_str(),
                     error.c_str());
        return 1;
    }
    // Notices of the program itself, shown once the screen is up. The
    // player must hear of lost progress on the screen, not only in the log.
    std::vector<std::string> notices;
    if (const std::string lost = store->lost_settings_notice(); !lost.empty()) notices.push_back(lost);
    if (!no_replay.empty()) notices.push_back(no_replay);

    uw::EngineOptions engine_options;
    engine_options.seed = options.seed;
    uw::Engine engine(engine_options);
    engine.install<uw::SettingsStore>(std::move(store));
    register_content(engine);
    engine.load_scene(scene_index::kLoading);
    // Whichever screen plays, the session leaves its replay.
    std::optional<replay::SessionRecording> recording;
    if (replay_file) recording.emplace(engine, std::move(*replay_file), options.seed, scene_index::kLoading);

    const bool window = options.screen == PlayScreen::Window ||
                        (options.screen == PlayScreen::Any && display_there() && !input_is_a_script());
    int status = -1;
    if (window) {
        std::string why;
        status = window_play(engine, options, notices, why);
        if (status < 0 && options.screen == PlayScreen::Window) {
            std::fprintf(stderr, "underworld play: cannot open a window: %s\n", why.c_str());
            return 1;
        }
        if (status < 0)
            std::fprintf(stderr, "underworld play: no window (%s); playing in the terminal\n", why.c_str());
    }
    if (status < 0) status = terminal_play(engine, *dir, options, notices);
    // Told on the screen as it happened; said again once the screen is gone.
    if (const std::string unsaved = engine.service<uw::SettingsStore>().save_status().summary();
        !unsaved.empty()) {
        std::fprintf(stderr, "underworld play: %s\n", unsaved.c_str());
        status = 1;
    }
    return status;
}
