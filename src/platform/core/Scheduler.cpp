#include "platform/core/Scheduler.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <utility>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace uw {

namespace {
constexpr uint32_t kResume = 0;
constexpr uint32_t kInvoke = 1;
constexpr uint32_t kCallback = 2;
constexpr uint32_t kWhatShift = 30;
constexpr uint32_t kSlotMask = (1u << kWhatShift) - 1;
constexpr double kNoHold = -std::numeric_limits<double>::infinity();

// A resume's ref is its slot itself.
uint32_t ref_of(uint32_t slot, uint32_t what) { return slot | (what << kWhatShift); }
uint32_t slot_of(uint32_t ref) { return ref & kSlotMask; }
uint32_t what_of(uint32_t ref) { return ref >> kWhatShift; }

uint32_t next_gen(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

bool before(const TimerEntry& a, const TimerEntry& b) {
    return a.due < b.due || (a.due == b.due && a.order < b.order);
}
}  // namespace

// ---------------------------------------------------------------- TimerQueue

// The width is rounded to a power of two (of seconds), so that bucket edges
// are exact.
TimerQueue::TimerQueue(double bucket_width, size_t bucket_count)
    : inv_width_(std::exp2(std::round(std::log2(1.0 / bucket_width)))),
      ring_(std::bit_ceil(bucket_count)),
      ring_size_(static_cast<int64_t>(ring_.size())),
      mask_(ring_.size() - 1),
      ring_end_(static_cast<double>(ring_size_) / inv_width_) {}

TimerQueue::Chunk* TimerQueue::new_chunk() {
    if (free_chunks_.empty()) {
        constexpr size_t kBlock = 64;
        blocks_.push_back(std::make_unique<Chunk[]>(kBlock));
        for (size_t i = kBlock; i-- > 0;) free_chunks_.push_back(&blocks_.back()[i]);
    }
    Chunk* c = free_chunks_.back();
    free_chunks_.pop_back();
    c->lo = c->hi = 0;
    c->next = nullptr;
    return c;
}

void TimerQueue::place(const TimerEntry& e) {
    forget_last();
    const int64_t b = std::max(bucket_of(e.due), cursor_);
    if (b >= cursor_ + ring_size_) {
        far_.push(e);
        return;
    }
    Bucket& bucket = ring_[static_cast<size_t>(b) & mask_];
    if (!bucket.tail) {
        bucket.head = bucket.tail = new_chunk();
        bucket.tail->e[bucket.tail->hi++] = e;
        return;
    }
    if (!before(e, bucket.tail->e[bucket.tail->hi - 1])) {
        if (bucket.tail->hi == kChunk) {
            Chunk* c = new_chunk();
            bucket.tail->next = c;
            bucket.tail = c;
        }
        bucket.tail->e[bucket.tail->hi++] = e;
        return;
    }
    insert_sorted(bucket, e);
}

// Into the first chunk whose last entry comes after `e`; a full chunk
// splits in two first.
void TimerQueue::insert_sorted(Bucket& b, const TimerEntry& e) {
    Chunk* c = b.head;
    while (!before(e, c->e[c->hi - 1])) c = c->next;
    if (c->hi - c->lo == kChunk) {
        Chunk* upper = new_chunk();
        const uint32_t half = kChunk / 2;
        std::memcpy(upper->e, c->e + half, sizeof(TimerEntry) * half);
        upper->hi = half;
        upper->next = c->next;
        c->hi = half;
        c->next = upper;
        if (b.tail == c) b.tail = upper;
        if (!before(e, c->e[c->hi - 1])) c = upper;
    }
    if (c->hi == kChunk) {
        // Room only at the front: close the gap the pops left.
        std::memmove(c->e, c->e + c->lo, sizeof(TimerEntry) * (c->hi - c->lo));
        c->hi -= c->lo;
        c->lo = 0;
    }
    TimerEntry* at = std::upper_bound(c->e + c->lo, c->e + c->hi, e, before);
    std::memmove(at + 1, at, sizeof(TimerEntry) * static_cast<size_t>(c->e + c->hi - at));
    *at = e;
    ++c->hi;
}

void TimerQueue::push(const TimerEntry& e) { place(e); }

void TimerQueue::drain(Bucket& b, Due& out) {
    for (Chunk* c = b.head; c; c = c->next) out.chunks_.push_back(c);
    b.head = b.tail = nullptr;
}

void TimerQueue::release(Due& d) {
    for (Chunk* c : d.chunks_) free_chunk(c);
    d.chunks_.clear();
    d.rest_.clear();
}

void TimerQueue::drain_prefix(Bucket& b, double limit, Due& out) {
    while (Chunk* c = b.head) {
        // Mostly a chunk is due whole (handed over as it is, unless the
        // entries before it had to be copied), or only its first few are.
        if (c->e[c->hi - 1].due <= limit && out.rest_.empty()) {
            b.head = c->next;
            if (!b.head) b.tail = nullptr;
            out.chunks_.push_back(c);
            continue;
        }
        uint32_t i = c->hi;
        if (!(c->e[c->hi - 1].due <= limit))
            for (i = c->lo; c->e[i].due <= limit;) ++i;
        out.rest_.insert(out.rest_.end(), c->e + c->lo, c->e + i);
        c->lo = i;
        if (c->lo < c->hi) return;
        b.head = c->next;
        if (!b.head) b.tail = nullptr;
        free_chunk(c);
    }
}

void TimerQueue::pop_due(double now, Due& out) {
    forget_last();
    const double limit = now + kTimeEpsilon;
    const int64_t n = ring_size_;
    const int64_t target = bucket_of(limit);
    if (target > cursor_) {
        // Whole buckets behind the target are due entirely, and in order.
        const int64_t steps = std::min(target - cursor_, n);
        for (int64_t k = 0; k < steps; ++k) drain(ring_[static_cast<size_t>(cursor_ + k) & mask_], out);
        cursor_ = target;
        ring_end_ = static_cast<double>(cursor_ + n) / inv_width_;
        // Far entries that now fall inside the ring move in; those already
        // behind the target are due (and come off the heap in order).
        overdue_.clear();
        while (!far_.empty() && bucket_of(far_.top().due) < cursor_ + n) {
            const TimerEntry e = far_.top();
            far_.pop();
            if (bucket_of(e.due) < cursor_)
                overdue_.push_back(e);
            else
                place(e);
        }
        if (!overdue_.empty()) {
            // Rare (a clock jumped past the whole ring): merged in order
            // with copies of what was drained, which had only chunks so far.
            std::vector<TimerEntry>& flat = out.rest_;
            for (Chunk* c : out.chunks_) {
                flat.insert(flat.end(), c->e + c->lo, c->e + c->hi);
                free_chunk(c);
            }
            out.chunks_.clear();
            const size_t mid = flat.size();
            flat.insert(flat.end(), overdue_.begin(), overdue_.end());
            std::inplace_merge(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(mid), flat.end(),
                               before);
        }
    }
    // The target bucket is due only up to `now`: a prefix of it.
    drain_prefix(ring_[static_cast<size_t>(cursor_) & mask_], limit, out);
}

// ---------------------------------------------------------------- slots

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

Scheduler::Scheduler(Engine& engine) : engine_(engine) {
    // Slot 0 stays unused so that a zeroed handle never names a sequence.
    slots_.emplace_back();
    info_.emplace_back();
    invokes_.emplace_back();
    callbacks_.emplace_back();
}

Scheduler::~Scheduler() {
    for (auto& s : slots_)
        if ((s.flags & kLive) && s.h) s.h.destroy();
}

uint32_t Scheduler::new_slot() {
    if (!free_slots_.empty()) {
        const uint32_t s = free_slots_.back();
        free_slots_.pop_back();
        return s;
    }
    slots_.emplace_back();
    info_.emplace_back();
    return static_cast<uint32_t>(slots_.size() - 1);
}

SequenceHandle Scheduler::start(Sequence seq, Component* owner, std::string name) {
    Sequence::Handle h = seq.release();
    if (!h) return {};
    const uint32_t slot = new_slot();
    Slot& s = slots_[slot];
    s.h = h;
    s.flags = kLive;
    info_[slot].owner = owner;
    info_[slot].name = std::move(name);
    h.promise().record = slot;
    h.promise().gen = s.gen;
    ++live_sequences_;
    const SequenceHandle handle(slot, s.gen);
    if (owner) {
        auto& list = owner->sequences_;
        // Forget ended ones now and then; doubling the bound keeps it linear.
        if (list.size() >= owner->prune_at_) {
            std::erase_if(list,
                          [this](const SequenceHandle& x) { return !running(x.slot(), x.generation()); });
            owner->prune_at_ = std::max<size_t>(16, list.size() * 2);
        }
        list.push_back(handle);
    }
    run(slot);
    return handle;
}

// A step of a live sequence that may start inside another one's step: the
// outer one is marked executing meanwhile, so that stopping it waits for
// its own step to return.
void Scheduler::run(uint32_t slot) {
    const uint32_t outer = current_;
    if (outer) slots_[outer].flags |= kExecuting;
    current_ = slot;
    const Sequence::Handle h = slots_[slot].h;
    // A coroutine's resume never throws: what its step throws is kept
    // (keep_failure) and handed to the guarded runner afterwards.
    h.resume();
    current_ = outer;
    if (outer) slots_[outer].flags &= ~kExecuting;
    if ((slots_[slot].flags & kKilled) || failure_ || h.done()) after_step(slot, h);
}

void Scheduler::after_step(uint32_t slot, Sequence::Handle h) {
    if (failure_)
        engine_.guarded(
            info_[slot].owner, [this, slot] { return step_name(slot); },
            [this] { std::rethrow_exception(std::exchange(failure_, nullptr)); });
    if (slots_[slot].flags & kKilled)
        finish(slot, false);
    else if (h.done())
        finish(slot, true);
}

std::string Scheduler::step_name(uint32_t slot) const {
    const std::string& name = info_[slot].name;
    return name.empty() ? "a sequence" : "sequence \"" + name + "\"";
}

void Scheduler::finish(uint32_t slot, bool resume_parent_now) {
    Slot& s = slots_[slot];
    const Sequence::Handle h = s.h;
    const uint32_t parent = info_[slot].parent_slot, parent_gen = info_[slot].parent_gen;
    // The slot's next sequence gets a generation no handle or pending wait
    // of this one carries.
    s = Slot{{}, next_gen(s.gen), 0};
    info_[slot] = SlotInfo{};
    free_slots_.push_back(slot);
    --live_sequences_;
    if (h) h.destroy();
    if (running(parent, parent_gen)) {
        if (resume_parent_now && parent != current_ && !(slots_[parent].flags & kExecuting))
            run(parent);
        else
            ready_.push_back({0, order_++, ref_of(parent, kResume), parent_gen});
    }
}

void Scheduler::kill(uint32_t slot) {
    Slot& s = slots_[slot];
    if (!(s.flags & kLive) || (s.flags & kKilled)) return;
    if (slot == current_ || (s.flags & kExecuting)) {
        // It ends as soon as its current step returns.
        s.flags |= kKilled;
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
        if (running(h.slot(), h.generation()) && info_[h.slot()].name == name) kill(h.slot());
}

void Scheduler::stop_all(Component* owner, bool except_current) {
    const auto list = owner->sequences_;
    for (const auto& h : list) {
        if (!running(h.slot(), h.generation())) continue;
        if (except_current && h.slot() == current_) continue;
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

// ---------------------------------------------------------------- waits

void Scheduler::file(TimerQueue& q, std::vector<TimerEntry>& held, double hold, double due, uint32_t ref,
                     uint32_t gen) {
    // A wait no clock can reach (an infinite one included) is never due:
    // filing it would only cost memory.
    if (!(due < kNeverDue)) return;
    const TimerEntry e{due, order_++, ref, gen};
    if (due <= hold)
        held.push_back(e);
    else
        q.push(e);
}

void Scheduler::file_on(bool real_time, double due, uint32_t ref, uint32_t gen) {
    if (real_time)
        file(real_, held_real_, hold_real_, due, ref, gen);
    else
        file(game_, held_game_, hold_game_, due, ref, gen);
}

void Scheduler::wait(uint32_t slot, WaitKind kind, double seconds) {
    const uint32_t gen = slots_[slot].gen;
    const uint32_t ref = ref_of(slot, kResume);
    switch (kind) {
        case WaitKind::GameTime:
            wait_game(slot, gen, seconds);
            break;
        case WaitKind::RealTime:
            file_on(true, real_now_ + (seconds > 0 ? seconds : 0.0), ref, gen);
            break;
        case WaitKind::NextFrame:
            // Due carries the frame it was asked in.
            next_frame_.push_back({static_cast<double>(frame_), order_++, ref, gen});
            break;
        case WaitKind::EndOfFrame:
            end_of_frame_.push_back({0, order_++, ref, gen});
            break;
        case WaitKind::NextPhysicsStep:
            physics_.push_back({0, order_++, ref, gen});
            break;
        case WaitKind::SceneLoad:
        case WaitKind::Sequence:
            break;  // have their own entry points
    }
}

void Scheduler::wait_load(uint32_t slot, std::shared_ptr<SceneLoad> load) {
    load_waiters_.push_back({std::move(load), {0, order_++, ref_of(slot, kResume), slots_[slot].gen}});
}

void Scheduler::wait_sequence(uint32_t slot, const SequenceHandle& child) {
    if (!running(child.slot(), child.generation())) {
        ready_.push_back({0, order_++, ref_of(slot, kResume), slots_[slot].gen});
        return;
    }
    info_[child.slot()].parent_slot = slot;
    info_[child.slot()].parent_gen = slots_[slot].gen;
}

void Scheduler::load_finished(const SceneLoad* load) {
    std::vector<LoadWaiter> keep;
    for (auto& w : load_waiters_) {
        if (w.load.get() == load)
            ready_.push_back(w.entry);
        else if (running(slot_of(w.entry.ref), w.entry.gen))
            keep.push_back(w);
    }
    load_waiters_ = std::move(keep);
}

// ---------------------------------------------------------------- delayed calls

void Scheduler::invoke(Component* owner, std::string op, double delay, double period) {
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
    file_on(false, game_now_ + std::max(0.0, delay), ref_of(slot, kInvoke), inv.gen);
    auto& list = owner->invokes_;
    if (list.size() >= 16 && list.size() % 16 == 0)
        std::erase_if(list, [&](uint32_t s) { return !invokes_[s].in_use || invokes_[s].owner != owner; });
    list.push_back(slot);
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
        file_on(false, due + inv.period, ref_of(slot, kInvoke), gen);
    } else {
        inv = Invoke{nullptr, {}, -1, next_gen(inv.gen), false};
        free_invokes_.push_back(slot);
    }
    const std::string err = engine_.call_operation(*owner, op, {}, nullptr, false);
    if (!err.empty()) engine_.log().error("delayed call of " + Engine::describe(owner) + ": " + err);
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
    file_on(real_time, (real_time ? real_now_ : game_now_) + std::max(0.0, seconds), ref_of(slot, kCallback),
            c.gen);
}

// ---------------------------------------------------------------- frame phases

void Scheduler::begin_frame(uint64_t frame, double game_prev, double game_now, double real_prev,
                            double real_now) {
    frame_ = frame;
    game_prev_ = game_prev;
    game_now_ = game_now;
    real_prev_ = real_prev;
    real_now_ = real_now;
    // What was held back in the last frame is due in this one; what this
    // frame asks for that is due at once is held back until the next.
    for (const auto& e : held_game_) game_.push(e);
    for (const auto& e : held_real_) real_.push(e);
    held_game_.clear();
    held_real_.clear();
    hold_game_ = game_now_ + kTimeEpsilon;
    hold_real_ = real_now_ + kTimeEpsilon;
}

bool Scheduler::alive(const TimerEntry& e) const {
    const uint32_t slot = slot_of(e.ref);
    switch (what_of(e.ref)) {
        case kResume:
            return running(slot, e.gen);
        case kInvoke:
            return invokes_[slot].in_use && invokes_[slot].gen == e.gen;
        case kCallback:
            return callbacks_[slot].in_use && callbacks_[slot].gen == e.gen;
        default:
            return false;
    }
}

inline void Scheduler::resume_or_dispatch(const TimerEntry& e) {
    if (what_of(e.ref) != kResume) [[unlikely]] {
        dispatch(e);
        return;
    }
    // Nothing runs between two entries here, so a matching generation is a
    // live sequence that is neither running nor stopped.
    const uint32_t slot = e.ref;
    if (slots_[slot].gen != e.gen) return;
    const Sequence::Handle h = slots_[slot].h;
    current_ = slot;
    // A coroutine's resume never throws: what its step throws is kept
    // (keep_failure) and handed to the guarded runner afterwards.
    h.resume();
    current_ = 0;
    if ((slots_[slot].flags & kKilled) || failure_ || h.done()) [[unlikely]]
        after_step(slot, h);
}

void Scheduler::dispatch_all(const std::vector<TimerEntry>& entries) {
    for (const TimerEntry& e : entries) resume_or_dispatch(e);
}

void Scheduler::dispatch_all(const TimerQueue::Due& due) {
    // Among many waiting, the due ones' slots and coroutine frames lie
    // scattered in memory, and fetching them is most of a resume: ask for
    // the slot some entries ahead, and for the frame of one whose slot came
    // in meanwhile.
    const auto slot_ahead = [this](const TimerEntry& e) {
        if (what_of(e.ref) == kResume && e.ref < slots_.size()) __builtin_prefetch(&slots_[e.ref]);
    };
    const auto frame_ahead = [this](const TimerEntry& e) {
        if (what_of(e.ref) == kResume && e.ref < slots_.size())
            if (void* frame = slots_[e.ref].h.address()) __builtin_prefetch(frame, 1);
    };
    due.for_each([this](const TimerEntry& e) { resume_or_dispatch(e); }, slot_ahead, frame_ahead, 16, 6);
}

void Scheduler::dispatch(const TimerEntry& e) {
    const uint32_t slot = slot_of(e.ref);
    switch (what_of(e.ref)) {
        case kResume:
            if (running(slot, e.gen) && slot != current_ && !(slots_[slot].flags & kExecuting)) run(slot);
            break;
        case kInvoke:
            run_invoke(slot, e.gen, e.due);
            break;
        case kCallback: {
            Callback& c = callbacks_[slot];
            if (!c.in_use || c.gen != e.gen) break;
            auto fn = std::move(c.fn);
            c = Callback{{}, next_gen(c.gen), false};
            free_callbacks_.push_back(slot);
            engine_.guarded(nullptr, "a timer", fn);
            break;
        }
        default:
            break;
    }
}

void Scheduler::resume_physics_waiters() {
    now_.clear();
    now_.swap(physics_);
    dispatch_all(now_);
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

    game_.pop_due(game_now_, due_game_);
    real_.pop_due(real_now_, due_real_);
    hold_game_ = hold_real_ = kNoHold;

    dispatch_all(due_first_);

    // Then each clock's waits and delayed calls in the order of their due
    // times (the order asked for breaking ties).
    if (due_real_.empty())
        dispatch_all(due_game_);
    else if (due_game_.empty())
        dispatch_all(due_real_);
    else
        dispatch_both_clocks();
    game_.release(due_game_);
    real_.release(due_real_);
}

// Both clocks have due entries (rare): they are interleaved by the moment
// within this frame at which each became due, decided among those still
// alive as the step begins.
void Scheduler::dispatch_both_clocks() {
    auto live = [this](const TimerQueue::Due& due, std::vector<TimerEntry>& out) {
        due.copy_to(out);
        out.erase(std::remove_if(out.begin(), out.end(), [this](const TimerEntry& e) { return !alive(e); }),
                  out.end());
    };
    live(due_game_, flat_game_);
    live(due_real_, flat_real_);
    auto moment = [](const TimerEntry& e, double prev, double d) {
        return d > 0 ? std::clamp((e.due - prev) / d, 0.0, 1.0) : 0.0;
    };
    const double dg = game_now_ - game_prev_, dr = real_now_ - real_prev_;
    merged_.clear();
    size_t g = 0, r = 0;
    while (g < flat_game_.size() || r < flat_real_.size()) {
        bool take_game;
        if (r == flat_real_.size())
            take_game = true;
        else if (g == flat_game_.size())
            take_game = false;
        else {
            const double mg = moment(flat_game_[g], game_prev_, dg),
                         mr = moment(flat_real_[r], real_prev_, dr);
            take_game = mg < mr || (mg == mr && flat_game_[g].order < flat_real_[r].order);
        }
        merged_.push_back(take_game ? flat_game_[g++] : flat_real_[r++]);
    }
    dispatch_all(merged_);
}

void Scheduler::resume_end_of_frame() {
    now_.clear();
    now_.swap(end_of_frame_);
    dispatch_all(now_);
}

}  // namespace uw
