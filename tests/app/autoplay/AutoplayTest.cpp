// `underworld autoplay` as a user runs it: the lines it prints, the same
// for the same seed; its exit saying whether every mission was won; a
// locked mission said so; the shop between missions; and the command
// lines it refuses.

#include "app/autoplay/Autoplay.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Result {
    int code = -1;
    std::string out, err;
};

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

class Autoplay : public ::testing::Test {
protected:
    // The process too: other checkouts run the same test at the same time.
    std::string dir() const {
        return ::testing::TempDir() + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
               std::to_string(::getpid()) + "_";
    }
    Result program(const std::string& command) {
        const char* bin = std::getenv("UNDERWORLD_BIN");
        EXPECT_NE(bin, nullptr) << "UNDERWORLD_BIN is not set";
        const std::string out = dir() + "out", err = dir() + "err";
        const std::string cmd = std::string("'") + (bin ? bin : "underworld") + "' " + command + " >'" + out +
                                "' 2>'" + err + "' </dev/null";
        const int status = std::system(cmd.c_str());
        Result r;
        r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(out);
        r.err = slurp(err);
        return r;
    }
    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        for (std::string l; std::getline(in, l);) out.push_back(l);
        return out;
    }
};

TEST_F(Autoplay, TheSameSeedPrintsTheSameLinesAndTheExitSaysWhetherAllWereWon) {
    const Result a = program("autoplay --mission 1 --seed 3");
    const Result b = program("autoplay --mission 1 --seed 3");
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.code, b.code);
    const auto out = lines(a.out);
    ASSERT_EQ(out.size(), 2u) << a.out;
    const std::regex mission(
        R"(mission 1: (won in \d+\.\d s of game time, \+\d+ coins, \d+ head shots?|(not won|lost) after \d+\.\d s of game time: .+))");
    EXPECT_TRUE(std::regex_match(out[0], mission)) << out[0];
    // Mission 1 is won by playing it.
    EXPECT_EQ(out[0].rfind("mission 1: won", 0), 0u) << out[0];
    EXPECT_EQ(out[1], "1 of 1 missions won");
    EXPECT_EQ(a.code, 0);
    const std::regex speed(
        R"(autoplay: \d+\.\d s of game time in \d+\.\d\d s of wall time \(\d+ times real time\); peak resident memory \d+\.\d MiB after the first mission, \d+\.\d MiB at the end\n)");
    EXPECT_TRUE(std::regex_match(a.err, speed)) << a.err;
}

TEST_F(Autoplay, AMissionNotYetOpenIsNotPlayed) {
    const Result r = program("autoplay --mission 2");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.out, "mission 2: not played: it is locked (win mission 1 first)\n0 of 1 missions won\n");
}

TEST_F(Autoplay, BetweenMissionsTheCoinsAreSpentInTheShop) {
    const std::string saves = dir() + "saves";
    std::filesystem::remove_all(saves);
    // A profile that has played before, with coins for the cheapest gun.
    const std::string setup = dir() + "setup.scn";
    std::ofstream(setup) << "start 0\nstore set int COINS_EARNED 600\n";
    ASSERT_EQ(program("run --data-dir '" + saves + "' '" + setup + "'").code, 0);

    const Result r = program("autoplay --all --data-dir '" + saves + "'");
    EXPECT_EQ(lines(r.out).size(), 11u) << r.out;
    const std::string check = dir() + "check.scn";
    std::ofstream(check) << "start 0\nexpect store Pistol1 = 0\n";
    const Result bought = program("run --data-dir '" + saves + "' '" + check + "'");
    EXPECT_EQ(bought.code, 0) << "the AutoMag II was bought\n" << bought.out;
}

TEST(AutoplayOptions, BadCommandLinesAreRefusedWithWhatIsWrong) {
    const struct {
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {{"--mission"}, "--mission needs a value"},
        {{"--mission", "0"}, "--mission needs a mission number from 1 to 10, got '0'"},
        {{"--mission", "11"}, "--mission needs a mission number from 1 to 10, got '11'"},
        {{"--mission", "3x"}, "--mission needs a mission number from 1 to 10, got '3x'"},
        {{"--mission", "-1"}, "--mission needs a mission number from 1 to 10, got '-1'"},
        {{"--vehicle", "4"}, "--vehicle needs a vehicle number from 1 to 3, got '4'"},
        {{"--seed", "-2"}, "--seed needs a whole number from 0 to 9223372036854775807, got '-2'"},
        {{"--seed", "99999999999999999999999"},
         "--seed needs a whole number from 0 to 9223372036854775807, got '99999999999999999999999'"},
        {{"--seed", "1e300"}, "--seed needs a whole number from 0 to 9223372036854775807, got '1e300'"},
        {{"--seed", "1.5"}, "--seed needs a whole number from 0 to 9223372036854775807, got '1.5'"},
        {{"--seed", ""}, "--seed needs a value"},
        {{"--data-dir"}, "--data-dir needs a value"},
        {{"--all", "--mission", "2"}, "--mission and --all: play one mission or all of them"},
        {{"--fast"}, "unknown option '--fast'"},
        {{"3"}, "unknown option '3'"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> words = {"underworld", "autoplay"};
        words.insert(words.end(), c.args.begin(), c.args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        autoplay::Options options;
        std::string error;
        EXPECT_FALSE(autoplay::parse_options(static_cast<int>(argv.size()), argv.data(), options, error))
            << c.error;
        EXPECT_EQ(error, c.error);
    }
    std::vector<std::string> words = {"underworld", "autoplay",  "--mission", "10",       "--seed",
                                      "42",         "--vehicle", "2",         "--verbose"};
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    autoplay::Options options;
    std::string error;
    ASSERT_TRUE(autoplay::parse_options(static_cast<int>(argv.size()), argv.data(), options, error)) << error;
    EXPECT_EQ(options.mission, 10);
    EXPECT_EQ(options.seed, 42u);
    EXPECT_EQ(options.vehicle, 2);
    EXPECT_TRUE(options.verbose);
    EXPECT_FALSE(options.data_dir);
}

}  // namespace
