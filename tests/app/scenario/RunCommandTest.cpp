// The scenario runner, driven the way a user runs it: `underworld run` on
// script files, checking what it prints and how it exits.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "support/Files.h"
#include "support/Program.h"

namespace {

using Result = uw::testing::ProgramRun;
using uw::testing::read_file;

class RunCommand : public ::testing::Test {
protected:
    // Tests run side by side: every file carries the test's name.
    static std::string dir() { return uw::testing::test_path(""); }
    static std::string script(const std::string& name, const std::string& body) {
        std::string path = dir() + "uw_run_" + name + ".scn";
        uw::testing::write_file(path, body);
        return path;
    }
    Result run(const std::string& args, const std::string& env = "") {
        return uw::testing::run_underworld("run " + args, "", env);
    }
    static bool has(const std::string& text, const std::string& part) {
        return text.find(part) != std::string::npos;
    }
};

TEST_F(RunCommand, MalformedLinesAreRefusedBeforeAnythingRuns) {
    const char* const kAdForms =
        "ad needs one of: banner show, banner hide, bigbanner left, bigbanner right, bigbanner hide, "
        "bigbanner consent granted, bigbanner consent refused, interstitial N, interstitial N unavailable, "
        "rewarded, rewarded load N, init granted, init refused, storepage, mail (each may end in count N); "
        "got ";
    // Each line comes after `start 90`, or before it where `setup` says so.
    const struct {
        std::string line;
        std::string message;
        bool setup = false;
    } cases[] = {
        {"jump 3", "unknown step 'jump'"},
        {"wait", "wait needs a number of seconds, got nothing"},
        {"wait -1", "wait needs a number of seconds, got '-1'"},
        {"wait soon", "wait needs a number of seconds, got 'soon'"},
        {"frames 2.5", "frames needs a whole number of 0 or more, got '2.5'"},
        {"wait 1 2", "unexpected '2' after 'wait 1'"},
        {"seed 3", "'seed' must come before 'start'"},
        {"start 90", "a second 'start' (the first is on line 1); a 'restart' comes between two"},
        {"press", "press needs a button name"},
        {"key left Escape", "key needs 'down KEY' or 'up KEY'"},
        {"call FixturePanel", "call needs [PATH] TYPE OPERATION [ARG]"},
        {"call Manager FixturePanel Add 1 2", "unexpected '2' after 'call Manager FixturePanel Add 1'"},
        {"call Manager FixturePanel SetSpeed (1, x)", "bad vector '(1, x)': write (x, y) or (x, y, z)"},
        {"set Count 3", "set needs a field reference TYPE.field, got 'Count'"},
        {"set FixturePanel.Speed (1, x)", "bad vector '(1, x)': write (x, y) or (x, y, z)"},
        {"store set bool K 1", "store set needs int, float or text, got 'bool'"},
        {"store set int K 3000000000", "store set int needs a 32-bit whole number, got '3000000000'"},
        {"expect", "expect needs a condition"},
        {"expect weather sunny", "unknown condition 'weather'"},
        {"expect field FixturePanel.Count 3", "field needs 'REF = VALUE'"},
        {"expect store K", "store condition needs 'KEY = VALUE', 'KEY missing' or 'flushed [count N]'"},
        {"expect store flushed twice", "unexpected 'twice' after 'store flushed'"},
        {"expect store flushed count -1", "count needs a whole number of 0 or more, got '-1'"},
        {"expect log \"a\" count", "count needs a whole number of 0 or more, got nothing"},
        {"expect log \"a\" count 1 more", "unexpected 'count' after 'log \"a\"'"},
        {"expect count", "count needs 'REF = N', the number of elements of a list"},
        {"expect count FixturePanel.Items 2", "count needs 'REF = N', the number of elements of a list"},
        {"expect count FixturePanel.Items = many", "count needs a whole number of 0 or more, got 'many'"},
        {"until count FixturePanel.Items = 1 now", "unexpected 'now' after 'count FixturePanel.Items = 1'"},
        {"expect gone", "gone needs an object path"},
        {"expect not gone Canvas/Panel now", "unexpected 'now' after 'gone Canvas/Panel'"},
        {"restart now", "unexpected 'now' after 'restart'"},
        {"set FixturePanel.Items [ ]", "unexpected ']' after 'set FixturePanel.Items ['"},
        {"expect field Canvas/Title:Text.text \"Hello\"", "field needs 'REF = VALUE'"},
        {"until field Manager:FixturePanel.Count = 1 2",
         "unexpected '2' after 'field Manager:FixturePanel.Count = 1'"},
        {"expect analytics MainMenu count many", "count needs a whole number of 0 or more, got 'many'"},
        {"expect ad banner flash", kAdForms + std::string("'banner flash'")},
        {"expect ad bigbanner consent maybe", kAdForms + std::string("'bigbanner consent maybe'")},
        {"expect ad interstitial 2 count", "count needs a whole number of 0 or more, got nothing"},
        {"expect ad storepage count -1", "count needs a whole number of 0 or more, got '-1'"},
        {"expect not", "not needs a condition"},
        {"until scene 2 within", "unexpected 'within' after 'scene 2'"},
        {"until scene two", "scene needs a whole number, got 'two'"},
        {"until scene 2 within later", "within needs a number of seconds, got 'later'"},
        {"expect log \"open", "unterminated quote"},
        {"expect log \"a\\n\"", "unknown escape '\\n' in a quoted word (only \\\" and \\\\)"},
        {"expect log ab\"c\"", "a quote inside the word 'ab'; quote the whole word"},
        {"set FixturePanel.Speed (1, 2", "unclosed '('"},
        // The platform's state.
        {"expect quit now", "unexpected 'now' after 'quit'"},
        {"expect framerate", "framerate needs a number of frames a second"},
        {"expect framerate fast", "framerate needs a whole number, got 'fast'"},
        {"expect sound", "sound needs 'paused' or 'playing PATH'"},
        {"expect sound loud", "sound needs 'paused' or 'playing PATH'"},
        {"expect sound playing", "sound playing needs an object path or field reference"},
        {"expect not sound paused now", "unexpected 'now' after 'sound paused'"},
        {"expect cursor", "cursor needs visible, hidden, locked or unlocked, got nothing"},
        {"expect cursor shown", "cursor needs visible, hidden, locked or unlocked, got 'shown'"},
        {"until cursor hidden within", "unexpected 'within' after 'cursor hidden'"},
        {"expect maincamera", "maincamera needs an object path, a field reference or none"},
        {"expect maincamera Players/Player1/Camera far",
         "unexpected 'far' after 'maincamera Players/Player1/Camera'"},
        // The player's fingers: the stick, the crosshair, held and tapped buttons.
        {"hold", "hold needs a button name"},
        {"hold Fire during 2", "unexpected 'during' after 'hold Fire'"},
        {"hold Fire for", "hold for needs a number of seconds, got nothing"},
        {"hold Fire for ever", "hold for needs a number of seconds, got 'ever'"},
        {"hold Fire for 1 more", "unexpected 'more' after 'hold Fire for 1'"},
        {"tap", "tap needs a button name"},
        {"tap Enter Exit", "unexpected 'Exit' after 'tap Enter'"},
        {"axis", "axis needs a name and a value from -1 to 1"},
        {"axis Horizontal", "axis Horizontal needs a number from -1 to 1, got nothing"},
        {"axis Horizontal 2", "axis Horizontal needs a number from -1 to 1, got '2'"},
        {"axis Vertical full", "axis Vertical needs a number from -1 to 1, got 'full'"},
        {"axis Vertical \"1\"", "axis Vertical needs a number from -1 to 1, got '1'"},
        {"move 1", "move (right, forward) needs a number from -1 to 1, got nothing"},
        {"move 0 -1.5", "move (right, forward) needs a number from -1 to 1, got '-1.5'"},
        {"move 0 1 fast", "unexpected 'fast' after 'move 0 1'"},
        {"aim", "aim needs 'at PATH [within S]'"},
        {"aim 10 20", "aim needs 'at PATH [within S]'"},
        {"aim at", "aim at needs an object path"},
        {"aim at Gunman now", "unexpected 'now' after 'aim at Gunman'"},
        {"aim at Gunman within", "within needs a number of seconds, got nothing"},
        {"aim at Gunman within 2 now", "unexpected 'now' after 'aim at Gunman within 2'"},
        {"expect near", "near needs an object path, a point (x, y, z) or (x, z), and metres"},
        {"expect near Players/Player1/Character",
         "near needs an object path, a point (x, y, z) or (x, z), and metres"},
        {"expect near Players/Player1/Character here",
         "near needs an object path, a point (x, y, z) or (x, z), and metres, got 'here'"},
        {"expect near Players/Player1/Character (1, x)", "bad vector '(1, x)': write (x, y) or (x, y, z)"},
        {"expect near Players/Player1/Character (1, 2) close",
         "near needs a distance of 0 metres or more, got 'close'"},
        {"expect near Players/Player1/Character (1, 2) -1",
         "near needs a distance of 0 metres or more, got '-1'"},
        {"expect near Players/Player1/Character (1, 2) 1 more",
         "unexpected 'more' after 'near Players/Player1/Character (1, 2) 1'"},
        // The player's skills, the way a walkthrough reads.
        {"walk", "walk needs 'to PATH|(x, z) [within S]'"},
        {"walk into Levels/Level1/Marker", "walk needs 'to PATH|(x, z) [within S]'"},
        {"walk to", "walk to needs an object path or a point (x, z)"},
        {"walk to within 3", "walk to needs an object path or a point (x, z)"},
        {"walk to (1, x)", "bad point '(1, x)': write (x, z)"},
        {"walk to (1, 0, 2)", "walk to needs a point on the ground (x, z), got '(1, 0, 2)'"},
        {"walk to Levels/Level1/Marker fast", "unexpected 'fast' after 'walk to Levels/Level1/Marker'"},
        {"walk to (1, 2) within", "within needs a number of seconds, got nothing"},
        {"walk to (1, 2) within soon", "within needs a number of seconds, got 'soon'"},
        {"walk to (1, 2) within 3 more", "unexpected 'more' after 'walk to (1, 2) within 3'"},
        {"drive", "drive needs 'to PATH|(x, z) [by keys] [within S]'"},
        {"drive to", "drive to needs an object path or a point (x, z)"},
        {"drive to (1)", "bad point '(1)': write (x, z)"},
        {"drive to Zones/Drop slowly", "unexpected 'slowly' after 'drive to Zones/Drop'"},
        {"drive to Zones/Drop by hand", "drive to ... by needs 'keys', got 'hand'"},
        {"drive to Zones/Drop by", "drive to ... by needs 'keys', got ''"},
        {"shoot", "shoot needs an object path"},
        {"shoot within 3", "shoot needs an object path"},
        {"shoot Gunman twice", "unexpected 'twice' after 'shoot Gunman'"},
        {"shoot Gunman within -1", "within needs a number of seconds, got '-1'"},
        {"clear", "clear needs an object path"},
        {"clear Levels/Level2 now", "unexpected 'now' after 'clear Levels/Level2'"},
        {"get", "get needs 'in PATH [within S]' or 'out [within S]'"},
        {"get on Vehicles/Bike", "get needs 'in PATH [within S]' or 'out [within S]'"},
        {"get in", "get in needs an object path"},
        {"get in Vehicles/Car now", "unexpected 'now' after 'get in Vehicles/Car'"},
        {"get out now", "unexpected 'now' after 'get out'"},
        {"get out within", "within needs a number of seconds, got nothing"},
        {"next dialog", "unexpected 'dialog' after 'next'"},
        {"next within 2 please", "unexpected 'please' after 'next within 2'"},
        // Numbers past their bounds.
        {"wait 1e9", "wait 1e9 is too long: at most 86400 s (a day)"},
        {"wait 86400.5", "wait 86400.5 is too long: at most 86400 s (a day)"},
        {"until scene 1 within 1e300", "within 1e300 is too long: at most 86400 s (a day)"},
        {"frames 2147483647", "frames 2147483647 is too many: at most 5184000 (a day at 60 frames a second)"},
        {"frames 5184001", "frames 5184001 is too many: at most 5184000 (a day at 60 frames a second)"},
        {"frame-time 1e300", "frame-time 1e300 is too long: at most 1 s", true},
        {"frame-time 1e-300", "frame-time 1e-300 is too short: at least 0.001 s", true},
        {"frame-time 0", "frame-time 0 is too short: at least 0.001 s", true},
        {"load-time 1e300", "load-time 1e300 is too long: at most 86400 s (a day)", true},
        {"ads rewarded complete after 1e9", "after 1e9 is too long: at most 86400 s (a day)", true},
        {"ads interstitial gone",
         "ads needs 'rewarded complete [after S]', 'rewarded unavailable' or 'interstitial unavailable'",
         true},
        {"ads interstitial unavailable now", "unexpected 'now' after 'ads interstitial unavailable'", true},
        // Names nothing reads.
        {"platform Bogus", "unknown platform 'Bogus': the known ones are Android, IPhonePlayer", true},
        {"press Jump",
         "unknown button 'Jump': the known ones are Fire, Throttle, Brake, SteerLeft, SteerRight, Handbrake, "
         "Enter, Exit, BEnter, BExit, NextWeapon, PreviousWeapon, Reload"},
        {"release enter",
         "unknown button 'enter': the known ones are Fire, Throttle, Brake, SteerLeft, SteerRight, "
         "Handbrake, "
         "Enter, Exit, BEnter, BExit, NextWeapon, PreviousWeapon, Reload"},
        {"hold Shoot for 1",
         "unknown button 'Shoot': the known ones are Fire, Throttle, Brake, SteerLeft, SteerRight, "
         "Handbrake, "
         "Enter, Exit, BEnter, BExit, NextWeapon, PreviousWeapon, Reload"},
        {"tap Horn",
         "unknown button 'Horn': the known ones are Fire, Throttle, Brake, SteerLeft, SteerRight, "
         "Handbrake, "
         "Enter, Exit, BEnter, BExit, NextWeapon, PreviousWeapon, Reload"},
        {"key down Esc", "unknown key 'Esc': the known one is Escape"},
        {"key up Space", "unknown key 'Space': the known one is Escape"},
        {"axis Sideways 1", "unknown axis 'Sideways': the known ones are Horizontal, Vertical"},
        {"hold Fire for 1e9", "hold for 1e9 is too long: at most 86400 s (a day)"},
        {"aim at Gunman within 1e9", "within 1e9 is too long: at most 86400 s (a day)"},
        {"expect near Players/Player1/Character (1, 2) 1e9", "near 1e9 is too far: at most 100000 m"},
        {"until near Players/Player1/Character (1, 2) within 1e9",
         "within 1e9 is too long: at most 86400 s (a day)"},
        {"walk to (1, 2) within 1e9", "within 1e9 is too long: at most 86400 s (a day)"},
        {"drive to Zones/Drop within 86401", "within 86401 is too long: at most 86400 s (a day)"},
        {"clear Levels/Level2 within 1e9", "within 1e9 is too long: at most 86400 s (a day)"},
        {"next within 1e9", "within 1e9 is too long: at most 86400 s (a day)"},
        {"snapshot", "snapshot needs the FILE.png to write the picture on show to"},
        {"snapshot shot.jpg", "snapshot writes a PNG picture: its file must end in .png, got 'shot.jpg'"},
        {"snapshot shot.png 0x0",
         "snapshot shot.png needs a width and a height of 16 to 4096 pixels each (1280x720), got '0x0'"},
        {"snapshot shot.png 99999x99999",
         "snapshot shot.png needs a width and a height of 16 to 4096 pixels each (1280x720), got "
         "'99999x99999'"},
        {"snapshot shot.png big",
         "snapshot shot.png needs WIDTHxHEIGHT in pixels (1280x720), each 16 to 4096, got 'big'"},
        {"snapshot shot.png 64x36 now", "unexpected 'now' after 'snapshot shot.png 64x36'"},
    };
    for (const auto& c : cases) {
        const std::string body = c.setup ? c.line + "\nstart 90\n" : "start 90\n" + c.line + "\n";
        const std::string path = script("malformed", body);
        const Result r = run("'" + path + "'");
        EXPECT_EQ(r.code, 2) << c.line;
        EXPECT_EQ(r.err, path + (c.setup ? ":1: " : ":2: ") + c.message + "\n") << c.line;
        EXPECT_EQ(r.out, "") << "nothing runs: " << c.line;
    }
    const std::string before = script("before", "# no engine yet\nclick Canvas/Menu/Play\nstart 90\n");
    EXPECT_EQ(run("'" + before + "'").err, before + ":2: 'click' needs a 'start' before it\n");
    const std::string walk_first = script("walk_first", "walk to (1, 2)\nstart 90\n");
    EXPECT_EQ(run("'" + walk_first + "'").err, walk_first + ":1: 'walk' needs a 'start' before it\n");
    const std::string empty = script("empty", "seed 1\n");
    EXPECT_EQ(run("'" + empty + "'").err, empty + ":1: the script never starts (no 'start N' step)\n");
    // What may stand under a start, and what a restart needs around it.
    const struct {
        const char* body;
        const char* where_what;
    } more[] = {
        {"start 90\n  wait 1\n",
         ":2: only 'set' lines go under 'start' (they apply as its scene loads, before its first frame)"},
        {"start 90\n  set Count 2\n", ":2: set needs a field reference TYPE.field, got 'Count'"},
        {"start 90\n  set FixturePanel.Speed 2\n  # a comment\n\n  set FixturePanel\n",
         ":5: set needs REF VALUE"},
        {"start 90\nrestart\n", ":2: 'restart' needs a 'start' after it"},
        {"restart\nstart 90\n", ":1: 'restart' needs a 'start' before it"},
        {"start 90\nrestart\nwait 1\nstart 90\n", ":3: 'wait' needs a 'start' before it"},
        {"start 90\nrestart\nplatform Bogus\nstart 90\n",
         ":3: unknown platform 'Bogus': the known ones are Android, IPhonePlayer"},
    };
    for (const auto& m : more) {
        const std::string path = script("more", m.body);
        const Result r = run("'" + path + "'");
        EXPECT_EQ(r.code, 2) << m.body;
        EXPECT_EQ(r.err, path + m.where_what + "\n") << m.body;
    }
}

TEST_F(RunCommand, EveryNumberAtItsBoundIsAccepted) {
    // A line wrong on purpose after them shows that every line before it
    // was taken, without running a day of frames.
    const std::string path = script("bounds",
                                    "frame-time 0.001\n"
                                    "frame-time 1\n"
                                    "load-time 86400\n"
                                    "ads rewarded complete after 86400\n"
                                    "start 90\n"
                                    "wait 86400\n"
                                    "frames 5184000\n"
                                    "until scene 1 within 86400\n"
                                    "aim at Canvas within 86400\n"
                                    "axis Horizontal -1\n"
                                    "move 1 -1\n"
                                    "expect near Canvas (0, 0) 100000\n"
                                    "walk to (0, 0) within 86400\n"
                                    "next within 0\n"
                                    "jump\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, path + ":15: unknown step 'jump'\n");
}

TEST_F(RunCommand, AScriptRunsAtMostTwoDaysOfFrames) {
    // Each step within its bound, but together past the script's: the
    // error names the step that crosses it.
    const std::string at_60 = script("two_days",
                                     "start 90\n"
                                     "wait 86400\n"
                                     "frames 5183999\n"
                                     "frames 1\n"
                                     "expect scene 90\n");
    const Result r = run("'" + at_60 + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err,
              at_60 +
                  ":4: the script would run more than 10368000 frames (two days at 60 frames a second) "
                  "by here; this step alone may run 1\n");
    // A skill counts at its bound, two minutes of walking when not given.
    const std::string walking = script("walking",
                                       "start 90\n"
                                       "wait 86400\n"
                                       "frames 5176799\n"
                                       "walk to (1, 2)\n"
                                       "next within 0.02\n");
    const Result w = run("'" + walking + "'");
    EXPECT_EQ(w.code, 2);
    EXPECT_EQ(w.err,
              walking +
                  ":5: the script would run more than 10368000 frames (two days at 60 frames a second) "
                  "by here; this step alone may run 2\n");
    // Fine frames make a day of waiting many more of them.
    const std::string fine = script("fine", "frame-time 0.001\nstart 90\nuntil scene 91 within 86400\n");
    const Result f = run("'" + fine + "'");
    EXPECT_EQ(f.code, 2);
    EXPECT_EQ(f.err,
              fine +
                  ":3: the script would run more than 10368000 frames (two days at 60 frames a second) "
                  "by here; this step alone may run 86400000\n");
}

TEST_F(RunCommand, NotsInARowAreCountedNotNested) {
    // Deep nesting once overflowed the stack; a line of them is now read in
    // one pass and refused past the bound.
    std::string nots;
    for (int i = 0; i < 100000; ++i) nots += "not ";
    const std::string deep = script("deep", "start 90\nexpect " + nots + "scene 90\n");
    const Result d = run("'" + deep + "'");
    EXPECT_EQ(d.code, 2);
    EXPECT_EQ(d.err, deep + ":2: a condition takes at most 8 'not' in a row, got 100000\n");

    const std::string ok = script("nots",
                                  "start 90\n"
                                  "expect not not not not not not not not scene 90\n"
                                  "expect not not scene 91\n"
                                  "expect not not not scene 90\n");
    const Result r = run("'" + ok + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, ok + ":3: expected not not scene 91, found scene 90\n")) << r.out;
    EXPECT_TRUE(has(r.out, ok + ":4: expected not not not scene 90, found it holds (scene 90)\n")) << r.out;
    EXPECT_TRUE(has(r.out, "1 passed, 2 failed\n")) << r.out;
}

TEST_F(RunCommand, ScriptFilesAreReadWithinABound) {
    // An endless file ends in an error instead of filling memory.
    const Result zero = run("/dev/zero");
    EXPECT_EQ(zero.code, 2);
    EXPECT_EQ(zero.err, "/dev/zero: a script is at most 4 MiB; this one is longer\n");

    const std::string big = dir() + "uw_run_big.scn";
    {
        std::ofstream f(big, std::ios::binary);
        f << "start 90\n";
        const std::string comment(1023, '#');
        for (int i = 0; i < 4 * 1024 + 1; ++i) f << comment << "\n";
    }
    EXPECT_EQ(run("'" + big + "'").err, big + ": a script is at most 4 MiB; this one is longer\n");

    const std::string folder = dir() + "uw_run_folder.scn";
    std::filesystem::create_directories(folder);
    EXPECT_EQ(run("'" + folder + "'").err, folder + ": a directory, not a script\n");
}

TEST_F(RunCommand, OneMalformedScriptStopsEveryScriptFromRunning) {
    const std::string good = script("good", "start 90\nexpect scene 90\n");
    const std::string bad = script("bad", "start 90\nexpect scene\n");
    const Result r = run("'" + good + "' '" + bad + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, bad + ":2: scene needs a build index\n");

    EXPECT_EQ(run("").code, 2);
    EXPECT_EQ(run("--junit").code, 2);
    EXPECT_EQ(run("--fast '" + good + "'").code, 2);
    const Result missing = run("'" + dir() + "no_such.scn'");
    EXPECT_EQ(missing.code, 2);
    EXPECT_TRUE(has(missing.err, "no_such.scn: cannot read the script")) << missing.err;
}

TEST_F(RunCommand, FailedExpectationsSayWhatWasExpectedAndFound) {
    const std::string path = script("conditions",
                                    "start 90\n"
                                    "expect scene 91\n"
                                    "expect timescale 0.5\n"
                                    "expect store FixtureCount = 3\n"
                                    "expect field FixturePanel.Count = 7\n"
                                    "expect field FixturePanel.Label = none\n"
                                    "expect active Canvas/Panel\n"
                                    "expect inactive Canvas/Title\n"
                                    "expect text Canvas/Title = \"Bye\"\n"
                                    "expect log \"never written\"\n"
                                    "expect analytics Rated\n"
                                    "call FixturePanel Rate\n"
                                    "expect analytics Rated count 2\n"
                                    "expect link \"https://example.com/other\"\n"
                                    "expect ad banner show\n"
                                    "expect not ad storepage\n"
                                    "until field FixturePanel.Count = 1 within 0.5\n"
                                    "wait 1\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    const std::string where = path + ":";
    const char* lines[] = {
        "2: expected scene 91, found scene 90",
        "3: expected timescale 0.5, found timescale 1",
        "4: expected store FixtureCount = 3, found no entry FixtureCount",
        "5: expected field FixturePanel.Count = 7, found 0",
        "6: expected field FixturePanel.Label = none, found \"unset\"",
        "7: expected active Canvas/Panel, found inactive",
        "8: expected inactive Canvas/Title, found active",
        "9: expected text Canvas/Title = \"Bye\", found \"Hello\"",
        "10: expected log \"never written\", found no such line",
        "11: expected analytics Rated, found 0 events Rated",
        "13: expected analytics Rated count 2, found 1 event Rated",
        ("14: expected link \"https://example.com/other\", found links opened: "
         "https://store.example.com/apps/underworld"),
        "15: expected ad banner show, found ad calls: storepage",
        "16: expected not ad storepage, found it holds (ad calls: storepage)",
        "17: still not field FixturePanel.Count = 1 after 0.5 s: found 0",
    };
    for (const char* l : lines) EXPECT_TRUE(has(r.out, where + l + "\n")) << l << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "0 passed, 15 failed\n")) << r.out;
    // The until step gave up after half a second: 30 frames after frame 1.
    EXPECT_TRUE(has(r.out, "[    31     0.517] wait 1\n")) << r.out;
}

