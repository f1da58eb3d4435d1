#include "platform/core/Scheduler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace uw {

namespace {
constexpr uint8_t kResume = 0;
constexpr uint8_t kInvoke = 1;
constexpr uint8_t kCallback = 2;

uint32_t next_gen(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }
}  // namespace

// ---------------------------------------------------------------- TimerQueue

TimerQueue::TimerQueue(double bucket_width, size_t bucket_count)
    : inv_width_(1.0 / bucket_width), ring_(std::bit_ceil(bucket_count)), mask_(ring_.size() - 1) {}

int64_t TimerQueue::bucket_of(double t) const {
    // Clock times are never negative, so truncation is the floor. A time
    // past the last bucket number (or not a number at all) saturates
    // instead of overflowing the conversion.
    const double b = t * inv_width_;
    if (!(b > 0)) return 0;
    return b < kLastBucket ? static_cast<int64_t>(b) : static_cast<int64_t>(kLastBucket);
}

namespace {
bool before(const TimerEntry& a, const TimerEntry& b) {
    return a.due < b.due || (a.due == b.due && a.order < b.order);
}
}  // namespace

void TimerQueue::place(const TimerEntry& e) {
    const int64_t n = static_cast<int64_t>(ring_.size());
    const int64_t b = std::max(bucket_of(e.due), cursor_);
    if (b >= cursor_ + n) {
        far_.push(e);
        return;
    }
    Bucket& bucket = ring_[static_cast<size_t>(b) & mask_];
    auto& v = bucket.entries;
    if (v.size() == bucket.head || !before(e, v.back())) {
        v.push_back(e);
        return;
    }
    auto at = std::upper_bound(v.begin() + static_cast<std::ptrdiff_t>(bucket.head), v.end(), e, before);
    v.insert(at, e);
}

void TimerQueue::push(const TimerEntry& e) {
    place(e);
    ++size_;
}

void TimerQueue::pop_due(double now, std::vector<TimerEntry>& out) {
    if (size_ == 0) return;
    const double limit = now + kTimeEpsilon;
    const int64_t n = static_cast<int64_t>(ring_.size());
    const int64_t target = bucket_of(limit);
    const size_t before_count = out.size();
    auto drain = [&out](Bucket& b) {
        out.insert(out.end(), b.entries.begin() + static_cast<std::ptrdiff_t>(b.head), b.entries.end());
        b.entries.clear();
        b.head = 0;
    };
    if (target > cursor_) {
        // Whole buckets behind the target are due entirely, and in order.
        const int64_t steps = std::min(target - cursor_, n);
        for (int64_t k = 0; k < steps; ++k) drain(ring_[static_cast<size_t>(cursor_ + k) & mask_]);
        cursor_ = target;
        // Far entries that now fall inside the ring move in; those already
        // behind the target are due (and come off the heap in order).
        std::vector<TimerEntry> overdue;
        while (!far_.empty() && bucket_of(far_.top().due) < cursor_ + n) {
            const TimerEntry e = far_.top();
            far_.pop();
            if (bucket_of(e.due) < cursor_)
                overdue.push_back(e);
            else
                place(e);
        }
        if (!overdue.empty()) {
            const size_t mid = out.size();
            out.insert(out.end(), overdue.begin(), overdue.end());
            std::inplace_merge(out.begin() + static_cast<std::ptrdiff_t>(before_count),
                               out.begin() + static_cast<std::ptrdiff_t>(mid), out.end(), before);
        }
    }
    // The target bucket is due only up to `now`: a prefix of it.
    Bucket& current = ring_[static_cast<size_t>(cursor_) & mask_];
    auto& v = current.entries;
    size_t k = current.head;
    while (k < v.size() && v[k].due <= limit) ++k;
    out.insert(out.end(), v.begin() + static_cast<std::ptrdiff_t>(current.head),
               v.begin() + static_cast<std::ptrdiff_t>(k));
    current.head = k;
    if (current.head == v.size()) {
        v.clear();
        current.head = 0;
    }
    size_ -= out.size() - before_count;
}

