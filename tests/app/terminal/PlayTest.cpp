// `underworld play` driven the way a player types: numbers to click, a wait,
// straight through the menus into a mission, on saves of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/Program.h"

namespace {

using Played = uw::testing::ProgramRun;

Played play(const std::string& input, const std::string& data_dir) {
    return uw::testing::run_underworld("play --data-dir '" + data_dir + "'", input);
}

TEST(Play, FromTheConsentQuestionIntoAMissionAndTheSavesRemain) {
    const std::string dir = ::testing::TempDir() + "uw_play_saves";
    std::filesystem::remove_all(dir);
    // Yes to the adverts, wait out the loading texts, Play, mission 1, the
    // first vehicle's Play.
    const Played first = play("1\nw 9\n1\n1\nw 3\n4\nw 1\nq\n", dir);
    EXPECT_EQ(first.code, 0) << first.out;
    EXPECT_NE(first.out.find("== Loading (scene 0)"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("== MainMenu (scene 1)"), std::string::npos);
    EXPECT_NE(first.out.find("== LevelSelection (scene 2)"), std::string::npos);
    EXPECT_NE(first.out.find("== VehicleSelection (scene 3)"), std::string::npos);
    EXPECT_NE(first.out.find("== Mission (scene 4)"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir + "/settings.save"));

    // The answer was saved: a second start goes to the main menu by itself.
    const Played second = play("w 10\nq\n", dir);
    EXPECT_EQ(second.code, 0);
    EXPECT_EQ(second.out.find("[1] Yes"), std::string::npos) << second.out;
    EXPECT_NE(second.out.find("== MainMenu (scene 1)"), std::string::npos) << second.out;
}

TEST(Play, ANumberThatIsNoChoiceIsAnsweredAndTheGameGoesOn) {
    const std::string dir = ::testing::TempDir() + "uw_play_wrong";
    std::filesystem::remove_all(dir);
    const Played p = play("42\nhello\n1\nq\n", dir);
    EXPECT_EQ(p.code, 0);
    EXPECT_NE(p.out.find("no such choice: 42"), std::string::npos) << p.out;
    EXPECT_NE(p.out.find("no such choice: hello"), std::string::npos);
}

// What follows `marker` in the output, up to the next prompt echo.
std::string after(const std::string& out, const std::string& marker) {
    const size_t at = out.find(marker);
    if (at == std::string::npos) return {};
    const size_t end = out.find("\n> ", at + marker.size());
    return out.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

TEST(Play, LinesListOnlyTheButtonsWithinReachLabelTheHudAndTellWhatThePlatformDid) {
    const std::string dir = ::testing::TempDir() + "uw_play_lines";
    std::filesystem::remove_all(dir);
    // Consent, the main menu's rating panel and its close, More games, then
    // Play, the first mission, the first vehicle, the briefing's Play; the
    // story so far, its two lines passed with Next, and the briefing's Play
    // again.
    const Played p = play("1\nw 9\n4\n6\n5\n1\n1\nw 3\n4\nw 1\n1\nw 25\n1\n1\nw 2\n1\nq\n", dir);
    EXPECT_EQ(p.code, 0) << p.out;
    const std::string rating = after(p.out, "> 4\n");
    EXPECT_NE(rating.find("Enjoying Underworld?"), std::string::npos) << rating;
    EXPECT_EQ(rating.find("<b>"), std::string::npos) << "rich text shows without its tags\n" << rating;
    EXPECT_NE(rating.find("[1] Star1"), std::string::npos) << rating;
    EXPECT_EQ(rating.find("Free coins"), std::string::npos) << "the menu is beneath the panel\n" << rating;
    EXPECT_NE(after(p.out, "> 5\n").find("   ! opens https://store.example.com/developer/underworld-studio"),
              std::string::npos)
        << p.out;
    EXPECT_NE(p.out.find("[2] Mission 2 (not available)"), std::string::npos) << p.out;
    const std::string mission = p.out.substr(p.out.rfind("== Mission (scene 4)"));
    for (const char* line : {"   Time 00:", "   Coins $ 0", "   Auto head-shot ", "   Auto-aim ",
                             "   Auto-reload ", "   Health [", "] Pause"})
        EXPECT_NE(mission.find(line), std::string::npos) << line << "\n" << mission;
}

TEST(Play, AWaitTooLongOrNotANumberAndUnknownTapsAreRefusedAndTheGameGoesOn) {
    const std::string dir = ::testing::TempDir() + "uw_play_bounds";
    std::filesystem::remove_all(dir);
    const std::string too_long(5000, 'x');
    const Played p =
        play("w 1e7\nw 1e300\nw nan\nw inf\nw -1\nw soon\ntap Horn\n" + too_long + "\nw 0.5\nq\n", dir);
    EXPECT_EQ(p.code, 0) << p.out;
    const char* refused_tap =
        "tap needs a virtual button: Enter, BEnter, Exit, BExit, NextWeapon, PreviousWeapon or Reload, not "
        "'Horn'";
    for (const char* said :
         {"w 1e7 is too long: at most 3600 s (an hour) at once",
          "w 1e300 is too long: at most 3600 s (an hour) at once", "w needs a number of seconds, got 'nan'",
          "w needs a number of seconds, got 'inf'", "w needs a number of seconds above 0, got '-1'",
          "w needs a number of seconds, got 'soon'", refused_tap,
          "that line is too long (at most 4096 characters)"})
        EXPECT_NE(p.out.find(said), std::string::npos) << said << "\n" << p.out;
    // The game went on: the half second passed.
    EXPECT_NE(p.out.find("time 1.0 s"), std::string::npos) << p.out;
}

TEST(Play, AnUnusableDataDirectoryIsAClearErrorAndExitsNonZero) {
    const Played p = play("q\n", "/proc/uw-cannot-be-made");
    EXPECT_NE(p.code, 0);
    EXPECT_NE(p.err.find("underworld play:"), std::string::npos) << p.err;
}

}  // namespace