TEST_F(RunCommand, TheThumbsTapAndHoldButtonsAndSayWhyTheyCannotAim) {
    // The fixture counts the releases of "Enter": a tap is one, seen by
    // the time the step ends (pressed in its first frame, let go in its
    // second), and a button held half a second is one, the frame after it
    // is let go.
    const std::string fixture = script("thumbs",
                                       "start 90\n"
                                       "tap Enter\n"
                                       "expect field FixturePanel.Count = 1\n"
                                       "hold Enter for 0.5\n"
                                       "expect field FixturePanel.Count = 1\n"
                                       "frames 1\n"
                                       "expect field FixturePanel.Count = 2\n"
                                       "axis Vertical -0.5\n"
                                       "move 0.25 1\n"
                                       "aim at Canvas/Title\n"
                                       "expect near Canvas (3, 4) 1\n"
                                       "expect near Canvas (3, 0, 4) 5\n"
                                       "expect near Canvas/Nothing (0, 0) 1\n");
    const Result f = run("'" + fixture + "'");
    EXPECT_EQ(f.code, 1);
    const char* fixture_lines[] = {
        "tap Enter\n  [     3     0.050] fixture: Enter released\n[     3     0.050] expect",
        "[    34     0.567] fixture: Enter released",
        ":10: no player character in the active scene to aim with",
        ":11: expected near Canvas (3, 4) 1, found (0.00, 0.00, 0.00), 5 m away",
        ":13: expected near Canvas/Nothing (0, 0) 1: no object 'Canvas/Nothing' in the active scene",
        "4 passed, 3 failed",
    };
    for (const char* l : fixture_lines) EXPECT_TRUE(has(f.out, l)) << l << "\n" << f.out;

    // In a mission the player turns toward what it aims at, however long
    // the step allows it, and not at what is not there.
    // (Mission 1 opens on its story: the player plays once it is read.)
    const std::string mission = script("aim",
                                       "start 4\n"
                                       "next within 30\n"
                                       "aim at Levels/Level9/Compound\n"
                                       "aim at Nowhere\n"
                                       "aim at City/Buildings/Block11 within 0.05\n"
                                       "aim at City/Buildings/Block11\n"
                                       "aim at City/Buildings/Block11 within 0\n");
    const Result m = run("'" + mission + "'");
    EXPECT_EQ(m.code, 1);
    const char* mission_lines[] = {
        ":3: Levels/Level9/Compound is inactive",
        ":4: no object 'Nowhere' in the active scene",
        ":5: still not aimed at City/Buildings/Block11 after 0.05 s: 77.73264 degrees off",
        "0 passed, 3 failed",
    };
    for (const char* l : mission_lines) EXPECT_TRUE(has(m.out, l)) << l << "\n" << m.out;
    EXPECT_FALSE(has(m.out, mission + ":6:")) << "turned in the two seconds it had\n" << m.out;
    EXPECT_FALSE(has(m.out, mission + ":7:")) << "already aimed\n" << m.out;
}