// ---------------------------------------------------------------- records

struct Scheduler::Record {
    Sequence::Handle h{};
    uint32_t gen = 1;
    bool in_use = false;
    bool executing = false;
    bool killed = false;
    Component* owner = nullptr;
    std::string name;
    uint32_t parent_slot = 0, parent_gen = 0;
    std::vector<std::function<void()>> on_end;
};

struct Scheduler::Invoke {
    Component* owner = nullptr;
    std::string op;
    double period = -1;
    uint32_t gen = 1;
    bool in_use = false;
};

struct Scheduler::Callback {
    std::function<void()> fn;
    uint32_t gen = 1;
    bool in_use = false;
};

Scheduler::Scheduler() {
    // Slot 0 stays unused so that a zeroed handle never names a sequence.
    records_.emplace_back();
    invokes_.emplace_back();
    callbacks_.emplace_back();
}

Scheduler::~Scheduler() {
    for (auto& r : records_)
        if (r.in_use && r.h) r.h.destroy();
}

uint32_t Scheduler::new_record() {
    if (!free_records_.empty()) {
        const uint32_t s = free_records_.back();
        free_records_.pop_back();
        return s;
    }
    records_.emplace_back();
    return static_cast<uint32_t>(records_.size() - 1);
}

bool Scheduler::running(uint32_t slot, uint32_t gen) const {
    return slot != 0 && slot < records_.size() && records_[slot].in_use && records_[slot].gen == gen &&
           !records_[slot].killed;
}

SequenceHandle Scheduler::current() const {
    if (run_stack_.empty()) return {};
    const uint32_t s = run_stack_.back();
    return {s, records_[s].gen};
}

SequenceHandle Scheduler::start(Sequence seq, Component* owner, std::string name) {
    Sequence::Handle h = seq.release();
    if (!h) return {};
    const uint32_t slot = new_record();
    Record& r = records_[slot];
    r.h = h;
    r.in_use = true;
    r.owner = owner;
    r.name = std::move(name);
    h.promise().record = slot;
    ++live_sequences_;
    const SequenceHandle handle(slot, r.gen);
    if (owner) {
        auto& list = owner->sequences_;
        // Forget ended ones now and then; doubling the bound keeps it linear.
        if (list.size() >= owner->prune_at_) {
            std::erase_if(list,
                          [this](const SequenceHandle& s) { return !running(s.slot(), s.generation()); });
            owner->prune_at_ = std::max<size_t>(16, list.size() * 2);
        }
        list.push_back(handle);
    }
    run(slot);
    return handle;
}

void Scheduler::run(uint32_t slot) {
    records_[slot].executing = true;
    run_stack_.push_back(slot);
    Sequence::Handle h = records_[slot].h;
    Engine::current().guarded(
        records_[slot].owner, [this, slot] { return step_name(slot); },
        [h] {
            h.resume();
            if (h.promise().failure) std::rethrow_exception(std::exchange(h.promise().failure, nullptr));
        });
    run_stack_.pop_back();
    Record& r = records_[slot];
    r.executing = false;
    if (r.killed)
        finish(slot, false);
    else if (h.done())
        finish(slot, true);
}

void Scheduler::finish(uint32_t slot, bool resume_parent_now) {
    Record& r = records_[slot];
    Sequence::Handle h = r.h;
    auto on_end = std::move(r.on_end);
    const uint32_t parent = r.parent_slot, parent_gen = r.parent_gen;
    // The slot's next sequence gets a generation no handle or pending wait
    // of this one carries.
    const uint32_t gen = next_gen(r.gen);
    r = Record{};
    r.gen = gen;
    free_records_.push_back(slot);
    --live_sequences_;
    if (h) h.destroy();
    for (auto& fn : on_end) fn();
    if (running(parent, parent_gen)) {
        if (resume_parent_now && !records_[parent].executing)
            run(parent);
        else
            ready_.push_back({0, order_++, parent, parent_gen, kResume});
    }
}

