// Replays through the program as a player and a developer use them: a
// session played, its replay played back to the same log and the same
// outcome, written out as a scenario that passes, cut or killed and still
// played up to its last whole frame, and refused clearly when it is not a
// replay this program can play.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/replay/Reader.h"
#include "support/Files.h"
#include "support/Program.h"

namespace {

using uw::testing::ProgramRun;
using uw::testing::read_file;
using uw::testing::run_underworld;
using uw::testing::TempDir;
using uw::testing::write_file;

ProgramRun replay(const std::string& file, const std::string& more = "") {
    return run_underworld("replay '" + file + "' " + more);
}

// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> lines_after(const std::string& text, const std::string& prefix) {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        const std::string line = text.substr(at, nl - at);
        if (line.starts_with(prefix)) out.push_back(line.substr(prefix.size()));
        at = nl + 1;
    }
    return out;
}

std::string line_starting(const std::string& text, const std::string& prefix) {
    const auto found = lines_after(text, prefix);
    return found.empty() ? std::string() : prefix + found.back();
}

// The bot's mission 1, won, kept as a replay (once per test program).
const std::string& bot_replay() {
    static const std::string path = [] {
        std::string p = uw::testing::test_path("bot_mission_1.replay");
        const ProgramRun bot = run_underworld("autoplay --mission 1 --replay-out '" + p + "'");
        EXPECT_EQ(bot.code, 0) << bot.out << bot.err;
        EXPECT_NE(bot.err.find("this session's replay is " + p), std::string::npos) << bot.err;
        return p;
    }();
    return path;
}

TEST(Replay, ALineModeSessionPlaysBackToTheSameLogByteForByteAndTheSameOutcome) {
    TempDir dir;
    const std::string file = dir.file("session.replay");
    // Consent, the loading texts, Play, mission 1, the first vehicle, the
    // briefing's Play; the story so far with its Next twice; the back key
    // pauses; a virtual button tapped; quit.
    const ProgramRun session =
        run_underworld("play --verbose --data-dir '" + dir.file("saves") + "' --replay-out '" + file + "'",
                       "1\nw 9\n1\n1\nw 3\n4\nw 1\n1\nw 25\n1\n1\nw 2\nback\nw 1\ntap Enter\nw 2\nq\n");
    ASSERT_EQ(session.code, 0) << session.out << session.err;
    EXPECT_NE(session.err.find("this session's replay is " + file), std::string::npos) << session.err;

    // Nothing of the player's saves is near it: no data directory at all.
    const std::string home = dir.file("home");
    const ProgramRun played = run_underworld(
        "replay '" + file + "'", "", "HOME='" + home + "' UNDERWORLD_DATA='" + dir.file("elsewhere") + "'");
    ASSERT_EQ(played.code, 0) << played.out << played.err;
    const auto logged = lines_after(session.out, "   . ");
    ASSERT_GT(logged.size(), 2u) << session.out;
    EXPECT_EQ(lines_after(played.out, "["), [&] {
        std::vector<std::string> v;
        for (const std::string& l : logged) v.push_back(l.substr(1));  // after its "["
        return v;
    }()) << played.out;
    EXPECT_NE(played.out.find("outcome: no mission won or lost; 0 coins (as many as at the start)"),
              std::string::npos)
        << played.out;
    EXPECT_NE(played.out.find("replay: as the session went: the same " + std::to_string(logged.size()) +
                              " log lines, and the same outcome"),
              std::string::npos)
        << played.out;
    EXPECT_FALSE(std::filesystem::exists(home));
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
}

TEST(Replay, ASessionOnDamagedSavesPlaysBackWithWhatTheStoreFoundAtItsStart) {
    TempDir dir;
    std::filesystem::create_directories(dir.file("saves"));
    write_file(dir.file("saves/settings.save"), "not a save at all");
    const std::string file = dir.file("damaged.replay");
    const ProgramRun session = run_underworld(
        "play --verbose --data-dir '" + dir.file("saves") + "' --replay-out '" + file + "'", "1\nw 2\nq\n");
    ASSERT_EQ(session.code, 0) << session.err;
    EXPECT_NE(session.out.find("error: settings lost"), std::string::npos) << session.out;
    const ProgramRun played = replay(file, "--scenario '" + dir.file("damaged.scn") + "'");
    EXPECT_EQ(played.code, 0) << played.out;
    EXPECT_NE(played.out.find("error: settings lost"), std::string::npos) << played.out;
    EXPECT_NE(played.out.find("replay: as the session went"), std::string::npos) << played.out;
    EXPECT_EQ(run_underworld("run '" + dir.file("damaged.scn") + "'").code, 0)
        << "the script's own store finds nothing damaged\n"
        << read_file(dir.file("damaged.scn"));
}