TEST_F(RunCommand, TheSkillsFailWithWhatStoodInTheirWay) {
    const std::string path = script("skills",
                                    "set GameManager.CurrentLevel 1\n"
                                    "start 4\n"
                                    "next within 30\n"
                                    "click Canvas/WholeInstruction/Mission1/Close\n"
                                    "walk to Nowhere\n"
                                    "walk to Levels/Level9/Compound\n"
                                    "walk to (-115, 35) within 1\n"
                                    "shoot City/Buildings/Block12 within 1\n"
                                    "clear Levels/Level1/MeetFriend\n"
                                    "drive to (0, 0)\n"
                                    "get in Levels/Level1/MeetFriend/part1\n"
                                    "get out\n"
                                    "next within 0.5\n"
                                    "clear Levels/Level2\n"
                                    "clear Canvas\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    const char* lines[] = {
        "5: there is no Nowhere",
        "6: Levels/Level9/Compound is inactive",
        // A second of the way north up the pavement.
        "7: walk to (-115, 35): out of time after 1 s, 66 m short at (-115",
        "8: shoot Block12: Block02 stands between the player and Block12",
        "10: the player is at no vehicle's wheel",
        "11: get in part1: part1 is neither a car nor a motorbike",
        "12: get out: the player is at no vehicle's wheel",
        "13: read the story: out of time after 0.5 s, no story dialog came on show",
        "14: Levels/Level2 is inactive",
        // Nothing to clear is the script's mistake, not a cleared place.
        "9: clear MeetFriend: Levels/Level1/MeetFriend holds no gunman",
        "15: clear Canvas: Canvas holds no gunman",
    };
    for (const char* l : lines) EXPECT_TRUE(has(r.out, path + ":" + l)) << l << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "0 passed, 11 failed\n")) << r.out;
    // Each took the time it had, and no more: the walk a second, the read
    // half a second.
    EXPECT_TRUE(has(r.out, "[  1544    25.733] shoot City/Buildings/Block12 within 1\n")) << r.out;
    EXPECT_TRUE(has(r.out, "[  1581    26.350] clear Levels/Level2\n")) << r.out;
}

