// The `underworld` program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Play.h"
#include "app/autoplay/Autoplay.h"
#include "app/scenario/RunCommand.h"
#include "content/Content.h"
#include "platform/core/Engine.h"

namespace {

int usage(std::FILE* out) {
    std::fputs(
        "usage: underworld play [--window | --terminal] [--data-dir DIR] [--seed N] [--verbose]\n"
        "       underworld run [--junit FILE] [--data-dir DIR] SCRIPT...\n"
        "       underworld autoplay [--mission N | --all] [--seed S] [--vehicle V] [--data-dir DIR] "
        "[--verbose]\n"
        "  play      play the game, from the loading scene: in a window when a display is there,\n"
        "            else in the terminal\n"
        "  run       run scenario scripts and check what they expect\n"
        "  autoplay  let the bot play the missions through the player's inputs\n",
        out);
    return out == stderr ? 2 : 0;
}

bool parse_number(std::string_view text, double& out) {
    char* end = nullptr;
    const std::string s(text);
    out = std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
}

int play(int argc, char** argv) {
    PlayOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--verbose") {
            options.verbose = true;
        } else if (a == "--window" || a == "--terminal") {
            const PlayScreen asked = a == "--window" ? PlayScreen::Window : PlayScreen::Terminal;
            if (options.screen != PlayScreen::Any && options.screen != asked) {
                std::fprintf(stderr, "underworld play: --window and --terminal cannot both be given\n");
                return 2;
            }
            options.screen = asked;
        } else if (a == "--data-dir" || a == "--seed") {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "underworld play: %s needs a value\n", argv[i]);
                return 2;
            }
            const std::string_view v = argv[++i];
            if (a == "--data-dir") {
                options.data_dir = std::string(v);
            } else {
                double seed = 0;
                if (!parse_number(v, seed) || seed < 0) {
                    std::fprintf(stderr, "underworld play: --seed needs a whole number, got '%s'\n", argv[i]);
                    return 2;
                }
                options.seed = static_cast<uint64_t>(seed);
            }
        } else {
            std::fprintf(stderr, "underworld play: unknown option '%s'\n", argv[i]);
            return 2;
        }
    }
    return play_command(options);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    const std::string_view cmd = argv[1];
    if (cmd == "play") return play(argc, argv);
    if (cmd == "run") return run_command(argc, argv);
    if (cmd == "autoplay") return autoplay::autoplay_command(argc, argv);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") return usage(stdout);
    std::fprintf(stderr, "underworld: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
