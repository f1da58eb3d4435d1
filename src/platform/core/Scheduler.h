#pragma once
// Runs timed sequences, delayed calls and the engine's own timers.
//
// Time waits sit in calendar queues (one for game time, one for real time):
// a ring of narrow time buckets plus a heap for the far future, so a frame
// only touches the entries that are due, however many are waiting.
//
// The rules the rest of the engine and the game lean on:
// - A wait is measured from the clock of the frame that asks for it, and
//   nothing asked for in a frame resumes in that frame. That holds for a
//   scene's activation too: the engine moves the frame's clocks before a
//   finished load switches the scene, so what the new scene's components
//   ask for in on_create and on_enable is measured from the switch frame,
//   exactly as what they ask for in on_start.
// - In a frame's resume step, next-frame waits and waits whose load (or
//   awaited sequence) has ended go first, in the order they were asked for.
//   Then each clock's time waits and delayed calls in the order of their due
//   times (the order asked for breaking ties). When both clocks have some
//   due, the two are interleaved by the moment within the frame at which
//   each became due (0 at its start, 1 at its end; at the same moment, in
//   the order asked for), decided among those alive as the step begins.
// - Every handle and every filed wait carries the generation of its
//   sequence's slot; generations only grow, so an ended sequence's handle
//   or wait never reaches the one that took its slot.
// - A wait due later than kNeverDue (an infinite one included) never comes
//   due; the sequence stays live until it is stopped or its owner ends.
// - A load that a later load request supersedes lets its waiters go on.
// - While a scene activates, every object authored active reads as active
//   before the first component is created, whatever its place in the
//   scene: a message, sequence or delayed call aimed at a component not
//   created yet is taken by it as the scene author set it up (its on_create
//   still comes in its turn).
//
// What a resume costs, and why. In a frame with 1,000 of 100,000 waiting
// sequences due, each costs about 100 instructions (callgrind), against 19
// for resuming a bare coroutine handle in a loop: about 22 are the
// sequence's own coroutine resuming and calling its awaiter (12 for the
// bare one); about 30 find it due and resume it (the due buckets' chunks
// are handed over whole, in order; the generation the wait was filed with
// is compared with its slot's, 16 hot bytes per slot, the name, owner and
// parent kept apart; one indirection from entry to coroutine; a step that
// throws costs nothing until it does); about 40 file its next wait (its
// due time, the hold-back test, and an append after the entry filed just
// before it when it falls in the same bucket, the common case, else after
// its bucket's last). Nothing is allocated in the steady state and nothing
// is looked up by name. Among 100,000 waiting the due ones' slots and
// frames lie scattered, so the slot of the entry 16 ahead and the frame of
// the one 6 ahead are fetched while this one runs, across the ends of the
// due chunks. In time that is about 3 bare resumes; what grows with the
// number waiting is memory: each due entry, its slot and its frame were
// last touched a whole wait ago, and among a million waiting none of them
// is in the cache any more. The entries themselves were the largest part:
// a due bucket's chunks lie apart in the pool, so each chunk (its 32
// entries read in a row) is fetched whole two chunks before its turn;
// with that, going from 10,000 waiting to 1,000,000 costs a frame about
// 1.5 times (it was 1.6 to 1.8), as the bare resumes' 1.5 to 1.8.

#include <algorithm>
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Sequence.h"