TEST_F(RunCommand, PlatformConditionsSayWhatWasFound) {
    // The fixture has no camera and no sound, and nothing in it touches the
    // frame rate, the cursor or quitting.
    const std::string path = script("platform",
                                    "start 90\n"
                                    "expect quit\n"
                                    "expect framerate 60\n"
                                    "expect sound paused\n"
                                    "expect not cursor visible\n"
                                    "expect cursor locked\n"
                                    "expect maincamera Canvas\n"
                                    "expect sound playing Canvas/Title\n"
                                    "expect sound playing Canvas/Nothing\n"
                                    "expect ad bigbanner consent granted\n"
                                    "call FixturePanel Rate\n"
                                    "expect ad storepage count 2\n"
                                    "expect ad interstitial 0 count 0\n"
                                    "expect ad storepage count 1\n"
                                    "expect maincamera none\n"
                                    "expect framerate -1\n"
                                    "expect not quit\n"
                                    "expect cursor visible\n"
                                    "expect cursor unlocked\n"
                                    "expect not sound paused\n"
                                    "dump Canvas/Title\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    const char* lines[] = {
        "2: expected quit, found no quit request",
        "3: expected framerate 60, found framerate -1",
        "4: expected sound paused, found sound not paused",
        "5: expected not cursor visible, found it holds (cursor visible and unlocked)",
        "6: expected cursor locked, found cursor visible and unlocked",
        "7: expected maincamera Canvas, found no main camera",
        "8: expected sound playing Canvas/Title: Canvas/Title has no AudioSource",
        "9: expected sound playing Canvas/Nothing: no object 'Canvas/Nothing' in the active scene",
        "10: expected ad bigbanner consent granted, found no ad calls",
        "12: expected ad storepage count 2, found 1 call; ad calls: storepage",
    };
    for (const char* l : lines) EXPECT_TRUE(has(r.out, path + ":" + l + "\n")) << l << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "8 passed, 10 failed\n")) << r.out;
    // A dump starts with the platform's state, each part a condition that
    // holds.
    EXPECT_TRUE(has(r.out,
                    "  platform: framerate -1; not sound paused; cursor visible; cursor unlocked; "
                    "maincamera none\n  Title\n"))
        << r.out;
}

