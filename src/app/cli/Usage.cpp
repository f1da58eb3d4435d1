#include "app/cli/Usage.h"

#include <cstdio>
#include <string_view>

namespace cli {

bool asks_for_help(int argc, char** argv) {
    for (int i = 2; i < argc; ++i) {
        const std::string_view a = argv[i];
        if (a == "--help" || a == "-h") return true;
    }
    return false;
}

int print_help(const Usage& usage) {
    std::printf("usage: %s\n%s", usage.line, usage.about);
    return 0;
}

}  // namespace cli
