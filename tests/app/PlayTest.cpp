// `underworld play` driven the way a player types: numbers to click, a wait,
// straight through the menus into a mission, on saves of its own.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Played {
    int code = -1;
    std::string out;
};

Played play(const std::string& input, const std::string& data_dir) {
    const char* bin = std::getenv("UNDERWORLD_BIN");
    EXPECT_NE(bin, nullptr) << "UNDERWORLD_BIN is not set";
    const std::string base =
        ::testing::TempDir() + "uw_play_" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::ofstream(base + ".in") << input;
    const std::string cmd = std::string("'") + (bin ? bin : "underworld") + "' play --data-dir '" + data_dir +
                            "' <'" + base + ".in' >'" + base + ".out' 2>&1";
    const int status = std::system(cmd.c_str());
    Played p;
    p.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(base + ".out");
    std::ostringstream s;
    s << in.rdbuf();
    p.out = s.str();
    return p;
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

TEST(Play, AnUnusableDataDirectoryIsAClearErrorAndExitsNonZero) {
    const Played p = play("q\n", "/proc/uw-cannot-be-made");
    EXPECT_NE(p.code, 0);
    EXPECT_NE(p.out.find("underworld play:"), std::string::npos) << p.out;
}

}  // namespace