TEST_F(RunCommand, StepsThatCannotRunAreFailuresWithTheirLine) {
    const std::string path = script("steps",
                                    "start 90\n"
                                    "click Canvas/Nothing\n"
                                    "click Canvas/Title\n"
                                    "click Canvas/Menu/Locked\n"
                                    "call Nobody Add 1\n"
                                    "call FixturePanel Jump\n"
                                    "call FixturePanel Add \"three\"\n"
                                    "call FixturePanel Add\n"
                                    "call FixturePanel Pause 1\n"
                                    "set FixturePanel.Height 3\n"
                                    "set FixturePanel.Count 2.5\n"
                                    "set FixturePanel.Items[5].value 1\n"
                                    "dump Canvas/Nothing\n"
                                    "expect field FixturePanel.Items = 3\n"
                                    "expect text FixturePanel.Count = \"0\"\n"
                                    "expect active FixturePanel.Missing\n"
                                    "call FixturePanel Show Canvas/Panel\n"
                                    "expect active Canvas/Panel\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    const char* lines[] = {
        "2: no object 'Canvas/Nothing' in the active scene",
        "3: 'Canvas/Title' has no Button",
        "4: cannot click 'Canvas/Menu/Locked': the button is not interactable",
        "5: no component or singleton named Nobody",
        "6: no operation \"Jump\" on FixturePanel",
        "7: operation \"Add\" of FixturePanel: expected a int, got text three",
        "8: operation \"Add\" of FixturePanel needs a int argument",
        "9: operation \"Pause\" of FixturePanel takes no argument",
        "10: FixturePanel.Height: no field 'Height' on FixturePanel",
        "11: FixturePanel.Count: expected a int, got float 2.5",
        "12: FixturePanel.Items[5].value: FixturePanel.Items[5] is out of range (2 elements)",
        "13: no object 'Canvas/Nothing' in the active scene",
        ("14: expected field FixturePanel.Items = 3: FixturePanel.Items is a FixtureItem[]; name one of its "
         "fields or elements"),
        "15: expected text FixturePanel.Count = \"0\": FixturePanel.Count is not a text (0)",
        "16: expected active FixturePanel.Missing: FixturePanel.Missing is none",
    };
    for (const char* l : lines) EXPECT_TRUE(has(r.out, path + ":" + l + "\n")) << l << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "1 passed, 15 failed\n")) << r.out;

    const std::string nowhere = script("nowhere", "start 7\nexpect scene 7\n");
    const Result n = run("'" + nowhere + "'");
    EXPECT_EQ(n.code, 1);
    EXPECT_TRUE(
        has(n.out, nowhere + ":1: no scene with build index 7 (the build has 0, 1, 2, 3, 4, 90, 91, 92)\n"))
        << n.out;
    EXPECT_FALSE(has(n.out, "expect scene 7")) << "the run stops where it cannot start";
}

