#pragma once
// Runs the `underworld` program the way a user's shell does, for the tests
// of whole commands. The build tells the tests where the program is
// (UNDERWORLD_BIN).

#include <string>

namespace uw::testing {

struct ProgramRun {
    int code = -1;  // the exit status; -1 when the program did not exit by itself
    std::string out, err;
};

// Where the program runs.
struct ProgramSetup {
    std::string input;      // on its standard input (none when empty)
    std::string env;        // assignments before the command (NAME='value' ...)
    std::string stdout_to;  // where standard output goes instead of being kept (/dev/full)
    // Under a file-size limit of nothing (ulimit -f 0): no file the program
    // writes can grow, as on a disk with no room left. Its output still
    // comes back, through pipes.
    bool no_room = false;
};

// `args` as typed after the program's name (quote what needs it).
ProgramRun run_underworld(const std::string& args, const ProgramSetup& setup);
ProgramRun run_underworld(const std::string& args, const std::string& input = "",
                          const std::string& env = "");

}  // namespace uw::testing
