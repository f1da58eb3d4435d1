/*
 * Runs coroutine sequences, delayed component calls and plain callbacks in step with the frames. A
 * wait becomes a TimerEntry naming a slot and a generation. Timed entries are staged first, enter
 * a TimerQueue in a later frame, and leave it through resume_due, which sorts everything due and
 * passes it to dispatch. begin_frame has to set the clocks before resume_due compares against
 * them. Records, invokes and callbacks live in slots that are reused through free lists, so an
 * entry is checked against its slot before it acts.
 */
#include "platform/Scheduler.h"

#include <algorithm>
#include <cmath>

#include "platform/Component.h"
#include "platform/Engine.h"
#include "platform/Scene.h"

namespace uw {

namespace {
constexpr uint8_t kResume = 0;
constexpr uint8_t kInvoke = 1;
constexpr uint8_t kCallback = 2;

// Generation 0 is skipped when the counter wraps: 4294967295 is followed by 1.
uint32_t next_gen(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }
}  // namespace

// ---------------------------------------------------------------- TimerQueue

TimerQueue::TimerQueue(double bucket_width, size_t bucket_count)
    : width_(bucket_width), ring_(bucket_count) {}

// This is an absolute bucket number, not a ring index: with a width of 0.5, a time of 1.3 gives 2.
int64_t TimerQueue::bucket_of(double t) const { return static_cast<int64_t>(std::floor(t / width_)); }

// The ring holds the n buckets that start at cursor_, and later ones wait in far_. With 4 buckets
// and the cursor at 3, bucket 6 goes to ring index 2 and bucket 7 to far_.
void TimerQueue::place(const TimerEntry& e) {
    const int64_t n = static_cast<int64_t>(ring_.size());
    // An overdue entry goes into the cursor's bucket, because the ring places of earlier buckets
    // now stand for later times.
    int64_t b = std::max(bucket_of(e.due), cursor_);
    if (b >= cursor_ + n) {
        far_.push(e);
        return;
    }
    ring_[static_cast<size_t>(b % n)].push_back(e);
}

void TimerQueue::push(const TimerEntry& e) {
    place(e);
    ++size_;
}

void TimerQueue::pop_due(double now, std::vector<TimerEntry>& out) {
    // The cursor stays where it is while the queue is empty; the next call that finds an entry
    // catches up.
    if (size_ == 0) return;
    const double limit = now + kTimeEpsilon;
    const int64_t n = static_cast<int64_t>(ring_.size());
    const int64_t target = bucket_of(limit);
    const size_t before = out.size();
    if (target > cursor_) {
        // Whole buckets behind the target are due entirely.
        const int64_t steps = std::min(target - cursor_, n);
        // One turn of the ring is enough however long the gap was, since n steps empty every
        // bucket.
        for (int64_t k = 0; k < steps; ++k) {
            auto& bucket = ring_[static_cast<size_t>((cursor_ + k) % n)];
            out.insert(out.end(), bucket.begin(), bucket.end());
            bucket.clear();
        }
        // The cursor moves before the far entries are looked at, because both tests below measure
        // against its new place.
        cursor_ = target;
        // Far entries that now fall inside the ring move in; those already
        // behind the target are due.
        while (!far_.empty() && bucket_of(far_.top().due) < cursor_ + n) {
            TimerEntry e = far_.top();
            far_.pop();
            if (bucket_of(e.due) < cursor_) out.push_back(e);
            else ring_[static_cast<size_t>(bucket_of(e.due) % n)].push_back(e);
        }
    }
    // The target bucket is due only up to `now`.
    auto& current = ring_[static_cast<size_t>(cursor_ % n)];
    // What stays is moved to the front and what is due to the back. This may change the order of
    // the entries, which resume_due settles by sorting.
    auto keep = std::partition(current.begin(), current.end(),
                               [limit](const TimerEntry& e) { return e.due > limit; });
    out.insert(out.end(), keep, current.end());
    current.erase(keep, current.end());
    // The caller's vector may already have held entries, so only those added by this call are
    // subtracted.
    size_ -= out.size() - before;
}

// ---------------------------------------------------------------- records

struct Scheduler::Record {
    Sequence::Handle h{};
    uint32_t gen = 1;
    bool in_use = false;
    // Stays true while a sequence started from this one's step runs nested inside it.
    bool executing = false;
    // Set when a stop arrives during the sequence's own step. running() is false from then on, but
    // the slot is freed only once the step returns.
    bool killed = false;
    Component* owner = nullptr;
    std::string name;
    // The sequence waiting for this one to end; slot 0 means that none is.
    uint32_t parent_slot = 0, parent_gen = 0;
    std::vector<std::function<void()>> on_end;
};

struct Scheduler::Invoke {
    Component* owner = nullptr;
    std::string op;
    // Negative for a single call, otherwise the seconds between calls; 0 repeats once per frame.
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

// Unfinished coroutines are destroyed without calling their on_end callbacks or resuming a waiting
// parent.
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

// Runs the first step before returning, so the handle may name a sequence that has already ended.
// An empty sequence gives a zeroed handle.
SequenceHandle Scheduler::start(Sequence seq, Component* owner, std::string name) {
    Sequence::Handle h = seq.release();
    if (!h) return {};
    const uint32_t slot = new_record();
    Record& r = records_[slot];
    r.h = h;
    r.in_use = true;
    r.owner = owner;
    r.name = std::move(name);
    // Set before the first step, so the promise can name its record as soon as the body runs.
    h.promise().record = slot;
    ++live_sequences_;
    const SequenceHandle handle(slot, r.gen);
    if (owner) {
        auto& list = owner->sequences_;
        // Ended handles are dropped only when the length is a multiple of 16, which keeps most
        // starts cheap. If all 16 are still running, the next sweep comes at 32.
        if (list.size() >= 16 && list.size() % 16 == 0)
            std::erase_if(list, [this](const SequenceHandle& s) { return !running(s.slot(), s.generation()); });
        // The owner's list has the handle before the first step runs, so that step can already
        // find the sequence by name.
        list.push_back(handle);
    }
    run(slot);
    return handle;
}

void Scheduler::run(uint32_t slot) {
    records_[slot].executing = true;
    run_stack_.push_back(slot);
    Sequence::Handle h = records_[slot].h;
    h.resume();
    run_stack_.pop_back();
    // The record is looked up only now, because the step may have started sequences and added to
    // records_.
    Record& r = records_[slot];
    r.executing = false;
    // A stop wins over a normal end in the same step, so the parent is then queued instead of
    // resumed at once.
    if (r.killed) finish(slot, false);
    else if (h.done()) finish(slot, true);
}

// Frees the slot and destroys the coroutine before anything else is told of the end. The callbacks
// are moved out first, since resetting the record would drop them and they may start sequences
// that take this slot.
void Scheduler::finish(uint32_t slot, bool resume_parent_now) {
    Record& r = records_[slot];
    Sequence::Handle h = r.h;
    auto on_end = std::move(r.on_end);
    const uint32_t parent = r.parent_slot, parent_gen = r.parent_gen;
    r = Record{};
    r.gen = next_gen(records_[slot].gen);
    records_[slot].gen = r.gen;
    free_records_.push_back(slot);
    --live_sequences_;
    if (h) h.destroy();
    for (auto& fn : on_end) fn();
    if (running(parent, parent_gen)) {
        // After a normal end the parent goes on within the same call. After a stop, or if the
        // parent is inside a step itself, it waits in ready_ for the next resume_due.
        if (resume_parent_now && !records_[parent].executing) run(parent);
        else ready_.push_back({0, order_++, parent, parent_gen, kResume});
    }
}

void Scheduler::kill(uint32_t slot) {
    Record& r = records_[slot];
    if (!r.in_use || r.killed) return;
    // A coroutine cannot be destroyed while it is running, so it is only marked here and run()
    // finishes it.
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
    // A copy, because ending a sequence runs its callbacks, and these may start others that add to
    // the owner's list.
    const auto list = owner->sequences_;
    for (const auto& h : list)
        if (running(h.slot(), h.generation()) && records_[h.slot()].name == name) kill(h.slot());
}

void Scheduler::stop_all(Component* owner, bool except_current) {
    // The innermost running sequence; one that started it and is still in its step is not spared.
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
    // A moved-from vector has no guaranteed content, so it is cleared explicitly.
    owner->sequences_.clear();
    for (const auto& h : list)
        if (running(h.slot(), h.generation())) kill(h.slot());
    // An empty name matches every delayed call of the owner.
    cancel_invoke(owner, {});
    owner->invokes_.clear();
}

// The callback runs for a stop as well as for a normal end, and immediately if the sequence is no
// longer running.
void Scheduler::on_end(const SequenceHandle& h, std::function<void()> fn) {
    if (!running(h.slot(), h.generation())) {
        fn();
        return;
    }
    records_[h.slot()].on_end.push_back(std::move(fn));
}

// ---------------------------------------------------------------- waits

void Scheduler::push_time(uint32_t slot, uint32_t gen, uint8_t what, double due, bool real_time) {
    // Stamped with the current frame and staged instead of queued, so that a zero-second wait
    // asked for in this frame cannot come due in it.
    TimerEntry e{due, order_++, slot, gen, what, frame_};
    (real_time ? staged_real_ : staged_game_).push_back(e);
}

void Scheduler::wait(uint32_t record, WaitKind kind, double seconds) {
    const uint32_t gen = records_[record].gen;
    // The order number taken here goes unused for timed waits, as push_time takes its own. Gaps do
    // no harm, since the numbers are only compared.
    TimerEntry e{0, order_++, record, gen, kResume};
    switch (kind) {
        case WaitKind::GameTime:
            push_time(record, gen, kResume, game_now_ + std::max(0.0, seconds), false);
            break;
        case WaitKind::RealTime:
            push_time(record, gen, kResume, real_now_ + std::max(0.0, seconds), true);
            break;
        case WaitKind::NextFrame:
            // Here due holds a frame number, not a time: a wait asked for in frame 10 passes the
            // test in resume_due from frame 11 on.
            e.due = static_cast<double>(frame_);  // the frame it was asked in
            next_frame_.push_back(e);
            break;
        case WaitKind::EndOfFrame: end_of_frame_.push_back(e); break;
        case WaitKind::NextPhysicsStep: physics_.push_back(e); break;
        case WaitKind::SceneLoad:
        case WaitKind::Sequence: break;  // have their own entry points
    }
}

void Scheduler::wait_load(uint32_t record, std::shared_ptr<SceneLoad> load) {
    // Only the load's address is remembered, for load_finished to match.
    load_waiters_.push_back({load.get(), {0, order_++, record, records_[record].gen, kResume}});
}

void Scheduler::wait_sequence(uint32_t record, const SequenceHandle& child) {
    if (!running(child.slot(), child.generation())) {
        // There is nothing left to wait for, but the sequence still resumes through the next
        // resume_due and not inside this call.
        ready_.push_back({0, order_++, record, records_[record].gen, kResume});
        return;
    }
    records_[child.slot()].parent_slot = record;
    records_[child.slot()].parent_gen = records_[record].gen;
}

void Scheduler::load_finished(SceneLoad* load) {
    std::vector<LoadWaiter> keep;
    for (auto& w : load_waiters_) {
        if (w.load == load) ready_.push_back(w.entry);
        else if (running(w.entry.slot, w.entry.gen)) keep.push_back(w);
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
        // The list can name a slot that has been freed or taken by another owner since, so
        // ownership is checked before anything is cancelled.
        if (!inv.in_use || inv.owner != owner) continue;
        if (!op.empty() && inv.op != op) continue;
        // The new generation makes the timer entry still in the queue miss when it comes due.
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
    // Copied because the slot may be cleared below, before the operation is called.
    const std::string op = inv.op;
    if (inv.period >= 0) {
        // Counted from the due time, not from now, so lateness does not add up: due at 1.0 with a
        // period of 0.5 and run at 1.2, the next is due at 1.5. Queued before the call, so the
        // operation can cancel its own repetition.
        push_time(slot, gen, kInvoke, due + inv.period, false);
    } else {
        // The slot is released before the call, so the operation can schedule itself again.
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
    push_time(slot, c.gen, kCallback, (real_time ? real_now_ : game_now_) + std::max(0.0, seconds), real_time);
}

// ---------------------------------------------------------------- frame phases

void Scheduler::begin_frame(uint64_t frame, double game_prev, double game_now, double real_prev,
                            double real_now) {
    // Both ends of the frame are kept for each clock, as resume_due needs them to place a due time
    // within the frame.
    frame_ = frame;
    game_prev_ = game_prev;
    game_now_ = game_now;
    real_prev_ = real_prev;
    real_now_ = real_now;
}

void Scheduler::dispatch(const TimerEntry& e) {
    switch (e.what) {
        case kResume:
            // Checked again at this point because an entry handled earlier in the same batch may
            // have stopped this sequence.
            if (running(e.slot, e.gen) && !records_[e.slot].executing) run(e.slot);
            break;
        case kInvoke: run_invoke(e.slot, e.gen, e.due); break;
        case kCallback: {
            Callback& c = callbacks_[e.slot];
            if (!c.in_use || c.gen != e.gen) break;
            // The function is taken out and the slot freed before the call, so it may use
            // call_after itself and get the same slot.
            auto fn = std::move(c.fn);
            c = Callback{{}, next_gen(c.gen), false};
            free_callbacks_.push_back(e.slot);
            fn();
            break;
        }
        default: break;
    }
}

void Scheduler::resume_physics_waiters() {
    std::vector<TimerEntry> now;
    // A sequence that waits again during this loop joins the emptied list and resumes at the next
    // step.
    now.swap(physics_);
    for (const auto& e : now) dispatch(e);
}

void Scheduler::resume_due() {
    // Each entry gets the moment within this frame at which it became due
    // (0 at the frame's start, 1 at its end), so game-time and real-time
    // waits interleave the way the clocks passed them.
    struct Keyed {
        double key;
        TimerEntry e;
    };
    std::vector<Keyed> due;
    // What was scheduled before this frame (in an earlier one, or between
    // frames) can be due now; what this frame scheduled waits for the next.
    auto admit = [this](std::vector<TimerEntry>& staged, TimerQueue& q) {
        std::vector<TimerEntry> keep;
        for (const auto& e : staged) {
            if (e.frame < frame_) q.push(e);
            else keep.push_back(e);
        }
        staged = std::move(keep);
    };
    admit(staged_game_, game_);
    admit(staged_real_, real_);
    batch_.clear();
    game_.pop_due(game_now_, batch_);
    // The difference is 0 when game time stands still, and the key is then 0 instead of a division
    // by zero. For a frame from 10.0 to 10.5, an entry due at 10.1 gets 0.2 and runs before a
    // real-time one at 0.4.
    const double dg = game_now_ - game_prev_;
    for (const auto& e : batch_)
        due.push_back({dg > 0 ? std::clamp((e.due - game_prev_) / dg, 0.0, 1.0) : 0.0, e});
    batch_.clear();
    real_.pop_due(real_now_, batch_);
    const double dr = real_now_ - real_prev_;
    for (const auto& e : batch_)
        due.push_back({dr > 0 ? std::clamp((e.due - real_prev_) / dr, 0.0, 1.0) : 0.0, e});
    // Next-frame waits asked for in an earlier frame, and sequences whose
    // awaited load or sequence has ended, were due at the frame's start.
    std::vector<TimerEntry> later;
    for (const auto& e : next_frame_) {
        if (e.due < static_cast<double>(frame_)) due.push_back({-1.0, e});
        else later.push_back(e);
    }
    next_frame_ = std::move(later);
    for (const auto& e : ready_) due.push_back({-1.0, e});
    // Emptied before anything is dispatched, so what becomes ready during the loop below waits for
    // the next call.
    ready_.clear();

    // Equal moments fall back to the order of asking, which std::sort alone would not keep.
    std::sort(due.begin(), due.end(), [](const Keyed& a, const Keyed& b) {
        return a.key < b.key || (a.key == b.key && a.e.order < b.e.order);
    });
    for (const auto& k : due) dispatch(k.e);
}

void Scheduler::resume_end_of_frame() {
    std::vector<TimerEntry> now;
    // Swapped out first, so a sequence that loops on the end of the frame resumes once per call.
    now.swap(end_of_frame_);
    for (const auto& e : now) dispatch(e);
}

// Has to be called before finish() resets the record, or the owner and name would be lost from the
// message. Without a current engine there is no log, and the message is dropped.
void Scheduler::report_failure(uint32_t record, std::string_view what) {
    const Record& r = records_[record];
    Engine* e = Engine::current_or_null();
    if (!e) return;
    std::string who = r.owner ? Engine::describe(r.owner) : std::string("engine");
    std::string seq = r.name.empty() ? "a sequence" : "sequence \"" + r.name + "\"";
    e->log().error(who + ": " + std::string(what) + " (in " + seq + ")");
}

}  // namespace uw