TEST_F(RunCommand, ASingletonOrStaticMayBeSetBeforeTheStart) {
    const std::string path = script("early",
                                    "set GameManager.CurrentLevel 3\n"
                                    "set FixturePanel.Visits 7\n"
                                    "start 90\n"
                                    "expect field GameManager.CurrentLevel = 3\n"
                                    "expect field FixturePanel.Visits = 8\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 0) << r.out;
    // A component lives in a scene: before the start there is none.
    const std::string early = script("too_early", "set FixturePanel.Count 2\nstart 90\n");
    const Result e = run("'" + early + "'");
    EXPECT_EQ(e.code, 1);
    EXPECT_TRUE(has(e.out, early + ":1: no FixturePanel in the active scene\n")) << e.out;
}

TEST_F(RunCommand, ARuntimeErrorFailsTheRunUnlessExpected) {
    const std::string path =
        script("error", "start 90\nwait 0.1\ncall FixturePanel Break\nexpect scene 90\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        has(r.out, path + ":3: error logged during this step and not expected: FixturePanel on \"Manager\": "
                          "missing reference to a GameObject (in Break)\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "1 passed, 1 failed\n"));
    // `not log` does not count as expecting it.
    const std::string denied = script("denied", "start 90\ncall FixturePanel Break\nexpect not log \"x\"\n");
    EXPECT_EQ(run("'" + denied + "'").code, 1);
}

TEST_F(RunCommand, ExpectationsLookBackOverTheWholeRunHoweverLongItsLog) {
    // Far more lines than the game keeps when it is played: a scenario's
    // expectations and its error check still see every one of them.
    std::string body =
        "start 90\n"
        "call FixturePanel Break\n"
        "call FixturePanel Say \"first\"\n";
    for (size_t i = 0; i < uw::Log::kRecentLines + 100; ++i) body += "call FixturePanel Say \"tick\"\n";
    body +=
        "expect log \"fixture: first\"\n"
        "until log \"fixture: ready\" within 1\n"
        "mark\n"
        "expect not log \"fixture: first\"\n"
        "call FixturePanel Say \"last\"\n"
        "expect log \"fixture: last\"\n";
    const std::string path = script("long_log", body);
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(
        has(r.out, path + ":2: error logged during this step and not expected: FixturePanel on \"Manager\": "
                          "missing reference to a GameObject (in Break)\n"))
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_TRUE(has(r.out, "\n3 passed, 1 failed\n"))
        << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
    EXPECT_TRUE(has(r.out, "  [     1     0.017] fixture: first\n")) << "every line is printed";
}

TEST_F(RunCommand, OutputShowsStepsWithFrameAndTimeAndTheGameLog) {
    const std::string path = script("output",
                                    "frame-time 0.1\n"
                                    "start 90   # the fixture\n"
                                    "wait 1\n"
                                    "call FixturePanel Say \"hi there\"\n"
                                    "expect log \"fixture: hi there\"\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_EQ(r.out,
              "[     0     0.000] frame-time 0.1\n"
              "[     0     0.000] start 90\n"
              "  [     1     0.100] fixture: ready\n"
              "[     1     0.100] wait 1\n"
              "[    11     1.100] call FixturePanel Say \"hi there\"\n"
              "  [    11     1.100] fixture: hi there\n"
              "[    11     1.100] expect log \"fixture: hi there\"\n"
              "1 passed, 0 failed\n");
}

TEST_F(RunCommand, TheSameScenarioPrintsTheSameTwice) {
    const std::string path = script("twice",
                                    "seed 42\n"
                                    "ads rewarded complete after 0.3\n"
                                    "start 90\n"
                                    "call FixturePanel Reward\n"
                                    "call FixturePanel LoadAsync\n"
                                    "until scene 91\n"
                                    "dump\n");
    const Result a = run("'" + path + "'");
    const Result b = run("'" + path + "'");
    EXPECT_EQ(a.code, 0) << a.out;
    EXPECT_EQ(a.out, b.out);
    EXPECT_TRUE(
        has(a.out,
            "  scene 91 FixtureNext\n  Next\n    Text: enabled=true text=\"Second scene\" richText=true\n"))
        << a.out;

    // The seed is what makes a run: another one rolls other numbers.
    auto roll = [&](const char* seed) {
        const std::string p = script(std::string("roll") + seed,
                                     std::string("seed ") + seed + "\nstart 90\ncall FixturePanel Roll\n");
        const std::string out = run("'" + p + "'").out;
        const size_t at = out.find("fixture: rolled ");
        return at == std::string::npos ? std::string("no roll") : out.substr(at, out.find('\n', at) - at);
    };
    EXPECT_EQ(roll("5"), roll("5"));
    EXPECT_NE(roll("5"), roll("6"));
    EXPECT_NE(roll("5"), "no roll");
}

TEST_F(RunCommand, SeveralScriptsRunApartAndReportAsJUnit) {
    // Each script starts from a fresh process: the fixture's static visit
    // count is 1 in both.
    const std::string a = script("first", "start 90\nexpect field FixturePanel.Visits = 1\n");
    const std::string b =
        script("second", "start 90\nexpect field FixturePanel.Visits = 1\nexpect scene 3\n");
    const std::string xml = dir() + "uw_run_junit.xml";
    std::remove(xml.c_str());
    const Result r = run("--junit '" + xml + "' '" + a + "' '" + b + "'");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, "== " + a + "\n"));
    EXPECT_TRUE(has(r.out, "2 passed, 1 failed in 2 scenarios\n")) << r.out;
    const std::string x = read_file(xml);
    EXPECT_TRUE(has(x, "<testsuites tests=\"2\" failures=\"1\" errors=\"0\" skipped=\"0\" time=\"")) << x;
    EXPECT_TRUE(has(x, "<testcase classname=\"scenarios\" name=\"" + a + "\""));
    EXPECT_TRUE(
        has(x, "<failure message=\"1 passed, 1 failed\">" + b + ":3: expected scene 3, found scene 90\n"))
        << x;
    EXPECT_EQ(x.find("<failure"), x.rfind("<failure")) << "only the second script failed";
}

// The number in `time="..."` of the test case for `file`.
double junit_time(const std::string& x, const std::string& file) {
    const size_t at = x.find("name=\"" + file + "\" time=\"");
    if (at == std::string::npos) return -1;
    return std::atof(x.c_str() + at + file.size() + 14);
}

TEST_F(RunCommand, JUnitTimesAreWallClockAndTheGameClockIsAProperty) {
    // An hour in 3600 frames of a second: the report's time is what the run
    // took, far less than the hour it covered. A frame moves game time by a
    // third of a second at most, so the game clock covers a third of it.
    const std::string hour = script("hour", "frame-time 1\nstart 90\nwait 3600\nexpect scene 90\n");
    const std::string xml = dir() + "uw_run_junit.xml";
    EXPECT_EQ(run("--junit '" + xml + "' '" + hour + "'").code, 0);
    const std::string x = read_file(xml);
    const double t = junit_time(x, hour);
    EXPECT_GE(t, 0) << x;
    EXPECT_LT(t, 600) << x;
    EXPECT_TRUE(has(x,
                    "      <properties>\n"
                    "        <property name=\"frames\" value=\"3601\"/>\n"
                    "        <property name=\"game_time\" value=\"1200.333\"/>\n"
                    "        <property name=\"engine_real_time\" value=\"3601.000\"/>\n"
                    "      </properties>\n"))
        << x;
}