void Scheduler::kill(uint32_t slot) {
    Record& r = records_[slot];
    if (!r.in_use || r.killed) return;
    if (r.executing) {
        // It ends as soon as its current step returns.
        r.killed = true;
        return;
    }
    finish(slot, false);
}

void Scheduler::stop(const SequenceHandle& h) {
    if (running(h.slot(), h.generation())) kill(h.slot());
}

void Scheduler::stop_named(Component* owner, std::string_view name) {
    const auto list = owner->sequences_;
    for (const auto& h : list)
        if (running(h.slot(), h.generation()) && records_[h.slot()].name == name) kill(h.slot());
}

void Scheduler::stop_all(Component* owner, bool except_current) {
    const uint32_t me = run_stack_.empty() ? 0 : run_stack_.back();
    const auto list = owner->sequences_;
    for (const auto& h : list) {
        if (!running(h.slot(), h.generation())) continue;
        if (except_current && h.slot() == me) continue;
        kill(h.slot());
    }
}

void Scheduler::end_owner(Component* owner) {
    const auto list = std::move(owner->sequences_);
    owner->sequences_.clear();
    for (const auto& h : list)
        if (running(h.slot(), h.generation())) kill(h.slot());
    cancel_invoke(owner, {});
    owner->invokes_.clear();
}

void Scheduler::on_end(const SequenceHandle& h, std::function<void()> fn) {
    if (!running(h.slot(), h.generation())) {
        fn();
        return;
    }
    records_[h.slot()].on_end.push_back(std::move(fn));
}

// ---------------------------------------------------------------- waits

void Scheduler::push_time(uint32_t slot, uint32_t gen, uint8_t what, double due, bool real_time) {
    // A wait no clock can reach (an infinite one included) is never due:
    // filing it would only cost memory.
    if (!(due < kNeverDue)) return;
    // Straight into the queue; an entry scheduled in this frame that is
    // already due is held back to the next frame when it comes out.
    const TimerEntry e{due, order_++, slot, gen, what};
    (real_time ? real_ : game_).push(e);
}

void Scheduler::wait(uint32_t record, WaitKind kind, double seconds) {
    const uint32_t gen = records_[record].gen;
    TimerEntry e{0, order_++, record, gen, kResume};
    switch (kind) {
        case WaitKind::GameTime:
            push_time(record, gen, kResume, game_now_ + std::max(0.0, seconds), false);
            break;
        case WaitKind::RealTime:
            push_time(record, gen, kResume, real_now_ + std::max(0.0, seconds), true);
            break;
        case WaitKind::NextFrame:
            e.due = static_cast<double>(frame_);  // the frame it was asked in
            next_frame_.push_back(e);
            break;
        case WaitKind::EndOfFrame:
            end_of_frame_.push_back(e);
            break;
        case WaitKind::NextPhysicsStep:
            physics_.push_back(e);
            break;
        case WaitKind::SceneLoad:
        case WaitKind::Sequence:
            break;  // have their own entry points
    }
}

void Scheduler::wait_load(uint32_t record, std::shared_ptr<SceneLoad> load) {
    load_waiters_.push_back({std::move(load), {0, order_++, record, records_[record].gen, kResume}});
}

void Scheduler::wait_sequence(uint32_t record, const SequenceHandle& child) {
    if (!running(child.slot(), child.generation())) {
        ready_.push_back({0, order_++, record, records_[record].gen, kResume});
        return;
    }
    records_[child.slot()].parent_slot = record;
    records_[child.slot()].parent_gen = records_[record].gen;
}

void Scheduler::load_finished(const SceneLoad* load) {
    std::vector<LoadWaiter> keep;
    for (auto& w : load_waiters_) {
        if (w.load.get() == load)
            ready_.push_back(w.entry);
        else if (running(w.entry.slot, w.entry.gen))
            keep.push_back(w);
    }
    load_waiters_ = std::move(keep);
}

// ---------------------------------------------------------------- delayed calls

