#pragma once
// What a platform model was asked to do, in order, each call stamped with
// the frame and the game and real time it happened at. Tests and scenarios
// read it to check that the game drove the platform as it should.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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
    // Stamps the call with the running engine's clock (zero without one).
    void add(std::string what, std::string detail = {});
    const std::vector<CallRecord>& records() const { return records_; }
    size_t size() const { return records_.size(); }
    // Calls named `what`, counted from record `from` on.
    size_t count(std::string_view what, size_t from = 0) const;
    bool has(std::string_view what, size_t from = 0) const { return count(what, from) != 0; }
    const CallRecord* last(std::string_view what) const;
    void clear() { records_.clear(); }

private:
    std::vector<CallRecord> records_;
};

}  // namespace uw
