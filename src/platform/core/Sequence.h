#pragma once
// Timed sequences: C++20 coroutines owned by a component (or by the engine)
// that wait between their steps.
//
//   uw::Sequence LevelManager::PlayerSponing() {
//       co_await uw::wait_seconds(0.3);      // game time
//       ...
//       co_await uw::wait_real_seconds(1);   // real time, runs while paused
//   }
//
// A started sequence runs at once up to its first wait, before the caller
// goes on. A game-time wait does not elapse at time scale 0; a real-time
// wait does. Every wait lasts at least until the next frame's resume step.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <memory>

namespace uw {

class SceneLoad;
class Scheduler;

class Sequence {
public:
    struct promise_type {
        // The scheduler's slot of the running sequence and its generation:
        // all a sequence carries, so that a frame stays small.
        uint32_t record = 0;
        uint32_t gen = 0;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence(Sequence&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Sequence& operator=(Sequence&& o) noexcept;
    Sequence(const Sequence&) = delete;
    ~Sequence();
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Sequence(Handle h) : h_(h) {}
    Handle h_;
};

// Refers to a started sequence; reads as not running once it has ended
// (finished, stopped, or ended with its owner). Awaiting it waits for its
// end.
class SequenceHandle {
public:
    SequenceHandle() = default;
    SequenceHandle(uint32_t slot, uint32_t gen) : slot_(slot), gen_(gen) {}
    bool running() const;
    explicit operator bool() const { return running(); }
    uint32_t slot() const { return slot_; }
    uint32_t generation() const { return gen_; }
    bool operator==(const SequenceHandle&) const = default;

    bool await_ready() const { return !running(); }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const {}

private:
    uint32_t slot_ = 0;
    uint32_t gen_ = 0;
};

enum class WaitKind { GameTime, RealTime, NextFrame, EndOfFrame, NextPhysicsStep, SceneLoad, Sequence };

struct Wait {
    WaitKind kind;
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

// The common wait has an awaiter of its own, straight to the scheduler's
// short path.
struct GameWait {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};

inline GameWait wait_seconds(double s) { return {s}; }
inline Wait wait_real_seconds(double s) { return {WaitKind::RealTime, s}; }
inline Wait next_frame() { return {WaitKind::NextFrame}; }
inline Wait end_of_frame() { return {WaitKind::EndOfFrame}; }
inline Wait next_physics_step() { return {WaitKind::NextPhysicsStep}; }

// Waits until an asynchronous scene load has finished, or a later load
// request has superseded it.
struct WaitLoad {
    std::shared_ptr<SceneLoad> load;
    bool await_ready() const noexcept;
    void await_suspend(Sequence::Handle h) const;
    void await_resume() const noexcept {}
};
inline WaitLoad wait_until_loaded(std::shared_ptr<SceneLoad> load) { return {std::move(load)}; }

}  // namespace uw