uint32_t Scheduler::invoke(Component* owner, std::string op, double delay, double period) {
    uint32_t slot;
    if (!free_invokes_.empty()) {
        slot = free_invokes_.back();
        free_invokes_.pop_back();
    } else {
        invokes_.emplace_back();
        slot = static_cast<uint32_t>(invokes_.size() - 1);
    }
    Invoke& inv = invokes_[slot];
    inv.owner = owner;
    inv.op = std::move(op);
    inv.period = period;
    inv.in_use = true;
    push_time(slot, inv.gen, kInvoke, game_now_ + std::max(0.0, delay), false);
    auto& list = owner->invokes_;
    if (list.size() >= 16 && list.size() % 16 == 0)
        std::erase_if(list, [&](uint32_t s) { return !invokes_[s].in_use || invokes_[s].owner != owner; });
    list.push_back(slot);
    return slot;
}

void Scheduler::cancel_invoke(Component* owner, std::string_view op) {
    for (uint32_t s : owner->invokes_) {
        Invoke& inv = invokes_[s];
        if (!inv.in_use || inv.owner != owner) continue;
        if (!op.empty() && inv.op != op) continue;
        inv = Invoke{nullptr, {}, -1, next_gen(inv.gen), false};
        free_invokes_.push_back(s);
    }
}

bool Scheduler::is_invoking(const Component* owner, std::string_view op) const {
    for (uint32_t s : owner->invokes_) {
        const Invoke& inv = invokes_[s];
        if (inv.in_use && inv.owner == owner && (op.empty() || inv.op == op)) return true;
    }
    return false;
}

void Scheduler::run_invoke(uint32_t slot, uint32_t gen, double due) {
    Invoke& inv = invokes_[slot];
    if (!inv.in_use || inv.gen != gen) return;
    Component* owner = inv.owner;
    const std::string op = inv.op;
    if (inv.period >= 0) {
        push_time(slot, gen, kInvoke, due + inv.period, false);
    } else {
        inv = Invoke{nullptr, {}, -1, next_gen(inv.gen), false};
        free_invokes_.push_back(slot);
    }
    Engine& e = Engine::current();
    const std::string err = e.call_operation(*owner, op, {}, nullptr, false);
    if (!err.empty()) e.log().error("delayed call of " + Engine::describe(owner) + ": " + err);
}

void Scheduler::call_after(double seconds, bool real_time, std::function<void()> fn) {
    uint32_t slot;
    if (!free_callbacks_.empty()) {
        slot = free_callbacks_.back();
        free_callbacks_.pop_back();
    } else {
        callbacks_.emplace_back();
        slot = static_cast<uint32_t>(callbacks_.size() - 1);
    }
    Callback& c = callbacks_[slot];
    c.fn = std::move(fn);
    c.in_use = true;
    push_time(slot, c.gen, kCallback, (real_time ? real_now_ : game_now_) + std::max(0.0, seconds),
              real_time);
}

// ---------------------------------------------------------------- frame phases

void Scheduler::begin_frame(uint64_t frame, double game_prev, double game_now, double real_prev,
                            double real_now) {
    frame_ = frame;
    game_prev_ = game_prev;
    game_now_ = game_now;
    real_prev_ = real_prev;
    real_now_ = real_now;
    // What was scheduled before this frame (in an earlier one, or between
    // frames) can be due in it; what this frame schedules waits for the next.
    frame_order_ = order_;
    for (const auto& e : held_game_) game_.push(e);
    for (const auto& e : held_real_) real_.push(e);
    held_game_.clear();
    held_real_.clear();
}

void Scheduler::dispatch(const TimerEntry& e) {
    switch (e.what) {
        case kResume:
            if (running(e.slot, e.gen) && !records_[e.slot].executing) run(e.slot);
            break;
        case kInvoke:
            run_invoke(e.slot, e.gen, e.due);
            break;
        case kCallback: {
            Callback& c = callbacks_[e.slot];
            if (!c.in_use || c.gen != e.gen) break;
            auto fn = std::move(c.fn);
            c = Callback{{}, next_gen(c.gen), false};
            free_callbacks_.push_back(e.slot);
            Engine::current().guarded(nullptr, "a timer", fn);
            break;
        }
        default:
            break;
    }
}

