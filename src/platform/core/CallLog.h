#pragma once
// What a platform model was asked to do, in order, each call stamped with
// the frame and the game and real time it happened at. Tests and scenarios
// read it to check that the game drove the platform as it should.
//
// A game played for hours makes calls without end, so a log keeps only the
// latest calls unless it is asked to keep every one (the scenario runner
// does, for the expectations of a whole script).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace uw {

struct CallRecord {
    uint64_t frame = 0;
    double time = 0;  // game time
    double real_time = 0;
    std::string what;    // "interstitial 2", "banner show", "link", ...
    std::string detail;  // a link, an event name, ...
};

class CallLog {
public:
    // How many calls a log keeps unless told to keep them all: far more
    // than a test looks back on, little memory in a long session.
    static constexpr size_t kRecentCalls = 1000;

    // Stamps the call with the running engine's clock (zero without one).
    void add(std::string what, std::string detail = {});
    // The calls kept, oldest first: all of them, or the latest
    // `kRecentCalls`.
    const std::deque<CallRecord>& records() const { return records_; }
    // Every call made so far, kept or not: a position to count from later.
    size_t size() const { return dropped_ + records_.size(); }
    // Calls named `what` among those kept, counted from position `from`
    // (a `size()` taken earlier) on.
    size_t count(std::string_view what, size_t from = 0) const;
    bool has(std::string_view what, size_t from = 0) const { return count(what, from) != 0; }
    const CallRecord* last(std::string_view what) const;
    void clear();

    // From now on nothing is dropped.
    void keep_every_call() { keep_all_ = true; }
    bool keeps_every_call() const { return keep_all_; }

private:
    std::deque<CallRecord> records_;
    size_t dropped_ = 0;  // calls no longer kept, the oldest
    bool keep_all_ = false;
};

}  // namespace uw
