// Output that cannot be written fails the command, as it does a standard
// tool: said on standard error, with a non-zero exit.
#include <gtest/gtest.h>

#include <string>

#include "support/Files.h"
#include "support/Program.h"

namespace {

TEST(Output, EveryCommandFailsWhenItsOutputCannotBeWritten) {
    const uw::testing::TempDir dir;
    uw::testing::write_file(dir.file("start.scn"), "start 90\nwait 0.5\n");
    struct Case {
        const char* command;
        std::string args, input;
    };
    const Case cases[] = {
        {"autoplay", "autoplay --mission 1", ""},
        {"run", "run '" + dir.file("start.scn") + "'", ""},
        {"run", "run '" + dir.file("start.scn") + "' '" + dir.file("start.scn") + "'", ""},
        {"play", "play --data-dir '" + dir.file("saves") + "'", "w 1\nq\n"},
        {"--help", "--help", ""},
        {"--version", "--version", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        uw::testing::ProgramSetup full;
        full.input = c.input;
        full.stdout_to = "/dev/full";
        const uw::testing::ProgramRun r = uw::testing::run_underworld(c.args, full);
        EXPECT_EQ(r.code, 1) << r.err;
        EXPECT_NE(r.err.find("underworld " + std::string(c.command) + ": cannot write the output: "),
                  std::string::npos)
            << r.err;

        // The same to a file that takes it succeeds.
        const uw::testing::ProgramRun fine = uw::testing::run_underworld(c.args, c.input);
        EXPECT_EQ(fine.code, 0) << fine.err;
        EXPECT_FALSE(fine.out.empty());
    }
}

}  // namespace