TEST(Replay, TheBotsWonMissionPlaysBackWonAndAsAScenarioThatPasses) {
    const ProgramRun played = replay(bot_replay());
    ASSERT_EQ(played.code, 0) << played.out << played.err;
    EXPECT_EQ(line_starting(played.out, "outcome: "),
              "outcome: mission 1 won; 12000 coins (12000 more than at the start)");
    EXPECT_NE(line_starting(played.out, "replay: as the session went: the same ")
                  .find(" log lines, and the same outcome"),
              std::string::npos)
        << played.out;

    TempDir dir;
    const std::string script = dir.file("mission_1.scn");
    const ProgramRun written = replay(bot_replay(), "--scenario '" + script + "'");
    ASSERT_EQ(written.code, 0) << written.out << written.err;
    EXPECT_EQ(lines_after(written.out, "["), lines_after(played.out, "["))
        << "writing a script changes nothing";
    const std::string text = read_file(script);
    for (const char* step :
         {"seed 1\n", "frame-time 0.03333333333333333\n", "start 0\n", "click Canvas/Consent/Panel/Yes\n",
          "axis Vertical 1\n", "expect scene 1\n", "expect store COINS_EARNED = 12000\n"})
        EXPECT_NE(text.find(step), std::string::npos) << step << "\n" << text.substr(0, 2000);
    const ProgramRun run = run_underworld("run '" + script + "'");
    EXPECT_EQ(run.code, 0) << run.out.substr(run.out.size() > 3000 ? run.out.size() - 3000 : 0);
    EXPECT_NE(run.out.find(" passed, 0 failed"), std::string::npos);

    const ProgramRun early = replay(bot_replay(), "--until 10");
    EXPECT_EQ(early.code, 0);
    EXPECT_EQ(line_starting(early.out, "replay: "),
              "replay: 300 frames, 10.0 s of the session, stopped there as --until asked");
    const auto early_log = lines_after(early.out, "["), full_log = lines_after(played.out, "[");
    ASSERT_LE(early_log.size(), full_log.size());
    EXPECT_TRUE(std::equal(early_log.begin(), early_log.end(), full_log.begin()));
}

