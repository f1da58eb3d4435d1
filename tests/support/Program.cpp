/*
 * Runs the program through the shell with its three streams tied to files, then reads the two
 * output files back.
 */
#include "support/Program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/Files.h"

namespace uw::testing {

ProgramRun run_underworld(const std::string& args, const std::string& input, const std::string& env) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    EXPECT_NE(bin, nullptr) << "UNDERWORLD_BIN is not set";
    const std::string in = test_path("program.in"), out = test_path("program.out"),
                      err = test_path("program.err");
    // Written even when the input is empty, so the program meets the end of its input instead of
    // waiting on the tests' own.
    write_file(in, input);
    const std::string cmd = env + " '" + (bin ? bin : "underworld") + "' " + args + " <'" + in + "' >'" +
                            out + "' 2>'" + err + "'";
    const int status = std::system(cmd.c_str());
    ProgramRun r;
    // WEXITSTATUS has a meaning only when WIFEXITED holds.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

}  // namespace uw::testing
