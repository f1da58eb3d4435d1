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

// `args` as typed after the program's name (quote what needs it), `input`
// on its standard input (none when empty), `env` as assignments before
// the command (NAME='value' ...).
ProgramRun run_underworld(const std::string& args, const std::string& input = "",
                          const std::string& env = "");

}  // namespace uw::testing
