// The program's command line: how every number on it reads, and what each
// command answers to --help and to numbers it cannot take.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "app/cli/Numbers.h"
#include "support/Program.h"

namespace {

using cli::Reading;

TEST(Numbers, EveryNumberReadsOneWayWithItsBounds) {
    const struct {
        const char* text;
        Reading whole;    // as a whole number from -5 to 100
        Reading decimal;  // as a decimal number from -5 to 100
    } cases[] = {
        {"0", Reading::Ok, Reading::Ok},
        {"-5", Reading::Ok, Reading::Ok},
        {"100", Reading::Ok, Reading::Ok},
        {"101", Reading::Above, Reading::Above},
        {"-6", Reading::Below, Reading::Below},
        {"1.5", Reading::NotANumber, Reading::Ok},
        {".5", Reading::NotANumber, Reading::Ok},
        {"5.", Reading::NotANumber, Reading::Ok},
        {"1e2", Reading::NotANumber, Reading::Ok},
        {"1e300", Reading::NotANumber, Reading::Above},
        {"-1e300", Reading::NotANumber, Reading::Below},
        {"1e999", Reading::NotANumber, Reading::Above},  // past a double: still a bound, never inf
        {"99999999999999999999999", Reading::Above, Reading::Above},
        {"-99999999999999999999999", Reading::Below, Reading::Below},
        {"+3", Reading::NotANumber, Reading::Ok},
        {"", Reading::NotANumber, Reading::NotANumber},
        {"-", Reading::NotANumber, Reading::NotANumber},
        {".", Reading::NotANumber, Reading::NotANumber},
        {"1e", Reading::NotANumber, Reading::NotANumber},
        {"nan", Reading::NotANumber, Reading::NotANumber},
        {"inf", Reading::NotANumber, Reading::NotANumber},
        {"-inf", Reading::NotANumber, Reading::NotANumber},
        {"0x10", Reading::NotANumber, Reading::NotANumber},
        {"12x", Reading::NotANumber, Reading::NotANumber},
        {" 12", Reading::NotANumber, Reading::NotANumber},
        {"12 ", Reading::NotANumber, Reading::NotANumber},
        {"1,5", Reading::NotANumber, Reading::NotANumber},
    };
    for (const auto& c : cases) {
        long long n = 0;
        double d = 0;
        EXPECT_EQ(cli::read_whole(c.text, -5, 100, n), c.whole) << "'" << c.text << "'";
        EXPECT_EQ(cli::read_decimal(c.text, -5, 100, d), c.decimal) << "'" << c.text << "'";
    }
    long long n = 0;
    ASSERT_EQ(cli::read_whole("9223372036854775807", 0, LLONG_MAX, n), Reading::Ok);
    EXPECT_EQ(n, LLONG_MAX);
    ASSERT_EQ(cli::read_whole("-9223372036854775808", LLONG_MIN, 0, n), Reading::Ok);
    EXPECT_EQ(n, LLONG_MIN);
    EXPECT_EQ(cli::read_whole("9223372036854775808", 0, LLONG_MAX, n), Reading::Above);
}

TEST(CommandLine, EveryCommandAnswersHelpAndTheVersion) {
    const struct {
        const char* args;
        const char* usage;
    } cases[] = {
        {"play --help",
         "usage: underworld play [--window | --terminal] [--data-dir DIR] [--seed N] [--verbose] "
         "[--replay-out "
         "FILE]\n"},
        {"replay x.replay --help", "usage: underworld replay FILE [--until SECONDS] "},
        {"play --seed 3 -h", "usage: underworld play "},
        {"run --help", "usage: underworld run [--junit FILE] [--data-dir DIR] SCRIPT...\n"},
        {"autoplay --help", "usage: underworld autoplay [--mission N | --all] [--seed S] "},
        {"--help", "usage: underworld play "},
    };
    for (const auto& c : cases) {
        const auto r = uw::testing::run_underworld(c.args);
        EXPECT_EQ(r.code, 0) << c.args;
        EXPECT_EQ(r.out.rfind(c.usage, 0), 0u) << c.args << "\n" << r.out;
        EXPECT_EQ(r.err, "") << c.args;
    }
    const auto v = uw::testing::run_underworld("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_EQ(v.out.rfind("underworld ", 0), 0u) << v.out;
    EXPECT_NE(v.out.find('.'), std::string::npos) << v.out;
}

TEST(CommandLine, NumbersAnOptionCannotTakeAreRefusedWithTheBounds) {
    const char* const kSeed = "--seed needs a whole number from 0 to 9223372036854775807, got '";
    const struct {
        std::string args;
        std::string error;
    } cases[] = {
        {"play --seed 1e300", std::string("underworld play: ") + kSeed + "1e300'"},
        {"play --seed nan", std::string("underworld play: ") + kSeed + "nan'"},
        {"play --seed inf", std::string("underworld play: ") + kSeed + "inf'"},
        {"play --seed 1.5", std::string("underworld play: ") + kSeed + "1.5'"},
        {"play --seed -1", std::string("underworld play: ") + kSeed + "-1'"},
        {"play --seed 7up", std::string("underworld play: ") + kSeed + "7up'"},
        {"play --seed", "underworld play: --seed needs a value"},
        {"play --fast", "underworld play: unknown option '--fast'"},
        {"autoplay --seed 1e300", std::string("underworld autoplay: ") + kSeed + "1e300'"},
        {"autoplay --mission 2.0",
         "underworld autoplay: --mission needs a mission number from 1 to 10, got '2.0'"},
        {"autoplay --vehicle nan",
         "underworld autoplay: --vehicle needs a vehicle number from 1 to 3, got 'nan'"},
    };
    for (const auto& c : cases) {
        const auto r = uw::testing::run_underworld(c.args, "");
        EXPECT_EQ(r.code, 2) << c.args;
        EXPECT_EQ(r.err, c.error + "\n") << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
}

}  // namespace
