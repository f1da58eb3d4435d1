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
// - In a frame's resume step, next-frame waits and waits whose load has
//   ended go first, in the order they were asked for; then time waits and
//   delayed calls, by the moment within the frame at which their clock
//   passed them (the two clocks interleave), those due at the same moment
//   in the order asked for.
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

#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Sequence.h"

namespace uw {

class Component;
class SceneLoad;

struct TimerEntry {
    double due = 0;
    uint64_t order = 0;  // scheduling order, breaks ties
    uint32_t slot = 0;
    uint32_t gen = 0;
    uint8_t what = 0;  // resume a sequence, run a delayed call, run a callback
};

class TimerQueue {
public:
    explicit TimerQueue(double bucket_width = 1.0 / 128.0, size_t bucket_count = 8192);
    void push(const TimerEntry& e);
    // Appends every entry due at `now` (within a small tolerance) to `out`,
    // earliest first (ties in scheduling order).
    void pop_due(double now, std::vector<TimerEntry>& out);
    size_t size() const { return size_; }

private:
    static constexpr double kLastBucket = 4611686018427387904.0;  // 2^62
    int64_t bucket_of(double t) const;
    void place(const TimerEntry& e);
    struct Later {
        bool operator()(const TimerEntry& a, const TimerEntry& b) const {
            return a.due > b.due || (a.due == b.due && a.order > b.order);
        }
    };
    // Each bucket is kept sorted; entries mostly arrive in order, so an
    // insertion is an append. `head` skips what has been popped.
    struct Bucket {
        std::vector<TimerEntry> entries;
        size_t head = 0;
    };
    double inv_width_;
    std::vector<Bucket> ring_;
    size_t mask_;
    int64_t cursor_ = 0;  // buckets below it are empty
    std::priority_queue<TimerEntry, std::vector<TimerEntry>, Later> far_;
    size_t size_ = 0;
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
    Scheduler();
    ~Scheduler();

    // Sequences. `owner` may be null for sequences of the engine itself.
    SequenceHandle start(Sequence seq, Component* owner, std::string name);
    bool running(uint32_t slot, uint32_t gen) const;
    void stop(const SequenceHandle& h);
    void stop_named(Component* owner, std::string_view name);
    void stop_all(Component* owner, bool except_current);
    // Ends everything the owner has: its sequences and its delayed calls.
    void end_owner(Component* owner);
    // Runs `fn` when the sequence ends, however it ends.
    void on_end(const SequenceHandle& h, std::function<void()> fn);
    size_t live_sequences() const { return live_sequences_; }
    // The sequence whose step is running now, if any.
    SequenceHandle current() const;

    // Called by the awaiters of a suspending sequence.
    void wait(uint32_t record, WaitKind kind, double seconds);
    void wait_load(uint32_t record, std::shared_ptr<SceneLoad> load);
    void wait_sequence(uint32_t record, const SequenceHandle& child);

    // Delayed calls of a component's named operation; period < 0: once.
    uint32_t invoke(Component* owner, std::string op, double delay, double period);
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
    struct Record;
    struct Invoke;
    struct Callback;

    uint32_t new_record();
    void run(uint32_t slot);
    std::string step_name(uint32_t slot) const;
    void finish(uint32_t slot, bool resume_parent_now);
    void kill(uint32_t slot);
    void push_time(uint32_t slot, uint32_t gen, uint8_t what, double due, bool real_time);
    void dispatch(const TimerEntry& e);
    void run_invoke(uint32_t slot, uint32_t gen, double due);
    void hold_back(std::vector<TimerEntry>& due, std::vector<TimerEntry>& held) const;

    std::vector<Record> records_;
    std::vector<uint32_t> free_records_;
    std::vector<Invoke> invokes_;
    std::vector<uint32_t> free_invokes_;
    std::vector<Callback> callbacks_;
    std::vector<uint32_t> free_callbacks_;
    std::vector<uint32_t> run_stack_;
    size_t live_sequences_ = 0;

    TimerQueue game_;
    TimerQueue real_;
    // Due in the frame that scheduled them: back in at the next frame.
    std::vector<TimerEntry> held_game_, held_real_;
    std::vector<TimerEntry> due_game_, due_real_, due_first_;
    uint64_t frame_order_ = 0;  // the first scheduling order of this frame
    std::vector<TimerEntry> next_frame_, ready_;
    std::vector<TimerEntry> end_of_frame_, physics_;
    struct LoadWaiter {
        std::shared_ptr<SceneLoad> load;
        TimerEntry entry;
    };
    struct Timed {
        double moment;  // within this frame, 0 at its start, 1 at its end
        TimerEntry entry;
    };
    std::vector<Timed> timed_;
    std::vector<LoadWaiter> load_waiters_;
    uint64_t order_ = 0;
    uint64_t frame_ = 0;
    double game_prev_ = 0, game_now_ = 0, real_prev_ = 0, real_now_ = 0;
};

}  // namespace uw