TEST(Replay, CutAtEveryThousandthByteItPlaysToItsLastWholeFrameOrIsRefusedClearly) {
    const std::string whole = read_file(bot_replay());
    const auto full_log = lines_after(replay(bot_replay()).out, "[");
    ASSERT_GT(whole.size(), 10000u);
    TempDir dir;
    const std::string cut_file = dir.file("cut.replay");
    for (size_t cut = 1000; cut < whole.size(); cut += 1000) {
        write_file(cut_file, whole.substr(0, cut));
        const ProgramRun played = replay(cut_file);
        uw::replay::Reader reader;
        std::string error;
        if (!reader.read(cut_file, whole.substr(0, cut), "0.1.0", error)) {
            EXPECT_EQ(played.code, 2) << cut;
            EXPECT_NE(played.err.find(error), std::string::npos) << cut << ": " << played.err;
            EXPECT_NE(error.find("cut short"), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(reader.check(error)) << error;
        EXPECT_EQ(played.code, 0) << cut << ": " << played.out << played.err;
        EXPECT_NE(played.out.find("this is its first " + std::to_string(reader.frames()) + " frames"),
                  std::string::npos)
            << cut << ": " << line_starting(played.out, "replay: ");
        // What it played is the session as it went, up to there.
        const auto log = lines_after(played.out, "[");
        ASSERT_LE(log.size(), full_log.size()) << cut;
        EXPECT_TRUE(std::equal(log.begin(), log.end(), full_log.begin())) << cut;
    }
}

TEST(Replay, AKilledSessionLeavesAReplayThatPlaysUpToItsLastWholeFrame) {
    TempDir dir;
    const std::string file = dir.file("killed.replay");
    const char* bin = std::getenv("UNDERWORLD_BIN");
    ASSERT_NE(bin, nullptr);
    // Consent and ten seconds of the loading scene, then the player waits at
    // the main menu until the session is killed.
    const int status = std::system(("(printf '1\\nw 9\\n'; sleep 3) | timeout -s KILL 2 '" +
                                    std::string(bin) + "' play --data-dir '" + dir.file("saves") +
                                    "' --replay-out '" + file + "' >/dev/null 2>&1")
                                       .c_str());
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 137) << "killed, not ended: " << status;
    const ProgramRun played = replay(file);
    EXPECT_EQ(played.code, 0) << played.out << played.err;
    // It ran 600 frames; the last line it wrote began the 571st, with the
    // idle second before it.
    EXPECT_NE(played.out.find("replay: the session did not close (it was killed, or the file was cut short): "
                              "this is its first 571 frames"),
              std::string::npos)
        << line_starting(played.out, "replay: ");
}

TEST(Replay, WhatIsNoReplayThisProgramCanPlayIsAClearErrorNamingTheFile) {
    TempDir dir;
    std::string other = read_file(bot_replay());
    other.replace(other.find("version 0.1.0"), 13, "version 0.0.9");
    write_file(dir.file("other.replay"), other);
    write_file(dir.file("billion.replay"),
               "underworld replay 1\nversion 0.1.0\nseed 1\nframe-time 0.02\nload-time "
               "0.5\nstart 0\nframes\n1000000000\n");
    write_file(
        dir.file("nowhere.replay"),
        "underworld replay 1\nversion 0.1.0\nseed 1\nframe-time 0.02\nload-time 0.5\nstart 77\nframes\n5\n");
    write_file(dir.file("lost.replay"),
               "underworld replay 1\nversion 0.1.0\nseed 1\nframe-time 0.02\nload-time "
               "0.5\nstart 0\nframes\n5 click Canvas/NoSuchButton\n");
    ASSERT_EQ(::mkfifo(dir.file("fifo.replay").c_str(), 0644), 0);
    const struct {
        std::string file;
        int code;
        std::string said;
    } cases[] = {
        {"other.replay", 2, "other.replay:2: a replay of underworld '0.0.9'; this is underworld 0.1.0"},
        {"billion.replay", 2, "billion.replay:8: a line of frames needs a whole number from 1 to 10368000"},
        {"fifo.replay", 2, "fifo.replay: not a replay but a FIFO"},
        {"missing.replay", 2, "missing.replay: cannot read the replay: No such file or directory"},
        {"nowhere.replay", 2,
         "nowhere.replay: the session starts at scene 77, which this build does not have"},
        {"lost.replay", 1,
         "lost.replay:8: before frame 5, scene 0 holds no Canvas/NoSuchButton: the game here does not go as "
         "it "
         "went"},
    };
    for (const auto& c : cases) {
        const ProgramRun r = replay(dir.file(c.file));
        EXPECT_EQ(r.code, c.code) << c.file << "\n" << r.out << r.err;
        EXPECT_NE((r.err + r.out).find(c.said), std::string::npos) << c.file << "\n" << r.err << r.out;
    }
}

TEST(Replay, EverySessionLeavesItsReplayBesideTheSavesAndTheLatestTwentyAreKept) {
    TempDir dir;
    const std::string replays = dir.file("saves/replays");
    std::filesystem::create_directories(replays);
    for (int day = 1; day <= 25; ++day)
        write_file(replays + "/202601" + (day < 10 ? "0" : "") + std::to_string(day) + "-120000.replay",
                   "old");
    write_file(replays + "/notes.txt", "the player's own");
    const ProgramRun session = run_underworld("play --data-dir '" + dir.file("saves") + "'", "w 1\nq\n");
    ASSERT_EQ(session.code, 0) << session.out << session.err;
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(replays))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names.size(), 21u);
    EXPECT_EQ(names.front(), "20260107-120000.replay") << "the oldest went";
    EXPECT_EQ(names.back(), "notes.txt");
    const std::string latest = replays + "/" + names[names.size() - 2];
    EXPECT_NE(session.err.find("this session's replay is " + latest), std::string::npos) << session.err;
    EXPECT_EQ(replay(latest).code, 0);

    // --replay-out names one: a new file or a replay, nothing else.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0644), 0);
    std::filesystem::create_symlink(dir.file("elsewhere"), dir.file("link"));
    const std::string save = read_file(dir.file("saves/settings.save"));
    std::filesystem::copy_file(dir.file("saves/settings.save"), dir.file("save"));
    for (const char* bad : {"fifo", "link", "save", "saves"}) {
        const ProgramRun r = run_underworld(
            "play --data-dir '" + dir.file("saves") + "' --replay-out '" + dir.file(bad) + "'", "q\n");
        EXPECT_EQ(r.code, 2) << bad;
        EXPECT_NE(r.err.find("cannot write the replay to " + dir.file(bad)), std::string::npos) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("elsewhere")));
    EXPECT_EQ(read_file(dir.file("save")), save) << "a mistyped --replay-out costs nothing";
    const ProgramRun again = run_underworld(
        "play --data-dir '" + dir.file("saves") + "' --replay-out '" + latest + "'", "w 1\nq\n");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(replay(latest).code, 0) << "a replay may be written over";
}

}  // namespace