void Scheduler::resume_physics_waiters() {
    std::vector<TimerEntry> now;
    now.swap(physics_);
    for (const auto& e : now) dispatch(e);
}

void Scheduler::hold_back(std::vector<TimerEntry>& due, std::vector<TimerEntry>& held) const {
    // Only a wait of (nearly) no time can be due in the frame that asked
    // for it; it resumes in the next frame, like every other wait.
    auto first =
        std::find_if(due.begin(), due.end(), [this](const TimerEntry& e) { return e.order >= frame_order_; });
    if (first == due.end()) return;
    auto w = first;
    for (auto it = first; it != due.end(); ++it) {
        if (it->order >= frame_order_)
            held.push_back(*it);
        else
            *w++ = *it;
    }
    due.erase(w, due.end());
}

void Scheduler::resume_due() {
    // Next-frame waits asked for in an earlier frame, and sequences whose
    // awaited load or sequence has ended, were due at the frame's start:
    // they go first, in the order they were asked for.
    due_first_.clear();
    size_t keep = 0;
    for (size_t i = 0; i < next_frame_.size(); ++i) {
        if (next_frame_[i].due < static_cast<double>(frame_))
            due_first_.push_back(next_frame_[i]);
        else
            next_frame_[keep++] = next_frame_[i];
    }
    next_frame_.resize(keep);
    if (!ready_.empty()) {
        const size_t mid = due_first_.size();
        due_first_.insert(due_first_.end(), ready_.begin(), ready_.end());
        ready_.clear();
        auto by_order = [](const TimerEntry& a, const TimerEntry& b) { return a.order < b.order; };
        std::sort(due_first_.begin() + static_cast<std::ptrdiff_t>(mid), due_first_.end(), by_order);
        std::inplace_merge(due_first_.begin(), due_first_.begin() + static_cast<std::ptrdiff_t>(mid),
                           due_first_.end(), by_order);
    }

    due_game_.clear();
    due_real_.clear();
    game_.pop_due(game_now_, due_game_);
    real_.pop_due(real_now_, due_real_);
    hold_back(due_game_, held_game_);
    hold_back(due_real_, held_real_);

    for (const auto& e : due_first_) dispatch(e);

    // Then game-time and real-time waits, by the moment within this frame
    // at which each became due (0 at its start, 1 at its end), so the two
    // clocks interleave the way they passed; those due at the same moment
    // (already due at the start, or while the clock stood still) in the
    // order they were asked for.
    const double dg = game_now_ - game_prev_, dr = real_now_ - real_prev_;
    auto moment = [](const TimerEntry& e, double prev, double d) {
        return d > 0 ? std::clamp((e.due - prev) / d, 0.0, 1.0) : 0.0;
    };
    timed_.clear();
    for (const auto& e : due_game_) timed_.push_back({moment(e, game_prev_, dg), e});
    for (const auto& e : due_real_) timed_.push_back({moment(e, real_prev_, dr), e});
    auto earlier = [](const Timed& a, const Timed& b) {
        return a.moment < b.moment || (a.moment == b.moment && a.entry.order < b.entry.order);
    };
    if (!std::is_sorted(timed_.begin(), timed_.end(), earlier))
        std::sort(timed_.begin(), timed_.end(), earlier);
    for (const auto& t : timed_) dispatch(t.entry);
}

void Scheduler::resume_end_of_frame() {
    std::vector<TimerEntry> now;
    now.swap(end_of_frame_);
    for (const auto& e : now) dispatch(e);
}

std::string Scheduler::step_name(uint32_t slot) const {
    const std::string& name = records_[slot].name;
    return name.empty() ? "a sequence" : "sequence \"" + name + "\"";
}

}  // namespace uw
