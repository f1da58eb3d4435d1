#include "app/cli/PlayOptions.h"

#include <string_view>

#include "app/cli/Numbers.h"

bool parse_play_options(int argc, char** argv, PlayOptions& out, std::string& error) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--verbose") {
            out.verbose = true;
            continue;
        }
        if (a == "--window" || a == "--terminal") {
            const PlayScreen asked = a == "--window" ? PlayScreen::Window : PlayScreen::Terminal;
            if (out.screen != PlayScreen::Any && out.screen != asked) {
                error = "--window and --terminal cannot both be given";
                return false;
            }
            out.screen = asked;
            continue;
        }
        if (a != "--data-dir" && a != "--seed" && a != "--replay-out") {
            error = "unknown option '" + std::string(a) + "'";
            return false;
        }
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            error = std::string(a) + " needs a value";
            return false;
        }
        const std::string_view v = argv[++i];
        if (a == "--data-dir") {
            out.data_dir = std::string(v);
            continue;
        }
        if (a == "--replay-out") {
            out.replay_out = std::string(v);
            continue;
        }
        long long seed = 0;
        error = cli::option_whole(a, v, 0, cli::kMaxSeed, seed);
        if (!error.empty()) return false;
        out.seed = static_cast<uint64_t>(seed);
    }
    return true;
}