TEST_F(RunCommand, AMalformedScriptIsAnErrorInTheJUnitReport) {
    const std::string good = script("good", "start 90\nexpect scene 90\n");
    const std::string bad = script("bad", "start 90\nexpect scene\n");
    const std::string missing = dir() + "no_such.scn";
    const std::string xml = dir() + "uw_run_junit.xml";
    std::remove(xml.c_str());
    const Result r = run("--junit '" + xml + "' '" + good + "' '" + bad + "' '" + missing + "'");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.out, "");
    const std::string x = read_file(xml);
    EXPECT_TRUE(has(x, "<testsuites tests=\"3\" failures=\"0\" errors=\"2\" skipped=\"1\"")) << x;
    EXPECT_TRUE(has(x, "name=\"" + bad + "\" time=\"")) << x;
    EXPECT_TRUE(
        has(x, "<error type=\"malformed script\" message=\"" + bad + ":2: scene needs a build index\">"))
        << x;
    EXPECT_TRUE(
        has(x, "<error type=\"malformed script\" message=\"" + missing + ": cannot read the script\">"))
        << x;
    // The good one did not run: nothing runs while a script is malformed.
    const size_t good_case = x.find("name=\"" + good + "\"");
    ASSERT_NE(good_case, std::string::npos) << x;
    EXPECT_EQ(x.find("<skipped message=\"not run: another script is malformed\"/>"),
              x.find("<skipped", good_case))
        << x;
    EXPECT_FALSE(has(x, "<system-out>")) << x;
}

TEST_F(RunCommand, TheStoreStartsEmptyUnlessADataDirIsGiven) {
    const std::string save = script("save",
                                    "store set int FixtureCount 41\n"
                                    "start 90\n"
                                    "call FixturePanel Add 1\n"
                                    "call FixturePanel Save\n"
                                    "expect store FixtureCount = 42\n");
    const std::string load = script("load", "start 90\nexpect field FixturePanel.Count = 42\n");
    const std::string data = dir() + "data";
    const std::string tmp = dir() + "tmp";
    std::filesystem::remove_all(data);
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);

    EXPECT_EQ(run("--data-dir '" + data + "' '" + save + "'").code, 0);
    EXPECT_EQ(run("--data-dir '" + data + "' '" + load + "'").code, 0) << "the save is read back";
    // Without one, every run has a fresh directory of its own, removed after.
    const Result fresh = run("'" + load + "'", "TMPDIR='" + tmp + "'");
    EXPECT_EQ(fresh.code, 1);
    EXPECT_TRUE(has(fresh.out, "expected field FixturePanel.Count = 42, found 0")) << fresh.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp));

    const std::string file = dir() + "not_a_dir";
    uw::testing::write_file(file, "x");
    const Result bad = run("--data-dir '" + file + "' '" + load + "'");
    EXPECT_EQ(bad.code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_TRUE(has(bad.err, "underworld run: ")) << bad.err;
}

