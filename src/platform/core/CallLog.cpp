/*
 * Records calls with the engine's clocks and searches them, dropping the oldest once the limit is
 * passed.
 */
#include "platform/core/CallLog.h"

#include "platform/core/Engine.h"

namespace uw {

void CallLog::add(std::string what, std::string detail) {
    CallRecord r;
    if (Engine* e = Engine::current_or_null()) {
        r.frame = e->frame();
        r.time = e->time();
        r.real_time = e->real_time();
    }
    r.what = std::move(what);
    r.detail = std::move(detail);
    records_.push_back(std::move(r));
    if (!keep_all_ && records_.size() > kRecentCalls) {
        records_.pop_front();
        ++dropped_;
    }
}

size_t CallLog::count(std::string_view what, size_t from) const {
    size_t n = 0;
    // Positions count dropped calls too: with 200 dropped, position 250 is index 50, and position
    // 100, already dropped, starts at index 0.
    for (size_t i = from > dropped_ ? from - dropped_ : 0; i < records_.size(); ++i)
        if (records_[i].what == what) ++n;
    return n;
}

// Searches from the newest; null if none is kept.
const CallRecord* CallLog::last(std::string_view what) const {
    for (auto it = records_.rbegin(); it != records_.rend(); ++it)
        if (it->what == what) return &*it;
    return nullptr;
}

void CallLog::clear() {
    records_.clear();
    dropped_ = 0;
}

}  // namespace uw
