// The `underworld` program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/RunCommand.h"
#include "content/Content.h"
#include "platform/Engine.h"

namespace {

int usage(std::FILE* out) {
    std::fputs(
        "usage: underworld play [--seconds S] [--seed N]\n"
        "       underworld run [--junit FILE] [--data-dir DIR] SCRIPT...\n"
        "  play    start the game at the loading scene and run it\n"
        "  run     run scenario scripts and check what they expect\n",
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
    double seconds = 5;
    double seed = 1;
    for (int i = 2; i < argc; i += 2) {
        const std::string_view a = argv[i];
        double* target = a == "--seconds" ? &seconds : a == "--seed" ? &seed : nullptr;
        if (!target) {
            std::fprintf(stderr, "underworld play: unknown option '%s'\n", argv[i]);
            return 2;
        }
        if (i + 1 >= argc || !parse_number(argv[i + 1], *target) || *target < 0) {
            std::fprintf(stderr, "underworld play: %s needs a number\n", argv[i]);
            return 2;
        }
    }
    uw::EngineOptions options;
    options.seed = static_cast<uint64_t>(seed);
    uw::Engine engine(options);
    register_content(engine);
    engine.log().echo_to_stderr(false);
    engine.load_scene(0);
    size_t printed = 0;
    const double end = seconds;
    while (engine.real_time() < end) {
        engine.step();
        const auto& lines = engine.log().lines();
        for (; printed < lines.size(); ++printed) std::puts(uw::Log::format(lines[printed]).c_str());
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return usage(stderr);
    const std::string_view cmd = argv[1];
    if (cmd == "play") return play(argc, argv);
    if (cmd == "run") return run_command(argc, argv);
    if (cmd == "--help" || cmd == "-h" || cmd == "help") return usage(stdout);
    std::fprintf(stderr, "underworld: unknown command '%s'\n", argv[1]);
    return usage(stderr);
}