TEST_F(RunCommand, TheLanguageReachesAnyObjectItsListsAndWhatIsGone) {
    const std::string path = script("reach",
                                    "start 90\n"
                                    // Set before the first frame: the start then loads the count
                                    // over the one set here, and keeps the speed.
                                    "  set FixturePanel.Count 7\n"
                                    "  set FixturePanel.Speed 2.5\n"
                                    "  set Manager:FixturePanel.Items []\n"
                                    "expect field FixturePanel.Count = 0\n"
                                    "expect field FixturePanel.Speed = 2.5\n"
                                    "expect count FixturePanel.Items = 0\n"
                                    // A component on an object, on one under it, or nowhere there.
                                    "call Manager FixturePanel Add 2\n"
                                    "call Manager FixturePanel Add\n"
                                    "call Canvas FixturePanel Add 1\n"
                                    "call Nowhere FixturePanel Add 1\n"
                                    "expect field FixturePanel.Count = 2\n"
                                    "expect field Canvas/Panel:Text.text = \"Panel open\"\n"
                                    "expect field Canvas:Text.text = \"Hello\"\n"
                                    "expect field Canvas/Bar:Slider.value = 1\n"
                                    "set Canvas/Volume:Slider.value 0.25\n"
                                    "expect field Canvas/Volume.value = 0.25\n"
                                    "expect count FixturePanel.Speed = 1\n"
                                    "set FixturePanel.Speed []\n"
                                    // Destroyed at the end of the frame: there until then.
                                    "call FixturePanel Remove Canvas/Panel\n"
                                    "expect not gone Canvas/Panel\n"
                                    "frames 1\n"
                                    "expect gone Canvas/Panel\n"
                                    "expect not gone Canvas/Panel\n"
                                    "expect gone Canvas/Nothing\n"
                                    "expect not gone Canvas/Title\n"
                                    // Lines counted since the mark.
                                    "mark\n"
                                    "call FixturePanel Say \"tick\"\n"
                                    "call FixturePanel Say \"tick\"\n"
                                    "expect log \"fixture: tick\" count 2\n"
                                    "expect log \"fixture: tick\" count 1\n"
                                    "expect log \"fixture: ready\" count 0\n"
                                    // The game's flushes since the mark; the script's own do not count.
                                    "expect not store flushed\n"
                                    "call FixturePanel Save\n"
                                    "store set int Other 1\n"
                                    "expect store flushed count 1\n"
                                    "mark\n"
                                    "expect store flushed\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 1);
    const char* lines[] = {
        "9: operation \"Add\" of FixturePanel needs a int argument",
        "10: Canvas has no FixturePanel, nor has anything under it",
        "11: no object 'Nowhere' in the active scene",
        "15: expected field Canvas/Bar:Slider.value = 1: Canvas/Bar has no Slider, nor has anything under it",
        "18: expected count FixturePanel.Speed = 1: FixturePanel.Speed is not a list",
        "19: FixturePanel.Speed is not a list",
        "24: expected not gone Canvas/Panel, found it holds (destroyed)",
        "25: expected gone Canvas/Nothing: no object 'Canvas/Nothing' has been in this scene",
        "31: expected log \"fixture: tick\" count 1, found 2 such lines",
        "38: expected store flushed, found 0 flushes",
    };
    for (const char* l : lines) EXPECT_TRUE(has(r.out, path + ":" + l + "\n")) << l << "\n" << r.out;
    EXPECT_TRUE(has(r.out, "14 passed, 10 failed\n")) << r.out;
    // The lines set before the first frame show under their start, at the
    // load frame's clock.
    EXPECT_TRUE(has(r.out,
                    "[     0     0.000] start 90\n"
                    "[     1     0.017]   set FixturePanel.Count 7\n"
                    "[     1     0.017]   set FixturePanel.Speed 2.5\n"
                    "[     1     0.017]   set Manager:FixturePanel.Items []\n"
                    "  [     1     0.017] fixture: ready\n"))
        << r.out;
}

TEST_F(RunCommand, ARestartEndsTheProcessAndStartsAgainOnTheSameSaves) {
    const std::string tmp = dir() + "restart_tmp";
    std::filesystem::remove_all(tmp);
    std::filesystem::create_directories(tmp);
    const std::string path = script("restart",
                                    "store set int FixtureCount 40\n"
                                    "start 90\n"
                                    "expect field FixturePanel.Visits = 1\n"
                                    "call FixturePanel Add 1\n"
                                    "call FixturePanel Save\n"
                                    "set FixturePanel.Visits 5\n"
                                    "expect scene 91\n"
                                    "restart\n"
                                    "platform IPhonePlayer\n"
                                    "start 90\n"
                                    // The static is as a new process has it; the save is kept.
                                    "expect field FixturePanel.Visits = 1\n"
                                    "expect field FixturePanel.Count = 41\n"
                                    "key down Escape\n"
                                    "frames 1\n"
                                    "expect inactive Canvas/Panel\n");
    const std::string xml = dir() + "uw_run_restart.xml";
    const Result r = run("--junit '" + xml + "' '" + path + "'", "TMPDIR='" + tmp + "'");
    EXPECT_EQ(r.code, 1) << r.out;
    EXPECT_TRUE(has(r.out,
                    "[     1     0.017] restart\n"
                    "[     0     0.000] platform IPhonePlayer\n"
                    "[     0     0.000] start 90\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, path + ":7: expected scene 91, found scene 90\n")) << r.out;
    EXPECT_TRUE(has(r.out, "\n4 passed, 1 failed\n")) << "one tally for the whole script\n" << r.out;
    EXPECT_EQ(r.out.find(" passed, "), r.out.rfind(" passed, ")) << r.out;
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "the saves of both runs go with the script";
    // The report covers both runs: their frames add up.
    EXPECT_TRUE(has(read_file(xml), "<property name=\"frames\" value=\"3\"/>")) << read_file(xml);
}

TEST_F(RunCommand, AnInterstitialCanBeUnavailable) {
    // The back key on Android asks for interstitial 0 and opens the panel:
    // with no interstitial to show, the request is still made, and the
    // game goes on.
    const std::string path = script("no_interstitial",
                                    "ads interstitial unavailable\n"
                                    "start 90\n"
                                    "key down Escape\n"
                                    "frames 1\n"
                                    "key up Escape\n"
                                    "expect ad interstitial 0 count 1\n"
                                    "expect ad interstitial 0 unavailable count 1\n"
                                    "expect active Canvas/Panel\n");
    const Result r = run("'" + path + "'");
    EXPECT_EQ(r.code, 0) << r.out;
    const std::string available = script("interstitial",
                                         "start 90\nkey down Escape\nframes 1\n"
                                         "expect not ad interstitial 0 unavailable\n");
    EXPECT_EQ(run("'" + available + "'").code, 0);
}

// Whether python's XML parser reads the file, and what it says when not.
std::string xml_parse_error(const std::string& file) {
    const std::string out = file + ".parse";
    const std::string cmd = "python3 -c 'import sys, xml.etree.ElementTree as E; E.parse(sys.argv[1])' '" +
                            file + "' > '" + out + "' 2>&1";
    const int status = std::system(cmd.c_str());
    return status == 0 ? "" : "status " + std::to_string(status) + ": " + read_file(out);
}

TEST_F(RunCommand, TheJUnitReportIsWellFormedWhateverBytesTheScriptsHold) {
    // Bytes that are not UTF-8 (a lone continuation, a cut sequence, an
    // overlong slash, a surrogate), control characters XML forbids, and
    // markup: in the game's log, in a failure and in the script's name.
    const std::string junk = "\xff \xc3 \xc0\xaf \xed\xa0\x80 \x01\x1b[31m \xef\xbf\xbe <&>\\\"'";
    const std::string path = script("bytes\x01", "start 90\ncall FixturePanel Say \"" + junk +
                                                     "\"\nexpect text Canvas/Title = \"" + junk + "\"\n");
    const std::string xml = dir() + "uw_run_bytes.xml";
    std::remove(xml.c_str());
    EXPECT_EQ(run("--junit '" + xml + "' '" + path + "'").code, 1);
    EXPECT_EQ(xml_parse_error(xml), "") << read_file(xml);
    EXPECT_TRUE(has(read_file(xml), "fixture: \xef\xbf\xbd \xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd"))
        << read_file(xml);
    EXPECT_TRUE(has(read_file(xml), "&lt;&amp;&gt;&quot;'")) << read_file(xml);
    // Valid UTF-8 comes through as it is.
    const std::string words =
        script("words", "start 90\ncall FixturePanel Say \"caf\xc3\xa9 \xe2\x86\x96\"\n");
    EXPECT_EQ(run("--junit '" + xml + "' '" + words + "'").code, 0);
    EXPECT_TRUE(has(read_file(xml), "fixture: caf\xc3\xa9 \xe2\x86\x96")) << read_file(xml);
    // A malformed script's message carries its bytes too.
    const std::string bad = script("bad_bytes", "start 90\njump\xfe\x02\n");
    EXPECT_EQ(run("--junit '" + xml + "' '" + bad + "'").code, 2);
    EXPECT_EQ(xml_parse_error(xml), "") << read_file(xml);
}

TEST_F(RunCommand, TheJUnitReportGoesOnlyToARegularFileOrANewOne) {
    const std::string good = script("good", "start 90\nexpect scene 90\n");
    const std::string target = dir() + "uw_run_link_target";
    uw::testing::write_file(target, "keep me");
    const std::string link = dir() + "uw_run_link.xml";
    std::filesystem::remove(link);
    std::filesystem::create_symlink(target, link);
    const std::string fifo = dir() + "uw_run_fifo.xml";
    std::filesystem::remove(fifo);
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir() + "uw_run_folder.xml";
    std::filesystem::create_directories(folder);
    const struct {
        std::string path, what;
    } cases[] = {
        {link, "a symbolic link"},
        {fifo, "a FIFO"},
        {"/dev/null", "a device"},
        {folder, "a directory"},
    };
    const Result nowhere = run("--junit '" + dir() + "no_folder/report.xml' '" + good + "'");
    EXPECT_EQ(nowhere.code, 2);
    EXPECT_EQ(nowhere.out, "");
    EXPECT_EQ(nowhere.err, "underworld run: --junit " + dir() +
                               "no_folder/report.xml cannot be made: there is no folder " + dir() +
                               "no_folder\n");
    for (const auto& c : cases) {
        const Result r = run("--junit '" + c.path + "' '" + good + "'");
        EXPECT_EQ(r.code, 2) << c.path;
        EXPECT_EQ(r.out, "") << "nothing runs: " << c.path;
        EXPECT_EQ(r.err, "underworld run: --junit " + c.path + " is " + c.what +
                             ": the report is written only to a regular file or a new one\n");
    }
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), "keep me");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(dir()).parent_path()))
        for (const std::string& p : {link, fifo})
            EXPECT_NE(e.path().string().rfind(p + ".", 0), 0u) << "no report left beside " << p;

    // A regular file is replaced whole; a new one is made.
    const std::string file = dir() + "uw_run_regular.xml";
    uw::testing::write_file(file, "old");
    EXPECT_EQ(run("--junit '" + file + "' '" + good + "'").code, 0);
    EXPECT_TRUE(has(read_file(file), "<testsuites tests=\"1\""));
    std::filesystem::remove(file);
    EXPECT_EQ(run("--junit '" + file + "' '" + good + "'").code, 0);
    EXPECT_TRUE(has(read_file(file), "<testsuites tests=\"1\""));
}

}  // namespace
