// The calendar queue against a sorted list: whatever the pattern of times
// (in order, out of order within one bucket until its chunks split, past
// the ring, too far for any clock), each frame takes out exactly what is
// due, earliest first, ties in the order filed.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Scheduler.h"

using namespace uw;

namespace {

// The sequence depends on the seed alone, so the seed named in a failure's trace replays the same
// run.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 7) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Keeps the top 53 bits and divides by 2^53, so each result is an exact double from 0 up to
    // but not including 1.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // The result runs from 0 to n - 1. n must be positive, as a zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }

private:
    uint64_t s_;
};

struct Earlier {
    bool operator()(const TimerEntry& a, const TimerEntry& b) const {
        return a.due < b.due || (a.due == b.due && a.order < b.order);
    }
};

std::string show(const TimerEntry& e) { return std::to_string(e.due) + "#" + std::to_string(e.order); }

TEST(TimerQueue, TakesOutWhatIsDueInOrderWhateverThePattern) {
    struct Pattern {
        const char* name;
        double (*delay)(Rng&, int i, double frame);
    };
    const Pattern patterns[] = {
        {"in order", [](Rng&, int i, double) { return 0.001 * i; }},
        {"crowded buckets out of order", [](Rng& r, int, double) { return 0.5 + r.unit() * 0.004; }},
        {"equal times", [](Rng& r, int, double) { return r.below(3) * 0.25; }},
        {"straddling the next frame, then due at once",
         [](Rng& r, int, double frame) {
             // Half the entries fall due within 2 ms of now, the rest within 3 ms either side of
             // the next frame: 13.7 to 19.7 ms ahead at 60 frames a second.
             return r.below(2) ? r.unit() * 0.002 : frame + (r.unit() - 0.5) * 0.006;
         }},
        {"spread over minutes", [](Rng& r, int, double) { return r.unit() * 300; }},
        {"mixed with the far future",
         [](Rng& r, int, double) { return r.below(4) == 0 ? 60 + r.unit() * 1000 : r.unit(); }},
    };
    for (const auto& p : patterns) {
        for (uint64_t seed = 1; seed <= 30; ++seed) {
            SCOPED_TRACE(std::string(p.name) + ", seed " + std::to_string(seed));
            Rng rng(seed);
            TimerQueue q;
            std::multiset<TimerEntry, Earlier> model;
            uint64_t order = 0;
            double now = 0;
            const double frame = rng.below(2) ? 1.0 / 60.0 : 0.25;
            TimerQueue::Due due;
            std::vector<TimerEntry> got;
            for (int f = 0; f < 400; ++f) {
                // File some now, as the game would: mostly newest first
                // (the short path), sometimes an old one again.
                const int n = rng.below(40);
                for (int i = 0; i < n; ++i) {
                    // The index passed on is f * 40 + i, and n stays below 40, so "in order" rises
                    // across frames too: entry 3 of frame 2 gets 83, a delay of 0.083 s.
                    TimerEntry e{now + p.delay(rng, f * 40 + i, frame), order++, static_cast<uint32_t>(i), 1};
                    // Order 12 becomes 7, a number already given out, so two entries may share
                    // both time and order. That is why the model is a multiset.
                    if (rng.below(10) == 0 && e.order > 5) e.order -= 5;  // filed earlier, held back
                    // The short path is tried only for the newest order. An entry held back, or
                    // one that try_append turns down, goes in by push, so each entry is filed
                    // exactly once.
                    if (!(e.order == order - 1 && q.try_append(e.due, e.order, e.ref, e.gen))) q.push(e);
                    model.insert(e);
                }
                // Now and then a stall longer than the whole ring (64 s).
                now += rng.below(50) == 0 ? 70 + rng.unit() * 100 : frame;
                q.pop_due(now, due);
                got.clear();
                due.for_each([&got](const TimerEntry& e) { got.push_back(e); });
                // The entries are read before the release, and due is then filled again by the
                // next frame's pop_due.
                q.release(due);

                std::vector<TimerEntry> want;
                // The model uses the same tolerance as the queue is expected to, or entries due
                // right at a frame's edge would differ.
                while (!model.empty() && model.begin()->due <= now + kTimeEpsilon) {
                    want.push_back(*model.begin());
                    model.erase(model.begin());
                }
                // Stops here on a difference in size, so the loop below cannot index past the end
                // of got.
                ASSERT_EQ(got.size(), want.size()) << "frame " << f;
                for (size_t i = 0; i < want.size(); ++i)
                    ASSERT_TRUE(got[i].due == want[i].due && got[i].order == want[i].order)
                        << "frame " << f << " entry " << i << ": " << show(got[i]) << " for "
                        << show(want[i]);
            }
        }
    }
}

TEST(TimerQueue, TimesPastAnyBucketDoNotOverflow) {
    TimerQueue q;
    const double times[] = {7e16, 1e18, std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::infinity()};
    uint64_t order = 0;
    for (double t : times) q.push({t, order++, 1, 1});
    q.push({1.0, order++, 2, 1});
    TimerQueue::Due due;
    std::vector<uint32_t> got;
    // got gathers over all three calls: 0.5 is too early, 2.0 takes the entry due at 1.0, and 1e15
    // is still short of 7e16. A lone 2 therefore also shows that nothing came out twice.
    for (double now : {0.5, 2.0, 1e15}) {
        q.pop_due(now, due);
        due.for_each([&got](const TimerEntry& e) { got.push_back(e.ref); });
        q.release(due);
    }
    EXPECT_EQ(got, std::vector<uint32_t>{2});
}

}  // namespace
