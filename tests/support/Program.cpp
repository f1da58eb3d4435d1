#include "support/Program.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/Files.h"

namespace uw::testing {

ProgramRun run_underworld(const std::string& args, const ProgramSetup& setup) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    EXPECT_NE(bin, nullptr) << "UNDERWORLD_BIN is not set";
    const std::string in = test_path("program.in"), out = test_path("program.out"),
                      err = test_path("program.err"), code = test_path("program.code");
    write_file(in, setup.input);
    const std::string run = setup.env + " '" + (bin ? bin : "underworld") + "' " + args + " <'" + in + "'";
    std::string cmd;
    if (setup.no_room) {
        // The limit is the program's alone: its exit status, and what it
        // prints, are written by the shell and cat, which have no limit.
        cmd = "{ { ( ulimit -f 0; " + run + " ); echo $? >'" + code + "'; } | cat >'" + out +
              "'; } 2>&1 | cat >'" + err + "'";
    } else {
        cmd = run + " >'" + (setup.stdout_to.empty() ? out : setup.stdout_to) + "' 2>'" + err + "'";
    }
    const int status = std::system(cmd.c_str());
    ProgramRun r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (setup.no_room) r.code = r.code == 0 ? std::atoi(read_file(code).c_str()) : -1;
    r.out = setup.stdout_to.empty() ? read_file(out) : "";
    r.err = read_file(err);
    return r;
}

ProgramRun run_underworld(const std::string& args, const std::string& input, const std::string& env) {
    ProgramSetup setup;
    setup.input = input;
    setup.env = env;
    return run_underworld(args, setup);
}

}  // namespace uw::testing
