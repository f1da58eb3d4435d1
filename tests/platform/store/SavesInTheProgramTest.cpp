// The saves as a player and a scenario writer meet them: `underworld play`
// and `underworld run` on a data directory prepared by hand.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "support/Program.h"

namespace fs = std::filesystem;

namespace {

// Gives each test a new directory for its scripts, input and output, with the saves in a
// subdirectory, and removes it all afterwards. The program is run through the shell, and its exit
// code and output are handed back.
class Saves : public ::testing::Test {
protected:
    Saves() {
        // mkdtemp fills in the six X's in place, so it needs a writable string that ends in them.
        std::string tmpl = (fs::temp_directory_path() / "uw-saves-XXXXXX").string();
        dir_ = ::mkdtemp(tmpl.data());
    }
    ~Saves() override { fs::remove_all(dir_); }

    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    // The stream is a temporary, so the file is closed when the statement ends, before the program
    // can read it. No directory is created: a name under data/ needs saves() to exist first.
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(file(name), std::ios::binary) << bytes;
    }

    struct Result {
        int code = -1;
        std::string out;
    };
    // Runs the program with standard input from `input`. A program that
    // hangs is stopped after a while and reads as exit code 124.
    Result program(const std::string& args, const std::string& input = "") const {
        // EXPECT records a missing variable but does not stop the run, so the command falls back
        // to a plain program name.
        const char* bin = std::getenv("UNDERWORLD_BIN");
        EXPECT_NE(bin, nullptr) << "UNDERWORLD_BIN is not set";
        write("input.txt", input);
        const std::string out = dir_ + "/out.txt";
        // Quotes keep paths with blanks whole; callers quote the paths in `args` themselves.
        // Standard error is sent to the same file as the output, so `out` holds both.
        const std::string cmd = "timeout 60 '" + std::string(bin ? bin : "underworld") + "' " + args + " <'" +
                                file("input.txt") + "' >'" + out + "' 2>&1";
        const int status = std::system(cmd.c_str());
        Result r;
        // std::system returns a wait status, not an exit code; anything but a normal exit reads as
        // -1.
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::ifstream in(out);
        std::ostringstream s;
        s << in.rdbuf();
        r.out = s.str();
        return r;
    }
    // The saves live in a directory of their own, beside the scripts.
    std::string saves() const { return dir_ + "/data"; }
    std::string saved(const std::string& name) const { return saves() + "/" + name; }

    std::string dir_;
};

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Names the kept file without its directory, so the line is the same in each run and a script can
// match it.
const std::string kLost =
    "settings lost: no usable save was found, so the settings start empty; the damaged file is kept as "
    "settings.damaged-1";

TEST_F(Saves, AFifoNamedLikeASaveStopsPlayAndRunWithAClearError) {
    for (const char* name : {"settings.save", "settings.backup"}) {
        SCOPED_TRACE(name);
        // Without this the FIFO of the first round would still be there and be the one reported in
        // the second.
        fs::remove_all(saves());
        fs::create_directory(saves());
        ASSERT_EQ(::mkfifo(saved(name).c_str(), 0600), 0);
        const std::string says =
            "cannot read settings file " + saved(name) + ": not a regular file but a FIFO";

        // Opening a FIFO that has no writer can block for good; that would show here as code 124
        // instead of 1.
        const Result played = program("play --data-dir '" + saves() + "'", "q\n");
        EXPECT_EQ(played.code, 1) << played.out;
        EXPECT_TRUE(has(played.out, "underworld play: cannot open the saves in " + saves() + ": " + says))
            << played.out;

        write("start.scn", "start 90\n");
        const Result ran = program("run --data-dir '" + saves() + "' '" + file("start.scn") + "'");
        EXPECT_EQ(ran.code, 1) << ran.out;
        EXPECT_TRUE(has(ran.out, says)) << ran.out;
    }
}

