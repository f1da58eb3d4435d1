// The `underworld` program.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/Play.h"
#include "app/autoplay/Autoplay.h"
#include "app/cli/Output.h"
#include "app/cli/PlayOptions.h"
#include "app/cli/Usage.h"
#include "app/replay/ReplayCommand.h"
#include "app/scenario/RunCommand.h"

namespace {

int usage(std::FILE* out) {
    std::fprintf(out,
                 "usage: %s\n       %s\n       %s\n       %s\n       underworld --version\n"
                 "  play      play the game from the loading scene: in a window when a display is there,\n"
                 "            else in the terminal\n"
                 "  replay    play a session's replay back: its log, then how it ended\n"
                 "  run       run scenario scripts and check what they expect\n"
                 "  autoplay  let the bot play the missions through the player's inputs\n"
                 "Each command answers --help with its options.\n",
                 cli::kPlay.line, cli::kReplay.line, cli::kRun.line, cli::kAutoplay.line);
    return out == stderr ? 2 : 0;
}

int play(int argc, char** argv) {
    if (cli::asks_for_help(argc, argv)) return cli::print_help(cli::kPlay);
    PlayOptions options;
    std::string error;
    if (!parse_play_options(argc, argv, options, error)) {
        std::fprintf(stderr, "underworld play: %s\n", error.c_str());
        return 2;
    }
    return play_command(options);
}

int command(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    const std::string_view cmd = argv[1];
    if (cmd == "play") return play(argc, argv);
    if (cmd == "replay") return replay::replay_command(argc, argv);
    if (cmd == "run") return run_command(argc, argv);
    if (cmd == "autoplay") return autoplay::autoplay_command(argc, argv);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") return usage(stdout);
    if (cmd == "--version") {
        std::printf("underworld %s\n", UW_VERSION);
        return 0;
    }
    std::fprintf(stderr, "underworld: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = command(argc, argv);
    return output_checked(argc >= 2 ? argv[1] : "", status);
}
