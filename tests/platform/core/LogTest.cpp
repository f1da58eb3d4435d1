// The log in a long session: it keeps the latest lines and numbers every
// one, so readers that come back for what is new never lose their place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace {

using uw::Log;
using uw::LogLevel;
using uw::LogLine;

constexpr uint64_t kMillion = 1'000'000;
constexpr uint64_t kKept = Log::kRecentLines;

// Writes lines "line N" until the log has been given `total`, every
// thousandth of them an error.
void fill(Log& log, uint64_t total) {
    for (uint64_t i = log.written(); i < total; ++i) {
        log.set_clock(i / 3, static_cast<double>(i) / 150);
        log.write(i % 1000 == 999 ? LogLevel::Error : LogLevel::Info, "line " + std::to_string(i));
    }
}

TEST(Log, AMillionLinesKeepOnlyTheLatestButCountEveryOne) {
    Log log;
    fill(log, kMillion);
    EXPECT_EQ(log.written(), kMillion);
    ASSERT_EQ(log.lines().size(), kKept) << "what is kept does not grow with the session";
    // The kept lines are the latest, in order, numbered without a gap.
    for (uint64_t k = 0; k < kKept; ++k) {
        const LogLine& l = log.lines()[k];
        const uint64_t n = kMillion - kKept + k;
        ASSERT_EQ(l.seq, n);
        ASSERT_EQ(l.text, "line " + std::to_string(n));
        ASSERT_EQ(l.frame, n / 3) << "each line keeps its own stamp";
    }
    EXPECT_FALSE(log.contains("line 0"));
    EXPECT_TRUE(log.contains("line 999999"));
    EXPECT_EQ(log.error_count(), 1000u) << "errors are counted whether or not they are still kept";
    EXPECT_EQ(log.since(0).missed(), kMillion - kKept);
}

TEST(Log, ReadersKeepTheirPlaceAcrossTheWrap) {
    // Readers that come back every so many lines, some far less often than
    // the log keeps: each sees every kept line once, in order, and is told
    // how many went by unkept.
    const struct {
        uint64_t every;
        uint64_t missed_per_read;
    } cases[] = {
        {1, 0}, {7, 0}, {kKept - 1, 0}, {kKept, 0}, {kKept + 1, 1}, {3 * kKept, 2 * kKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("a reader every " + std::to_string(c.every) + " lines");
        Log log;
        uint64_t place = 0, seen = 0, missed = 0, expected = 0;
        const uint64_t total = 10 * kKept + 123;
        while (log.written() < total) {
            fill(log, std::min(total, log.written() + c.every));
            const uw::LogLines fresh = log.since(place);
            if (log.written() - place == c.every) {
                ASSERT_EQ(fresh.missed(), c.missed_per_read);
            }
            missed += fresh.missed();
            expected += fresh.missed();
            for (const LogLine& l : fresh) {
                ASSERT_EQ(l.seq, expected) << "no line twice, none skipped unsaid";
                ASSERT_EQ(l.text, "line " + std::to_string(expected));
                ++expected;
                ++seen;
            }
            place = log.written();
        }
        EXPECT_EQ(seen + missed, total);
        EXPECT_TRUE(log.since(place).empty()) << "nothing new, nothing missed";
        EXPECT_EQ(log.since(place).missed(), 0u);
        EXPECT_TRUE(log.since(place + 50).empty()) << "a place ahead of the log reads nothing";
    }
}

TEST(Log, ClearingForgetsTheLinesButNotTheNumbering) {
    Log log;
    fill(log, 2 * kKept);
    const uint64_t place = log.written();
    log.clear();
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(log.error_count(), 0u);
    log.info("after");
    const uw::LogLines fresh = log.since(place);
    ASSERT_EQ(fresh.size(), 1u) << "a reader's place stays good";
    EXPECT_EQ(fresh.begin()->text, "after");
    EXPECT_EQ(fresh.begin()->seq, place);
    EXPECT_EQ(fresh.missed(), 0u);
}

TEST(Log, KeepingEveryLineDropsNone) {
    Log log;
    log.keep_every_line();
    fill(log, 3 * kKept);
    ASSERT_EQ(log.lines().size(), 3 * kKept);
    EXPECT_TRUE(log.contains("line 0"));
    EXPECT_EQ(log.since(0).size(), 3 * kKept);
    EXPECT_EQ(log.since(0).missed(), 0u);

    // Asked for late, it keeps what it still had and everything after.
    Log late;
    fill(late, 2 * kKept);
    late.keep_every_line();
    fill(late, 4 * kKept);
    EXPECT_EQ(late.lines().size(), 3 * kKept);
    EXPECT_EQ(late.lines().front().seq, kKept);
}

}  // namespace