TEST_F(Saves, LostSettingsAreAnErrorAScenarioCanExpect) {
    struct Case {
        const char* name;
        std::string script;
        int code;
        std::string says;
    };
    // The same lost save in all three cases: only the script decides whether the logged error
    // fails the run.
    const Case cases[] = {
        {"not expected: the run fails", "start 90\n", 1,
         "start.scn:1: error logged during this step and not expected: " + kLost},
        {"expected", "start 90\nexpect log \"" + kLost + "\"\n", 0, "1 passed, 0 failed"},
        {"waited for", "start 90\nuntil log \"" + kLost + "\" within 1\nexpect scene 90\n", 0,
         "1 passed, 0 failed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves());
        fs::create_directory(saves());
        write("data/settings.save", "not a save at all");
        write("start.scn", c.script);
        const Result r = program("run --data-dir '" + saves() + "' '" + file("start.scn") + "'");
        EXPECT_EQ(r.code, c.code) << r.out;
        EXPECT_TRUE(has(r.out, c.says)) << r.out;
        // Looks at the first byte, the n of "not a save at all". A missing file gives end-of-file
        // and fails too.
        EXPECT_EQ(std::ifstream(saved("settings.damaged-1")).peek(), 'n') << "kept as it was";
    }
}

TEST_F(Saves, PlayTellsThePlayerTheirProgressIsLostAndWhereTheFileIsKept) {
    fs::create_directory(saves());
    write("data/settings.save", "not a save at all");
    const Result r = program("play --data-dir '" + saves() + "'", "q\n");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_TRUE(has(r.out,
                    "!! Your saved progress could not be read, so the game starts afresh. The damaged "
                    "save is kept as " +
                        saved("settings.damaged-1") + "."))
        << r.out;
    EXPECT_TRUE(has(r.out, kLost)) << "and the log says it too\n" << r.out;

    // Told once: the next start finds the save the first one wrote.
    const Result again = program("play --data-dir '" + saves() + "'", "q\n");
    // The notice opens with this marker, so its absence means that no notice was printed.
    EXPECT_FALSE(has(again.out, "!!")) << again.out;
}

// With no room for the saves (a file-size limit of nothing, which also
// shows the game does not die of the limit's signal), the game plays on
// with its settings in memory, the player is told once, and every command
// says so on standard error and fails.
TEST_F(Saves, ProgressThatCannotBeSavedIsToldAndFailsTheCommand) {
    write("flush.scn", "start 90\nstore set int level 3\nstore set int level 4\n");
    const std::string unsaved =
        "saves of the settings could not be written, the last (cannot write settings file " +
        saved("settings.new") + ": File too large); the saves do not hold the latest progress";
    struct Case {
        const char* name;
        std::string args, input, err_says;
    };
    const Case cases[] = {
        {"autoplay", "autoplay --mission 1 --data-dir '" + saves() + "'", "", "underworld autoplay: "},
        {"run", "run --data-dir '" + saves() + "' '" + file("flush.scn") + "'", "",
         "underworld run: " + file("flush.scn") + ": 2 of 2 "},
        // The consent question's answer is the first save; the video's coins the next.
        {"play", "play --data-dir '" + saves() + "'", "1\nw 12\n2\nw 7\nq\n", "underworld play: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(saves());
        uw::testing::ProgramSetup no_room;
        no_room.input = c.input;
        no_room.no_room = true;
        const uw::testing::ProgramRun r = uw::testing::run_underworld(c.args, no_room);
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        EXPECT_TRUE(has(r.err, c.err_says)) << r.err;
        EXPECT_TRUE(has(r.err, unsaved)) << r.err;
        EXPECT_FALSE(fs::exists(saved("settings.save")));
        if (std::string(c.name) == "autoplay") {
            EXPECT_TRUE(has(r.out, "mission 1: won")) << "the game goes on in memory\n" << r.out;
        }
        if (std::string(c.name) == "play") {
            const std::string told = "   ! Progress is not being saved (cannot write settings file " +
                                     saved("settings.new") + ": File too large)";
            const size_t first = r.out.find(told);
            EXPECT_NE(first, std::string::npos) << r.out;
            EXPECT_EQ(r.out.find(told, first + 1), std::string::npos) << "told once\n" << r.out;
            EXPECT_TRUE(has(r.out, "coins 100")) << "the video paid, in memory\n" << r.out;
        }
    }
}

}  // namespace