namespace uw {

class Component;
class Engine;
class SceneLoad;

// Plain data (no member defaults), so that batches of them copy as memory.
struct TimerEntry {
    double due;
    uint64_t order;  // scheduling order, breaks ties
    uint32_t ref;    // a slot, and in the top two bits what is due there
    uint32_t gen;    // the slot's generation when it was filed
};

class TimerQueue {
public:
    explicit TimerQueue(double bucket_width = 1.0 / 128.0, size_t bucket_count = 8192);
    TimerQueue(const TimerQueue&) = delete;
    TimerQueue& operator=(const TimerQueue&) = delete;
    void push(const TimerEntry& e);
    // The common case of an entry filed just now, due at a clock time in
    // [0, kNeverDue): its order is the newest of all, so it goes after
    // every entry of its due time, and when that is the end of a bucket's
    // last chunk with room, it is written there. Otherwise nothing is done
    // and the answer is false.
    bool try_append(double due, uint64_t order, uint32_t ref, uint32_t gen) {
        Chunk* t = last_;
        // Waits asked for one after another mostly fall in the bucket the
        // last one went to, after it: no bucket to look up then.
        if (!(due >= last_due_ && due < last_end_)) {
            // Also false for a due time past the ring or not reachable.
            if (!(due < ring_end_)) return false;
            const int64_t b = std::max(static_cast<int64_t>(due * inv_width_), cursor_);
            t = ring_[static_cast<size_t>(b) & mask_].tail;
            if (!t || t->e[t->hi - 1].due > due) return false;
            last_ = t;
            last_end_ = static_cast<double>(b + 1) / inv_width_;
        }
        if (t->hi == kChunk) return false;
        TimerEntry& e = t->e[t->hi++];
        e.due = due;
        e.order = order;
        e.ref = ref;
        e.gen = gen;
        last_due_ = due;
        return true;
    }

private:
    struct Chunk;

public:
    // What a frame takes out of a queue, earliest first (ties in scheduling
    // order): the chunks of the buckets that are due whole, handed over as
    // they are, then a copy of the due start of the bucket still filling.
    class Due {
    public:
        bool empty() const { return chunks_.empty() && rest_.empty(); }
        template <class Fn>
        void for_each(Fn&& fn) const {
            for (const Chunk* c : chunks_)
                for (uint32_t i = c->lo; i < c->hi; ++i) fn(c->e[i]);
            for (const TimerEntry& e : rest_) fn(e);
        }
        // The same, telling `ahead` of the entries `far` and `near` places
        // further on first, so that what they will need can be fetched from
        // memory while this one runs; the places run on across the chunks,
        // and each chunk is fetched whole two chunks before its turn: its
        // entries were written a whole wait ago, and a bucket's chunks lie
        // apart in the pool.
        template <class Fn, class Far, class Near>
        void for_each(Fn&& fn, Far&& ahead_far, Near&& ahead_near, uint32_t far, uint32_t near) const {
            const size_t count = chunks_.size();
            for (size_t k = 0; k < 2 && k < count; ++k) fetch(chunks_[k]);
            Place f = place_after(far), n = place_after(near);
            for (size_t k = 0; k < count; ++k) {
                if (k + 2 < count) fetch(chunks_[k + 2]);
                const Chunk* c = chunks_[k];
                const uint32_t hi = c->hi;
                for (uint32_t i = c->lo; i < hi; ++i) {
                    if (f.k < count) ahead_far(next(f));
                    if (n.k < count) ahead_near(next(n));
                    fn(c->e[i]);
                }
            }
            for (const TimerEntry& e : rest_) fn(e);
        }
        void copy_to(std::vector<TimerEntry>& out) const {
            out.clear();
            for_each([&out](const TimerEntry& e) { out.push_back(e); });
        }

    private:
        friend class TimerQueue;
        struct Place {
            size_t k;
            uint32_t i;
        };
        static void fetch(const Chunk* c) {
            const char* p = reinterpret_cast<const char*>(c);
            for (size_t at = 0; at < sizeof(Chunk); at += 64) __builtin_prefetch(p + at);
        }
        // The place `skip` entries on from the first, over chunk ends.
        Place place_after(uint32_t skip) const {
            Place p{0, chunks_.empty() ? 0 : chunks_[0]->lo};
            for (uint32_t s = 0; s < skip && p.k < chunks_.size(); ++s) step(p);
            return p;
        }
        void step(Place& p) const {
            if (++p.i >= chunks_[p.k]->hi && ++p.k < chunks_.size()) p.i = chunks_[p.k]->lo;
        }
        const TimerEntry& next(Place& p) const {
            const TimerEntry& e = chunks_[p.k]->e[p.i];
            step(p);
            return e;
        }
        std::vector<Chunk*> chunks_;
        std::vector<TimerEntry> rest_;
    };
    // Takes out every entry due at `now` (within a small tolerance). The
    // chunks stay out of the queue's use until they are released.
    void pop_due(double now, Due& out);
    void release(Due& d);

private:
    static constexpr double kLastBucket = 4611686018427387904.0;  // 2^62
    int64_t bucket_of(double t) const {
        // Clock times are never negative, so truncation is the floor. A
        // time past the last bucket number (or not a number at all)
        // saturates instead of overflowing the conversion.
        const double b = t * inv_width_;
        if (!(b > 0)) return 0;
        return b < kLastBucket ? static_cast<int64_t>(b) : static_cast<int64_t>(kLastBucket);
    }
    void place(const TimerEntry& e);
    struct Later {
        bool operator()(const TimerEntry& a, const TimerEntry& b) const {
            return a.due > b.due || (a.due == b.due && a.order > b.order);
        }
    };
    // A bucket is a list of chunks of entries, kept sorted; entries mostly
    // arrive in order, so an insertion is an append to its last chunk.
    // Chunks come from one pool and go back to it as they are popped: the
    // queue's memory follows what is waiting, the chunk a bucket takes is
    // the one a due bucket just gave back (warm), and nothing is allocated
    // in the steady state.
    static constexpr uint32_t kChunk = 32;
    struct Chunk {
        TimerEntry e[kChunk];
        uint32_t lo, hi;  // the entries still in it
        Chunk* next;
    };
    struct Bucket {
        Chunk* head = nullptr;
        Chunk* tail = nullptr;
    };
    Chunk* new_chunk();
    void free_chunk(Chunk* c) { free_chunks_.push_back(c); }
    void insert_sorted(Bucket& b, const TimerEntry& e);
    void drain(Bucket& b, Due& out);
    void drain_prefix(Bucket& b, double limit, Due& out);

    double inv_width_;
    std::vector<Bucket> ring_;
    int64_t ring_size_;
    size_t mask_;
    int64_t cursor_ = 0;  // buckets below it are empty
    double ring_end_;     // the start time of the first bucket past the ring
    // The chunk the last entry was appended to, at the end of its bucket,
    // that entry's due time and the end of the bucket (bucket widths are
    // powers of two, so bucket edges are exact). Forgotten when buckets
    // are popped or rearranged.
    Chunk* last_ = nullptr;
    double last_due_ = std::numeric_limits<double>::infinity();
    double last_end_ = 0;
    void forget_last() {
        last_ = nullptr;
        last_due_ = std::numeric_limits<double>::infinity();
    }
    std::vector<std::unique_ptr<Chunk[]>> blocks_;  // chunks never move
    std::vector<Chunk*> free_chunks_;
    std::priority_queue<TimerEntry, std::vector<TimerEntry>, Later> far_;
    std::vector<TimerEntry> overdue_;
};

// Tolerance for deciding that a time has been reached: clocks add up frame
// times in floating point, and a wait of 0.3 s must be over after eighteen
// frames of 1/60 s.
constexpr double kTimeEpsilon = 1e-5;

// A wait or delayed call due later than this (about 31,700 years of game
// time) never comes due, and an infinite one neither.
constexpr double kNeverDue = 1e12;

class Scheduler {
public:
    explicit Scheduler(Engine& engine);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Sequences. `owner` may be null for sequences of the engine itself.
    SequenceHandle start(Sequence seq, Component* owner, std::string name);
    bool running(uint32_t slot, uint32_t gen) const {
        return slot < slots_.size() && slots_[slot].gen == gen &&
               (slots_[slot].flags & (kLive | kKilled)) == kLive;
    }
    void stop(const SequenceHandle& h);
    void stop_named(Component* owner, std::string_view name);
    // Every sequence of the owner, except the one whose step is running now
    // when asked.
    void stop_all(Component* owner, bool except_current);
    // Ends everything the owner has: its sequences and its delayed calls.
    void end_owner(Component* owner);
    size_t live_sequences() const { return live_sequences_; }

    // Called by the awaiters of a suspending sequence.
    void wait(uint32_t slot, WaitKind kind, double seconds);
    // The common wait, kept short: written straight at the end of its
    // bucket when it can be, through the general path otherwise.
    void wait_game(uint32_t slot, uint32_t gen, double seconds) {
        const double due = game_now_ + (seconds > 0 ? seconds : 0.0);
        if (due > hold_game_ && game_.try_append(due, order_, slot, gen)) {
            ++order_;
            return;
        }
        file(game_, held_game_, hold_game_, due, slot, gen);
    }
    void wait_load(uint32_t slot, std::shared_ptr<SceneLoad> load);
    void wait_sequence(uint32_t slot, const SequenceHandle& child);
    // What the step running now threw; handed to the engine's guarded
    // runner as soon as the step is back.
    void keep_failure(std::exception_ptr e) { failure_ = std::move(e); }

    // Delayed calls of a component's named operation; period < 0: once.
    void invoke(Component* owner, std::string op, double delay, double period);
    void cancel_invoke(Component* owner, std::string_view op);  // empty op: all
    bool is_invoking(const Component* owner, std::string_view op) const;

    // Engine timers: a callback after a delay in game or real time.
    void call_after(double seconds, bool real_time, std::function<void()> fn);

    // Frame phases, called by the engine.
    void begin_frame(uint64_t frame, double game_prev, double game_now, double real_prev, double real_now);
    void resume_physics_waiters();
    void resume_due();
    void resume_end_of_frame();
    // A load that switched the scene, or that a later load request
    // superseded: its waiters resume in the next resume step.
    void load_finished(const SceneLoad* load);

private:
    // kExecuting marks a sequence whose step has started another one's
    // that is running now (the innermost one is `current_`).
    static constexpr uint32_t kLive = 1, kExecuting = 2, kKilled = 4;
    // What the resume path reads of a sequence, packed together.
    struct Slot {
        Sequence::Handle h{};
        uint32_t gen = 1;
        uint32_t flags = 0;
    };
    // The rest of it, read when it starts, ends or fails.
    struct SlotInfo {
        Component* owner = nullptr;
        std::string name;
        uint32_t parent_slot = 0, parent_gen = 0;  // a sequence awaiting this one
    };
    struct Invoke;
    struct Callback;

    uint32_t new_slot();
    void run(uint32_t slot);
    void after_step(uint32_t slot, Sequence::Handle h);
    std::string step_name(uint32_t slot) const;
    void finish(uint32_t slot, bool resume_parent_now);
    void kill(uint32_t slot);
    // Files a wait or call asked for now: held back until the next frame
    // if it is due at once while this frame's due entries are still to
    // come out (`hold` is the time up to which that is so).
    void file(TimerQueue& q, std::vector<TimerEntry>& held, double hold, double due, uint32_t ref,
              uint32_t gen);
    void file_on(bool real_time, double due, uint32_t ref, uint32_t gen);
    // Resumes or runs what each entry names, if it is still alive, from
    // the top of the frame (no step running).
    void dispatch_all(const std::vector<TimerEntry>& entries);
    void dispatch_all(const TimerQueue::Due& due);
    void resume_or_dispatch(const TimerEntry& e);
    void dispatch_both_clocks();
    void dispatch(const TimerEntry& e);
    bool alive(const TimerEntry& e) const;
    void run_invoke(uint32_t slot, uint32_t gen, double due);

    Engine& engine_;
    std::vector<Slot> slots_;
    std::vector<SlotInfo> info_;
    std::vector<uint32_t> free_slots_;
    std::vector<Invoke> invokes_;
    std::vector<uint32_t> free_invokes_;
    std::vector<Callback> callbacks_;
    std::vector<uint32_t> free_callbacks_;
    uint32_t current_ = 0;  // the sequence whose step is running, 0: none
    std::exception_ptr failure_;
    size_t live_sequences_ = 0;

    TimerQueue game_;
    TimerQueue real_;
    // From the frame's start until its due entries are out, what is due at
    // once (up to these times) is held back here: it is due in the next
    // frame. -infinity: nothing is held.
    double hold_game_ = -std::numeric_limits<double>::infinity();
    double hold_real_ = -std::numeric_limits<double>::infinity();
    std::vector<TimerEntry> held_game_, held_real_;
    TimerQueue::Due due_game_, due_real_;
    std::vector<TimerEntry> due_first_, flat_game_, flat_real_, merged_;
    std::vector<TimerEntry> next_frame_, ready_;
    std::vector<TimerEntry> end_of_frame_, physics_, now_;
    struct LoadWaiter {
        std::shared_ptr<SceneLoad> load;
        TimerEntry entry;
    };
    std::vector<LoadWaiter> load_waiters_;
    uint64_t order_ = 0;
    uint64_t frame_ = 0;
    double game_prev_ = 0, game_now_ = 0, real_prev_ = 0, real_now_ = 0;
};

}  // namespace uw
