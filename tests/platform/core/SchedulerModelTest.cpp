// The scheduler against a reference model of the runtime's rules.
//
// Each seed makes a random program: sequences started on components and on
// the engine (between frames, in a frame step, at a scene's activation, from
// inside other sequences), waits of both clocks (zero, short, long, huge),
// next frame, end of frame, next physics step, awaits of scene loads, stops
// by handle, by name and all at once, delayed calls, owners disabled,
// deactivated, reactivated and destroyed, time scale and frame time changes,
// and scene loads that switch or are superseded. The program runs on the
// engine while a small model, written from the rules alone (a list of live
// sequences with what each waits for), follows it in lockstep: every resume
// must be the one the model expects next, every end must be one it expects,
// and after every step between frames and every frame each handle's running
// state, the live count and the delayed calls must agree.
//
// 2,000 seeds by default (a tenth of that under the sanitizers, which make
// it fifty times slower); UW_MODEL_SEEDS=N runs N seeds (a longer run),
// UW_MODEL_SEED=S runs seed S alone. A failing seed is run once more with a
// trace of the program, printed with the failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

using namespace uw;

namespace {

// ---------------------------------------------------------------- programs

enum class WaitOn : uint8_t { Game, Real, NextFrame, EndOfFrame, Physics, Load };
// Indexed by the value of WaitOn, so the two must keep the same order.
const char* const kWaitNames[] = {"game", "real", "next frame", "end of frame", "physics", "load"};

// The seconds count for Game and Real only; the other waits ignore them.
struct WaitSpec {
    WaitOn on = WaitOn::Game;
    double seconds = 0;
};

// What a sequence does in a step before it waits (or ends).
enum class Act : uint8_t {
    None,
    // This act and the next three do nothing in a sequence started on the engine, which has no
    // actor as its owner.
    StopAllOwn,
    StopNamedOwn,
    DeactivateOwn,
    DestroyOwnNow,
    StartOnOwner,
    StopHandle,
    LoadSync,
    LoadAsync
};

struct StepSpec {
    Act act = Act::None;
    WaitSpec wait;  // after the act; the last step ends the sequence instead
};

// Holds at least one step. Plans are stored by sequence id, and script() walks through one from
// step 0 to the last.
struct Plan {
    std::vector<StepSpec> steps;
    int depth = 0;  // sequences started from sequences start none themselves past 2
};

// The empty string stands for a sequence without a name. The operations that stop by name skip it.
const char* const kNames[] = {"", "walk", "talk"};

// The scene: a driver that runs the in-frame part of the program, and
// actors whose sequences the program plays with. D starts inactive, E is
// its child; C is B's child.
struct ObjSpec {
    const char* name;
    int parent;
    bool active;
};
// A parent must come before its children, because build() creates the objects in this order and
// looks the parent up among those already made. Index 0 must stay the driver: the random
// operations choose from index 1 up.
constexpr ObjSpec kObjects[] = {{"Driver", -1, true}, {"A", -1, true},  {"B", -1, true},
                                {"C", 2, true},       {"D", -1, false}, {"E", 4, true}};
constexpr int kObjectCount = 6;
// The object that carries each actor slot. A carries two actors, so destroying one of them can be
// told apart from destroying the object.
constexpr int kActorObject[] = {1, 1, 2, 3, 4, 5};
constexpr int kActorCount = 6;
constexpr int kSceneIndex = 1;

// A small deterministic generator (splitmix64): the same program from a
// seed everywhere.
class Rng {
public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 1) {}
    uint64_t next() {
        uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be positive, as zero would divide by zero.
    int below(int n) { return static_cast<int>(next() % static_cast<uint64_t>(n)); }
    // 0 percent is never true and 100 is always true, since below(100) gives 0 to 99.
    bool chance(int percent) { return below(100) < percent; }
    template <class T, size_t N>
    const T& pick(const T (&a)[N]) {
        return a[below(static_cast<int>(N))];
    }

private:
    uint64_t s_;
};

// ---------------------------------------------------------------- the model

enum class Phase { Outside, PreSwitch, Switch, Phys, PhysEnd, Frame, Due, Eof };

// A sequence goes from Starting to Running, then back and forth between Running and Waiting.
// Ending means the rules have ended it but its EndGuard has not yet been matched; sync() then
// makes it Ended. Refused is for a start the owner could not take, and its body must not run.
struct MSeq {
    enum State { Starting, Running, Continuing, Waiting, Ending, Ended, Refused } state = Starting;
    int owner = -1;  // actor id; -1: the engine's own
    std::string name;
    size_t step = 0;
    bool kill_pending = false;  // stopped during its own step: ends when the step returns
    // What it waits for.
    WaitOn on = WaitOn::Game;
    // The due time is too far off to be reached, so the wait is left out of the lists of due
    // entries.
    bool never = false;
    double due = 0;
    // The order is a ticket shared with delayed calls and settles ties. The serial rises with each
    // new wait, so an Entry made for an earlier wait cannot pass for the present one.
    uint64_t order = 0, serial = 0;
    uint64_t from_frame = 0;  // time waits: the first frame it may resume in
    uint64_t frame = 0;       // next frame / end of frame: the frame it resumes in
    uint64_t phys_step = 0;   // next physics step: the step it resumes in
    int load = -1;
    uint64_t listed = 0;  // the model's bookkeeping of its waiting list
    // What the engine's handle must report. A sequence stopped during its own step already reads
    // as ended, although its code is still executing.
    bool running() const {
        return (state == Starting || state == Running || state == Continuing || state == Waiting) &&
               !kill_pending;
    }
};

// A negative period means a single call. A period of zero repeats once a frame, because refiling
// sets from_frame to the next frame.
struct MInvoke {
    int owner = -1;
    std::string op;
    double due = 0, period = -1;
    bool never = false, live = true;
    uint64_t order = 0, serial = 0, from_frame = 0;
};

// An asynchronous load becomes ready at the end of a frame and done when a later frame switches to
// it, unless another request supersedes it first.
struct MLoad {
    bool async = false;
    double started = 0, time = 0;
    uint64_t first_eval = 0;  // the first frame whose step 2 sees it
    bool ready = false, done = false, superseded = false;
    uint64_t resume_frame = 0;  // whose resume step lets its waiters go on
    bool ended() const { return done || superseded; }
};

struct MDestroy {
    int object = -1, actor = -1;  // one of the two
    double due = 0;
};

// An item in the list of things due. The id points into invokes or seqs depending on the flag, and
// the serial tells whether the item is still the one that was listed.
struct Entry {
    bool invoke = false;
    int id = 0;
    uint64_t serial = 0;
};

// Predicts the engine without looking into it. The harness applies each operation here before it
// calls the engine, so callbacks fired inside that call already find the model up to date. The
// callbacks then report what happened, and each report is checked against what the model expects
// next.
class Model {
public:
    std::string failure;
    bool failed() const { return !failure.empty(); }
    // Keeps the first disagreement only, since later ones may merely follow from it. The harness
    // callbacks stop consulting the model once it is set.
    void fail(const std::string& what) {
        if (failure.empty()) failure = "frame " + std::to_string(cur) + ": " + what;
    }

    // Clocks, by frame.
    std::vector<double> game{0}, real{0};
    // Index of the latest entry in game and real. begin_frame() adds one entry to both and then
    // raises it, so both hold cur + 1 entries.
    uint64_t cur = 0;
    // Outside is between frames. A frame passes through PreSwitch, Switch if a scene changes, Phys
    // and PhysEnd for each physics step, Frame for the driver's on_frame(), Due for the resume
    // step and Eof for the end-of-frame waits.
    Phase phase = Phase::Outside;
    float scale = 1;
    double frame_time = 1.0 / 60.0;
    double load_time = 0.5;
    // Game time not yet used up by physics steps; the remainder carries over to the next frame.
    double acc = 0;
    int n_phys = 0, phys_j = 0;
    // Physics steps counted over the whole run: those before this frame, and those begun so far.
    // Waits for physics are measured against the second.
    uint64_t phys_before = 0, phys_begun = 0;
    uint64_t order = 0;

    std::vector<MSeq> seqs;
    std::vector<int> stack;  // sequences whose step is running, innermost last
    // Filled by the EndGuard destructors and emptied by sync().
    std::vector<int> actual_ends;
    std::vector<int> ending;   // ended by the rules, not yet seen to end
    std::vector<int> waiting;  // may be waiting (stale ones are dropped as met)
    // Still includes the sequences in ending; sync() takes them off once their ends have been
    // seen.
    size_t live_count = 0;
    std::vector<MInvoke> invokes;
    std::vector<MLoad> loads;
    // Indices into loads: the one that will switch the scene, and the latest asynchronous one,
    // which WaitOn::Load refers to even after it has ended.
    int pending = -1, latest_async = -1;
    int continuing = -1;  // went past a wait with nothing to wait for
    // Fixed at the start of a frame, so a load requested during the frame cannot make a switch due
    // in it.
    bool switch_expected = false, switched = false;
    std::vector<MDestroy> destroys;

    // The world of the running scene.
    int instance = -1;  // actors of instance i have ids 6i .. 6i+5
    bool obj_alive[kObjectCount] = {};
    bool obj_active[kObjectCount] = {};
    std::vector<bool> actor_alive;

    std::vector<Entry> list;  // what must resume next in this phase, in order
    size_t head = 0;

    // Ids go up by six per scene instance. Id 14 is slot 2 of instance 2, and slot 2 sits on
    // object 2, B.
    int actor_object(int actor) const { return kActorObject[actor % kActorCount]; }
    bool current_actor(int actor) const { return actor >= 0 && actor / kActorCount == instance; }
    // True only if the object and all its ancestors are alive and active, as for an object's
    // active state in the hierarchy.
    bool aih(int o) const {
        if (instance < 0 || !obj_alive[o] || !obj_active[o]) return false;
        return kObjects[o].parent < 0 || aih(kObjects[o].parent);
    }
    bool actor_live(int a) const {
        return a >= 0 && a < static_cast<int>(actor_alive.size()) && actor_alive[a];
    }
    // The enabled flag of the component plays no part here: a disabled actor on an active object
    // may still start sequences and delayed calls.
    bool may_start(int owner) const { return owner < 0 || (actor_live(owner) && aih(actor_object(owner))); }

    double clock(bool real_time, uint64_t f) const { return real_time ? real[f] : game[f]; }

    // ---- ends
    void sync() {
        // A sequence that had nothing to wait for must come straight back through resumed(), which
        // clears this before it calls sync(). If it is still set, something else happened first.
        if (continuing >= 0) {
            fail("sequence " + std::to_string(continuing) + " did not go on at once");
            continuing = -1;
        }
        // Both lists are sorted, so the order in which sequences end between two calls of sync()
        // is left open; which ones end is not.
        std::vector<int> expected = ending;
        std::sort(expected.begin(), expected.end());
        std::vector<int> got = actual_ends;
        std::sort(got.begin(), got.end());
        if (got != expected) {
            std::string e, g;
            for (int i : expected) e += " " + std::to_string(i);
            for (int i : got) g += " " + std::to_string(i);
            fail("ends differ: expected {" + e + " }, got {" + g + " }");
        }
        for (int i : expected) seqs[static_cast<size_t>(i)].state = MSeq::Ended;
        live_count -= expected.size();
        ending.clear();
        actual_ends.clear();
    }

    void kill(int id) {
        MSeq& s = seqs[static_cast<size_t>(id)];
        if (!s.running()) return;
        // A sequence inside its own step cannot be ended under its own feet. It is marked instead,
        // and request() or finishing() ends it when the step returns.
        if (s.state == MSeq::Running || s.state == MSeq::Continuing)
            s.kill_pending = true;
        else
            end(id);
    }
    // Records that an end is expected. The next sync() demands that the EndGuard has reported it.
    void end(int id) {
        seqs[static_cast<size_t>(id)].state = MSeq::Ending;
        ending.push_back(id);
    }
    void end_actor(int actor) {
        for (size_t i = 0; i < seqs.size(); ++i)
            if (seqs[i].owner == actor) kill(static_cast<int>(i));
        for (auto& inv : invokes)
            if (inv.owner == actor) inv.live = false;
    }

    // ---- the world
    void set_active(int o, bool on) {
        bool before[kObjectCount];
        // The state is taken before the change because one flag also decides for the children.
        // Deactivating B, for instance, ends what runs on slots 2 and 3, on B and C, if those were
        // active. An actor that was already inactive is left alone, and reactivation brings
        // nothing back.
        for (int i = 0; i < kObjectCount; ++i) before[i] = aih(i);
        obj_active[o] = on;
        for (int a = 0; a < kActorCount; ++a) {
            const int id = instance * kActorCount + a;
            if (before[kActorObject[a]] && !aih(kActorObject[a])) end_actor(id);
        }
    }
    void destroy_actor(int actor) {
        // Repeated destruction is normal: the actor may have gone earlier, alone or with its
        // object.
        if (!actor_live(actor)) return;
        end_actor(actor);
        actor_alive[static_cast<size_t>(actor)] = false;
    }
    // An object counts as part of its own subtree.
    bool in_subtree(int o, int root) const {
        for (int p = o; p >= 0; p = kObjects[p].parent)
            if (p == root) return true;
        return false;
    }
    void destroy_object(int root) {
        // Several destructions can be filed for one object, and a parent takes its child along, so
        // the object may be gone already.
        if (!obj_alive[root]) return;
        for (int a = 0; a < kActorCount; ++a)
            if (in_subtree(kActorObject[a], root)) destroy_actor(instance * kActorCount + a);
        for (int o = 0; o < kObjectCount; ++o)
            if (in_subtree(o, root)) obj_alive[o] = false;
    }

    // ---- loads
    uint64_t next_resume_frame() const {
        // The next resume step: this frame's while it is still ahead.
        const bool ahead = phase == Phase::Switch || phase == Phase::Phys || phase == Phase::PhysEnd ||
                           phase == Phase::Frame || phase == Phase::PreSwitch;
        // In the other phases, Outside, Due and Eof, this frame's list of resumes has been drawn
        // up or is over, so waiters go on in the next frame.
        return ahead ? cur : cur + 1;
    }
    void request_load(bool async) {
        // Only an asynchronous load can have waiters, so a synchronous one that is replaced needs
        // no mark.
        if (pending >= 0 && loads[static_cast<size_t>(pending)].async) {
            MLoad& old = loads[static_cast<size_t>(pending)];
            old.superseded = true;
            old.resume_frame = next_resume_frame();
        }
        MLoad l;
        l.async = async;
        l.started = real[cur];
        l.time = load_time;
        // A request made while a scene activates is first examined at the end of that same frame;
        // any other at the end of the next. With a load time of zero, one made during the switch
        // in frame 10 can switch in frame 11, and one made in frame 10's frame step in frame 12.
        l.first_eval = phase == Phase::Outside ? cur + 1 : phase == Phase::Switch ? cur : cur + 1;
        loads.push_back(l);
        pending = static_cast<int>(loads.size() - 1);
        if (async) latest_async = pending;
    }

    // ---- sequences
    int start(int owner, std::string name) {
        // A refused start gets an entry too, so that ids stay in step with the harness's plans.
        MSeq s;
        s.owner = owner;
        s.name = std::move(name);
        s.state = may_start(owner) ? MSeq::Starting : MSeq::Refused;
        live_count += s.state == MSeq::Starting;
        seqs.push_back(s);
        return static_cast<int>(seqs.size() - 1);
    }
    // The engine runs the first step inside the call that starts a sequence, so by now resumed()
    // must have moved it out of Starting.
    void start_returned(int id) {
        if (seqs[static_cast<size_t>(id)].state == MSeq::Starting)
            fail("sequence " + std::to_string(id) + " did not run its first step at once");
    }
    // Unlike stop_all(), this also hits the sequence that makes the call, if its name matches.
    void stop_named(int owner, const std::string& name) {
        for (size_t i = 0; i < seqs.size(); ++i)
            if (seqs[i].owner == owner && seqs[i].name == name) kill(static_cast<int>(i));
    }
    void stop_all(int owner) {
        // Spares only the innermost running sequence. If sequence 3 starts sequence 7 on the same
        // owner and 7 stops all, 3 is marked to end and 7 goes on.
        const int me = stack.empty() ? -1 : stack.back();
        for (size_t i = 0; i < seqs.size(); ++i)
            if (seqs[i].owner == owner && static_cast<int>(i) != me) kill(static_cast<int>(i));
    }

    void resumed(int id, size_t k) {
        // Must come before sync(), which would report the sequence as not having gone on.
        if (continuing == id) continuing = -1;
        sync();
        MSeq& s = seqs[static_cast<size_t>(id)];
        auto who = [&] { return "sequence " + std::to_string(id) + " step " + std::to_string(k); };
        if (s.state == MSeq::Starting) {
            if (k != 0) fail(who() + ": started at a later step");
            s.state = MSeq::Running;
            stack.push_back(id);
            return;
        }
        if (s.state == MSeq::Continuing) {
            if (k != s.step + 1) fail(who() + ": went on at the wrong step");
            s.step = k;
            s.state = MSeq::Running;
            // It did not leave the stack when it went past its wait, so it is not pushed again.
            return;
        }
        if (s.state != MSeq::Waiting) {
            fail(who() + ": resumed while not waiting");
            return;
        }
        if (k != s.step + 1) fail(who() + ": resumed at the wrong step");
        // Checks that this wait is the next one due, and may move the model into a later phase to
        // find out.
        scheduled({false, id, s.serial}, who);
        s.step = k;
        s.state = MSeq::Running;
        stack.push_back(id);
    }

    void request(int id, const WaitSpec& w) {
        sync();
        MSeq& s = seqs[static_cast<size_t>(id)];
        // Only the innermost sequence can be executing code, so only that one can ask for a wait.
        if (stack.empty() || stack.back() != id || s.state != MSeq::Running) {
            fail("sequence " + std::to_string(id) + " waits while not running");
            return;
        }
        // There is no load to wait for, so the await does not suspend. This comes before the check
        // of kill_pending: a sequence stopped in its own step still goes on to the next step here
        // and ends at its first real suspension.
        if (w.on == WaitOn::Load && (latest_async < 0 || loads[static_cast<size_t>(latest_async)].ended())) {
            s.state = MSeq::Continuing;  // nothing to wait for: it goes on
            continuing = id;
            return;
        }
        stack.pop_back();
        if (s.kill_pending) {
            end(id);
            return;
        }
        s.state = MSeq::Waiting;
        waiting.push_back(id);
        s.on = w.on;
        s.never = false;
        // A new ticket and a new serial for each wait; the ticket decides who goes first among
        // equals.
        s.order = ++order;
        ++s.serial;
        switch (w.on) {
            case WaitOn::Game:
            case WaitOn::Real:
                // Negative waits count as zero. The due time is fixed from the current frame's
                // clock.
                s.due = clock(w.on == WaitOn::Real, cur) + std::max(0.0, w.seconds);
                // Written as a negation so that a value that does not compare, as well as
                // infinity, counts as never.
                s.never = !(s.due < 1e12);
                // Even a wait of zero cannot resume in the frame that asked for it.
                s.from_frame = cur + 1;
                break;
            case WaitOn::NextFrame:
                s.frame = cur + 1;
                break;
            case WaitOn::EndOfFrame:
                // A wait asked for in the resume step still makes this frame's end. One asked for
                // among the end-of-frame resumes has to take the next, or it could repeat without
                // end.
                s.frame = (phase == Phase::Outside || phase == Phase::Eof) ? cur + 1 : cur;
                break;
            case WaitOn::Physics:
                // A step in progress is already counted, so a wait made during step 3 resumes in
                // step 4.
                s.phys_step = phys_begun + 1;
                break;
            case WaitOn::Load:
                s.load = latest_async;
                break;
        }
    }

    void finishing(int id) {
        // Settles earlier ends first. The sequence's own end is filed below, and its EndGuard
        // reports after this call.
        sync();
        if (stack.empty() || stack.back() != id) fail("sequence " + std::to_string(id) + " ends out of turn");
        if (!stack.empty()) stack.pop_back();
        end(id);
    }

    // ---- delayed calls
    void invoke(int owner, const std::string& op, double delay, double period) {
        // An owner that is gone or inactive drops the call without a trace.
        if (!may_start(owner)) return;
        MInvoke inv;
        inv.owner = owner;
        inv.op = op;
        inv.period = period;
        file(inv, game[cur] + std::max(0.0, delay));
        invokes.push_back(inv);
    }
    // Used for the first filing and for every repeat. The new serial makes any entry already
    // listed stale, and from_frame limits a call to once a frame.
    void file(MInvoke& inv, double due) {
        inv.due = due;
        inv.never = !(due < 1e12);
        inv.order = ++order;
        ++inv.serial;
        inv.from_frame = cur + 1;
    }
    // An empty name cancels all the owner's delayed calls.
    void cancel(int owner, const std::string& op) {
        for (auto& inv : invokes)
            if (inv.owner == owner && (op.empty() || inv.op == op)) inv.live = false;
    }
    bool invoking(int owner, const std::string& op) const {
        for (auto& inv : invokes)
            if (inv.live && inv.owner == owner && inv.op == op) return true;
        return false;
    }
    void invoked(int owner, const std::string& op) {
        sync();
        auto who = [&] { return "delayed call " + op + " of actor " + std::to_string(owner); };
        if (phase != Phase::Due) {
            fail(who() + " outside the resume step");
            return;
        }
        // Calls cancelled since the list was drawn up have to be passed over before the head is
        // compared.
        skip_dead();
        if (head >= list.size() || !list[head].invoke) {
            fail(who() + " was not the next due");
            return;
        }
        MInvoke& inv = invokes[static_cast<size_t>(list[head].id)];
        if (inv.owner != owner || inv.op != op) {
            fail(who() + " came before delayed call " + inv.op + " of actor " + std::to_string(inv.owner));
            return;
        }
        ++head;
        // The next call is counted from the last due time and not from the clock, so lateness does
        // not add up. With a period of 0.01 s and frames of 1/60 s, the due times go 0.01, 0.02,
        // 0.03 while one call is made in each frame.
        if (inv.period >= 0)
            file(inv, inv.due + inv.period);
        else
            inv.live = false;
    }

    // ---- the frame
    void begin_frame() {
        sync();
        const double scaled = frame_time * static_cast<double>(scale);
        // Game time is scaled and then capped, and stands still at scale zero. Real time below
        // takes the full frame time.
        const double dg = scaled > 0 ? std::min(scaled, Engine::max_delta_time()) : 0.0;
        game.push_back(game[cur] + dg);
        real.push_back(real[cur] + frame_time);
        ++cur;
        acc += dg;
        n_phys = 0;
        // Takes out as many fixed steps as fit. With a fixed step of 0.02 and 0.05 gathered, two
        // run and 0.01 stays. The epsilon keeps a rounding error from putting a step off to the
        // next frame.
        while (acc + kTimeEpsilon >= Engine::fixed_delta_time()) {
            acc -= Engine::fixed_delta_time();
            ++n_phys;
        }
        phys_before = phys_begun;
        phys_j = 0;
        // A synchronous load is due in the first frame after the request, an asynchronous one only
        // once an earlier frame_end() has found it ready.
        switch_expected = pending >= 0 && (!loads[static_cast<size_t>(pending)].async ||
                                           loads[static_cast<size_t>(pending)].ready);
        switched = false;
        phase = Phase::PreSwitch;
    }

    void switch_now() {
        if (phase != Phase::PreSwitch || !switch_expected) {
            fail("the scene switched when no finished load was due");
            return;
        }
        switched = true;
        // The old scene's actors go first, so that the ends of their sequences are expected when
        // sync() runs.
        if (instance >= 0)
            for (int a = 0; a < kActorCount; ++a) destroy_actor(instance * kActorCount + a);
        // Destructions still filed refer to objects of the old scene.
        destroys.clear();
        // The call comes from the first creation in the new scene, so this demands that the old
        // scene's sequences had all ended before that.
        sync();
        MLoad& l = loads[static_cast<size_t>(pending)];
        l.done = true;
        // Waiters go on in the resume step of the frame that switched.
        l.resume_frame = cur;
        pending = -1;
        ++instance;
        for (int o = 0; o < kObjectCount; ++o) {
            obj_alive[o] = true;
            obj_active[o] = kObjects[o].active;
        }
        // Fills only the new slots with true; ids of earlier scenes keep their false. For instance
        // 1 the size becomes 12 and ids 6 to 11 are new.
        actor_alive.resize((static_cast<size_t>(instance) + 1) * static_cast<size_t>(kActorCount), true);
        phase = Phase::Switch;
    }

    void enter_phys(int j) {
        if (switch_expected && !switched) fail("physics ran before the due scene switch");
        // All this frame's steps are over, yet something resumed before the frame step was
        // announced.
        if (j > n_phys) {
            fail("a resume after the physics steps and before the frame step");
            return;
        }
        phase = Phase::Phys;
        phys_j = j;
        phys_begun = phys_before + static_cast<uint64_t>(j);
        list.clear();
        head = 0;
        std::vector<std::pair<uint64_t, Entry>> v;
        // Drawn up once for each step. A wait made during the step asks for the following one, so
        // it cannot belong to this list.
        for_waiting([&](int id, const MSeq& s) {
            if (s.on == WaitOn::Physics && s.phys_step == phys_begun)
                v.push_back({s.order, {false, id, s.serial}});
        });
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [o, e] : v) list.push_back(e);
    }

    // An entry goes stale when its target was stopped, or when it has gone on and been filed again
    // under a higher serial.
    bool dead(const Entry& e) const {
        if (e.invoke) {
            const MInvoke& inv = invokes[static_cast<size_t>(e.id)];
            return !inv.live || inv.serial != e.serial;
        }
        const MSeq& s = seqs[static_cast<size_t>(e.id)];
        return s.state != MSeq::Waiting || s.serial != e.serial;
    }
    void skip_dead() {
        while (head < list.size() && dead(list[head])) ++head;
    }
    std::string describe_head() {
        skip_dead();
        if (head >= list.size()) return "nothing";
        const Entry& e = list[head];
        return e.invoke ? "delayed call " + invokes[static_cast<size_t>(e.id)].op + " of actor " +
                              std::to_string(invokes[static_cast<size_t>(e.id)].owner)
                        : "sequence " + std::to_string(e.id) + " (" +
                              kWaitNames[static_cast<int>(seqs[static_cast<size_t>(e.id)].on)] + ")";
    }

    // The engine does not announce when a physics step or the end-of-frame part begins. The model
    // works it out from the resume that arrives, moves on to the phase in which it could be right,
    // and then compares it with the head of the list.
    template <class Who>
    void scheduled(const Entry& e, const Who& who) {
        if (phase == Phase::PreSwitch || phase == Phase::Switch) enter_phys(1);
        if (phase == Phase::PhysEnd) enter_phys(phys_j + 1);
        // Once nothing more is due in the resume step, the next resume can only be an end-of-frame
        // one.
        if (phase == Phase::Due) {
            skip_dead();
            if (head >= list.size()) enter_eof();
        }
        if (phase != Phase::Phys && phase != Phase::Due && phase != Phase::Eof) {
            fail(who() + ": resumed outside the resume steps");
            return;
        }
        skip_dead();
        if (head >= list.size() || list[head].invoke || list[head].id != e.id) {
            fail(who() + ": resumed when " + describe_head() + " was due next");
            return;
        }
        ++head;
    }

    void physics_end() {
        // If no sequence waited for this step, nothing has entered it yet, so it is entered here.
        // That also finds any wait the engine passed over.
        if (phase == Phase::PreSwitch || phase == Phase::Switch) enter_phys(1);
        if (phase == Phase::PhysEnd) enter_phys(phys_j + 1);
        if (phase != Phase::Phys) {
            fail("a physics step out of place");
            return;
        }
        skip_dead();
        // The hook runs after the step's resumes, so whatever is left in the list was missed.
        if (head < list.size()) fail("physics step " + std::to_string(phys_j) + " left " + describe_head());
        phase = Phase::PhysEnd;
    }

    void frame_begin() {
        sync();
        if (switch_expected && !switched) fail("the due scene switch did not happen");
        // Either the last expected step has finished, or none was due and the phase has not moved
        // past the switch.
        const bool phys_done = (phase == Phase::PhysEnd && phys_j == n_phys) ||
                               (n_phys == 0 && (phase == Phase::PreSwitch || phase == Phase::Switch));
        if (!phys_done) fail("the frame step came before " + std::to_string(n_phys) + " physics steps");
        phase = Phase::Frame;
    }

    // The part of the frame, from 0 to 1, at which a clock passed the due time. Something overdue
    // gives 0, as does a clock that stands still.
    static double moment(double due, double prev, double d) {
        return d > 0 ? std::clamp((due - prev) / d, 0.0, 1.0) : 0.0;
    }

    // Draws up the whole resume step in advance. This is complete because waits and calls filed
    // from here on belong to a later frame or to the end of this one; stops are handled by
    // skip_dead().
    void frame_due() {
        sync();
        phase = Phase::Due;
        list.clear();
        head = 0;
        // Due at the frame's start, in the order asked for: next-frame
        // waits and waits for loads that have ended.
        std::vector<std::pair<uint64_t, Entry>> first;
        for_waiting([&](int id, const MSeq& s) {
            // Waits for loads share one list with the next-frame waits, so the tickets of both are
            // compared directly.
            const bool next = s.on == WaitOn::NextFrame && s.frame == cur;
            const bool load = s.on == WaitOn::Load && loads[static_cast<size_t>(s.load)].ended() &&
                              loads[static_cast<size_t>(s.load)].resume_frame == cur;
            if (next || load) first.push_back({s.order, {false, id, s.serial}});
        });
        std::sort(first.begin(), first.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [o, e] : first) list.push_back(e);
        // Then the time waits and delayed calls: each clock's in the order
        // of their due times (ties: in the order asked); when both clocks
        // have some, the two interleaved by the moment in the frame their
        // clock passed them (ties: in the order asked).
        struct Timed {
            double due;
            uint64_t order;
            Entry e;
        };
        // Index 0 is the game clock and index 1 the real one.
        std::vector<Timed> on[2];
        for_waiting([&](int id, const MSeq& s) {
            if ((s.on != WaitOn::Game && s.on != WaitOn::Real) || s.never) return;
            const bool r = s.on == WaitOn::Real;
            if (s.from_frame > cur || !(s.due <= clock(r, cur) + kTimeEpsilon)) return;
            on[r].push_back({s.due, s.order, {false, id, s.serial}});
        });
        // Delayed calls run on the game clock and mix with its waits by due time.
        for (size_t i = 0; i < invokes.size(); ++i) {
            const MInvoke& inv = invokes[i];
            if (!inv.live || inv.never || inv.from_frame > cur || !(inv.due <= game[cur] + kTimeEpsilon))
                continue;
            on[0].push_back({inv.due, inv.order, {true, static_cast<int>(i), inv.serial}});
        }
        for (auto& v : on)
            std::sort(v.begin(), v.end(), [](const Timed& a, const Timed& b) {
                return a.due < b.due || (a.due == b.due && a.order < b.order);
            });
        const double d[2] = {game[cur] - game[cur - 1], real[cur] - real[cur - 1]};
        auto when = [&](int r, const Timed& t) { return moment(t.due, clock(r == 1, cur - 1), d[r]); };
        size_t at[2] = {0, 0};
        // Merges two sorted lists and keeps the order within each clock.
        while (at[0] < on[0].size() || at[1] < on[1].size()) {
            int pick;
            if (at[1] == on[1].size())
                pick = 0;
            else if (at[0] == on[0].size())
                pick = 1;
            else {
                const Timed &g = on[0][at[0]], &r = on[1][at[1]];
                // Suppose a frame moves the game clock by 0.04 and the real clock by 0.02. A wait
                // due 0.01 after the frame's start is passed at 0.25 of the frame on the game
                // clock but at 0.5 on the real one, so the game wait goes first.
                const double mg = when(0, g), mr = when(1, r);
                pick = (mg < mr || (mg == mr && g.order < r.order)) ? 0 : 1;
            }
            list.push_back(on[pick][at[pick]++].e);
        }
    }

    // Reached through the first end-of-frame resume, or from frame_end() if there was none.
    void enter_eof() {
        phase = Phase::Eof;
        list.clear();
        head = 0;
        std::vector<std::pair<uint64_t, Entry>> v;
        for_waiting([&](int id, const MSeq& s) {
            if (s.on == WaitOn::EndOfFrame && s.frame == cur) v.push_back({s.order, {false, id, s.serial}});
        });
        std::sort(v.begin(), v.end(), [](auto& a, auto& b) { return a.first < b.first; });
        for (auto& [o, e] : v) list.push_back(e);
    }

    void frame_end() {
        if (phase != Phase::Due && phase != Phase::Eof) fail("the frame ended before its resume step");
        // No end-of-frame resume came, so the list is drawn up here to find out whether one was
        // missed.
        if (phase == Phase::Due) {
            skip_dead();
            if (head < list.size()) fail("left due: " + describe_head());
            enter_eof();
        }
        skip_dead();
        if (head < list.size()) fail("left at the end of the frame: " + describe_head());
        // Destruction due by now, then the ends it brought.
        std::vector<MDestroy> later;
        // Filed destructions come after the end-of-frame resumes, so a sequence can still run on
        // an object in the frame that destroys it.
        for (const MDestroy& d : destroys) {
            if (!(d.due <= game[cur] + kTimeEpsilon)) {
                later.push_back(d);
                continue;
            }
            if (d.actor >= 0)
                destroy_actor(d.actor);
            else
                destroy_object(d.object);
        }
        destroys = later;
        sync();
        if (pending >= 0 && loads[static_cast<size_t>(pending)].async) {
            MLoad& l = loads[static_cast<size_t>(pending)];
            // A load requested during this frame, other than at its switch, is first looked at a
            // frame later.
            if (l.first_eval <= cur) {
                // A load time of zero or less counts as finished, which also avoids a division by
                // zero.
                const double t = l.time <= 0 ? 1.0 : (real[cur] - l.started) / l.time;
                // Ready here means a switch in the next frame. A load of 0.5 s at 60 frames a
                // second is ready after 30 frames and switches in the 31st.
                if (t + kTimeEpsilon >= 1.0) l.ready = true;
            }
        }
        phys_begun = phys_before + static_cast<uint64_t>(n_phys);
        phase = Phase::Outside;
    }

    size_t live() const { return live_count; }

    // Every sequence waiting now, once each.
    template <class Fn>
    void for_waiting(Fn&& fn) {
        // Packs the list in place, dropping those that no longer wait. One that resumed and waited
        // again since the last call is in the list twice; the stamp lets it through once.
        size_t w = 0;
        for (size_t r = 0; r < waiting.size(); ++r) {
            const int id = waiting[r];
            MSeq& s = seqs[static_cast<size_t>(id)];
            if (s.state != MSeq::Waiting || s.listed == listing) continue;
            s.listed = listing;
            waiting[w++] = id;
        }
        waiting.resize(w);
        ++listing;
        // The callbacks run after the packing, so they see a list that is no longer changing.
        for (int id : waiting) fn(id, seqs[static_cast<size_t>(id)]);
    }
    // Starts above the zero in MSeq::listed; otherwise new sequences would look as if they had
    // been listed already.
    uint64_t listing = 1;
};

// ---------------------------------------------------------------- the harness

class Harness;
// How components, the service and the coroutines find the harness. There is one such pointer, so
// two harnesses must not be alive together.
Harness* g_harness = nullptr;

class Actor : public Component {
    UW_COMPONENT(Actor)
public:
    // build() sets it. It must be set before on_create() runs, because -1 means the engine and
    // would file the actor's sequences under the wrong owner.
    int id = -1;
    void on_create() override;
    void on_enable() override;
    void Tick();
    void Tock();
    // Has no effect of its own, so check_activation() can send it to find out whether messages
    // arrive.
    void Ping() {}
};

// Sits on the first object so that its creation comes first in a new scene. The model switches
// scenes at that moment, and the actors' hooks rely on it. Its on_frame() marks the frame step.
class Driver : public Component {
    UW_COMPONENT(Driver)
public:
    void on_create() override;
    void on_frame() override;
};

// The engine calls this in each physics step, which tells the model that the step's resumes are
// over.
class Hooks : public Service {
public:
    void on_physics_simulate(double) override;
};

// Delayed calls and messages go by name, so the names here must match the strings used by the
// harness.
UW_DESCRIBE(Actor, Component) {
    d.op("Tick", &Actor::Tick).op("Tock", &Actor::Tock).op("Ping", &Actor::Ping);
}
UW_DESCRIBE(Driver, Component) {}

// A local in the coroutine's frame. Its destructor runs when the sequence finishes and also when a
// stop destroys the suspended frame, so both kinds of end are reported alike.
struct EndGuard {
    int id;
    ~EndGuard();
};

Sequence script(int id);

// Draws the program from the seed, applies each operation to the model and then to the engine, and
// passes the engine's callbacks on to the model. The random draws happen in the order of the
// callbacks too, so a change in when something draws changes the whole program of a seed.
class Harness {
public:
    Harness(uint64_t seed, bool trace) : rng_(seed), tracing_(trace) {
        g_harness = this;
        engine_ = std::make_unique<Engine>();
        engine_->install(std::make_unique<Hooks>());
        engine_->scenes().add(kSceneIndex, "Model", [this](Scene& s) { build(s); });
        // About one seed in ten runs for 400 frames, with a longer frame time once that is drawn.
        long_run_ = rng_.chance(10);
    }
    ~Harness() {
        // The engine ends the remaining sequences as it goes, which would look like disagreements.
        // The flag silences those reports, and g_harness stays set until they are over.
        closing_ = true;
        engine_.reset();
        g_harness = nullptr;
    }

    // Runs the program; returns the first disagreement, or nothing.
    std::string run() {
        const int frames = long_run_ ? 400 : 40 + rng_.below(50);
        // The first frame is left without operations, as no scene exists before its switch.
        load(false);
        for (int f = 0; f < frames && !m_.failed(); ++f) {
            if (f > 0) {
                const int n = rng_.below(4);
                for (int i = 0; i < n && !m_.failed(); ++i) {
                    random_op();
                    // Settling after each operation ties an unexpected end to the operation that
                    // caused it.
                    m_.sync();
                }
                check_all("after the steps between frames");
            }
            if (tracing_) note("-- frame " + std::to_string(m_.cur + 1));
            // The model must enter the frame first, because the callbacks inside step() are
            // checked against it.
            m_.begin_frame();
            engine_->step();
            m_.frame_end();
            check_all("at the end of the frame");
        }
        std::string out = m_.failure;
        if (!out.empty() && tracing_) {
            std::ostringstream t;
            t << out << "\ntrace (last lines):\n";
            const size_t from = trace_.size() > 120 ? trace_.size() - 120 : 0;
            for (size_t i = from; i < trace_.size(); ++i) t << "  " << trace_[i] << "\n";
            out = t.str();
        }
        return out;
    }

    // ---- from the engine
    void build(Scene& s) {
        // Rises with each build, as Model::instance does with each switch, and both start at -1.
        // The actor ids agree only while the two stay together.
        const int inst = ++instances_;
        GameObject* objs[kObjectCount];
        for (int o = 0; o < kObjectCount; ++o) {
            objs[o] = &s.create_object(kObjects[o].name,
                                       kObjects[o].parent < 0 ? nullptr : objs[kObjects[o].parent]);
            // The tag equals the name so that check_activation() can look each object up by tag.
            objs[o]->set_tag(kObjects[o].name);
            objs[o]->set_active(kObjects[o].active);
            objects_[o] = objs[o];
        }
        objs[0]->add_component<Driver>();
        for (int a = 0; a < kActorCount; ++a) {
            Actor& actor = objs[kActorObject[a]]->add_component<Actor>();
            actor.id = inst * kActorCount + a;
            actors_[a] = &actor;
        }
    }

    void driver_created() {
        if (closing_) return;
        if (tracing_) note("scene switch");
        // Runs before the check, which needs the model to know the new scene's objects.
        m_.switch_now();
        check_activation("the driver's creation");
    }
    void actor_lifecycle(Actor& a, const char* what) {
        if (closing_ || m_.failed()) return;
        if (std::string(what) == "create") check_activation("an actor's creation");
        // Of the hooks that get here, 25 in 100 start a sequence and 10 file a delayed call. This
        // covers requests made during activation and when an object or actor is enabled again.
        const int r = rng_.below(100);
        if (r < 25)
            start(a.id, rng_.pick(kNames), 1);
        else if (r < 35)
            invoke(a.id);
    }
    void frame_step() {
        if (closing_ || m_.failed()) return;
        m_.frame_begin();
        const int n = rng_.below(3);
        for (int i = 0; i < n && !m_.failed(); ++i) random_op();
        // Has to be the last thing done in the frame step: operations before it may still add
        // waits, stops and loads that decide what is due.
        m_.frame_due();
    }
    void physics_end() {
        if (closing_ || m_.failed()) return;
        m_.physics_end();
    }
    void invoked(int actor, const char* op) {
        if (closing_ || m_.failed()) return;
        if (tracing_) note(std::string("call ") + op + " of actor " + std::to_string(actor));
        m_.invoked(actor, op);
    }
    void ended(int id) {
        if (closing_) return;
        if (tracing_) note("end " + std::to_string(id));
        // Recorded without a check, since ends arrive in the middle of engine calls. The next
        // sync() compares them.
        m_.actual_ends.push_back(id);
    }

    // ---- from the sequences
    size_t steps_of(int id) const { return plans_[static_cast<size_t>(id)].steps.size(); }
    // Returns a copy, because an act may start another sequence, and adding its plan can move the
    // storage while the caller still uses its step.
    StepSpec step_of(int id, size_t k) const { return plans_[static_cast<size_t>(id)].steps[k]; }
    const AsyncLoad& latest_load() const { return latest_load_; }
    void resumed(int id, size_t k) {
        if (closing_ || m_.failed()) return;
        if (tracing_) note("resume " + std::to_string(id) + " step " + std::to_string(k));
        m_.resumed(id, k);
    }
    void finishing(int id) {
        if (closing_ || m_.failed()) return;
        m_.finishing(id);
    }
    void request(int id, const WaitSpec& w) {
        if (closing_ || m_.failed()) return;
        if (tracing_)
            note("  " + std::to_string(id) + " waits " + kWaitNames[static_cast<int>(w.on)] + " " +
                 format(w.seconds));
        m_.request(id, w);
    }
    void act(int id, const StepSpec& s) {
        if (closing_ || m_.failed()) return;
        const int owner = m_.seqs[static_cast<size_t>(id)].owner;
        Actor* a = owner >= 0 ? actor(owner) : nullptr;
        switch (s.act) {
            case Act::None:
                break;
            case Act::StopAllOwn:
                if (!a) break;
                if (tracing_) note("  " + std::to_string(id) + " stops all of its owner's");
                // The model goes first here and in the cases below, as the engine's call may end
                // sequences at once and report them.
                m_.stop_all(owner);
                a->stop_all_sequences();
                break;
            case Act::StopNamedOwn: {
                if (!a) break;
                const std::string name = rng_.pick(kNames);
                // Stopping by an empty name is not part of the program.
                if (name.empty()) break;
                if (tracing_) note("  " + std::to_string(id) + " stops its owner's \"" + name + "\"");
                m_.stop_named(owner, name);
                a->stop_sequence(name);
                break;
            }
            case Act::DeactivateOwn:
                if (!a) break;
                if (tracing_) note("  " + std::to_string(id) + " deactivates its object");
                // This also marks the running sequence itself, which carries on to its next
                // suspension and ends there.
                m_.set_active(m_.actor_object(owner), false);
                a->game_object().set_active(false);
                break;
            case Act::DestroyOwnNow:
                if (!a) break;
                if (tracing_) note("  " + std::to_string(id) + " destroys its owner");
                m_.destroy_actor(owner);
                // The actor is gone after this call while its sequence is still executing. The
                // script can go on because it works through ids and the harness, not through its
                // owner.
                engine_->destroy_now(*a);
                break;
            case Act::StartOnOwner: {
                const int depth = plans_[static_cast<size_t>(id)].depth;
                // Limits the nesting: a sequence of depth 0 may start one of depth 1, and that one
                // of depth 2, which starts none.
                if (depth < 2) start(owner, rng_.pick(kNames), depth + 1);
                break;
            }
            case Act::StopHandle:
                stop_handle();
                break;
            case Act::LoadSync:
                load(false);
                break;
            case Act::LoadAsync:
                load(true);
                break;
        }
    }

private:
    void note(const std::string& s) { trace_.push_back(s); }
    static std::string format(double s) {
        std::ostringstream o;
        o << s;
        return o.str();
    }

    // The live actor of this id in the running scene; checks that the
    // model agrees.
    Actor* actor(int id) {
        Actor* a = nullptr;
        // Ids of earlier scenes must not reach actors_, since the slot now holds the new scene's
        // actor.
        if (m_.current_actor(id)) a = actors_[id % kActorCount].get();
        if ((a != nullptr) != m_.actor_live(id))
            m_.fail("actor " + std::to_string(id) + (a ? " is alive" : " is gone") +
                    ", the model says otherwise");
        // After a disagreement this gives null, so the caller drops the operation.
        return m_.actor_live(id) ? a : nullptr;
    }
    GameObject* object(int o) {
        GameObject* obj = m_.instance < 0 ? nullptr : objects_[o].get();
        if ((obj != nullptr) != (m_.instance >= 0 && m_.obj_alive[o]))
            m_.fail(std::string(kObjects[o].name) + (obj ? " is alive" : " is gone") +
                    ", the model says otherwise");
        return m_.instance >= 0 && m_.obj_alive[o] ? obj : nullptr;
    }
    int random_actor() { return m_.instance < 0 ? -1 : m_.instance * kActorCount + rng_.below(kActorCount); }

    WaitSpec random_wait() {
        // A real wait of 70 s can come due only in a long run: 400 frames of 0.25 s make 100 s,
        // while 89 frames of 0.5 s stay below 45 s.
        static const double seconds[] = {0,   1e-6, 0.005, 1.0 / 60.0, 0.02, 0.05,
                                         0.1, 0.3,  1.0,   3.0,        20.0, 70.0};
        // All at or above the model's limit of 1e12, so these waits must not end by themselves,
        // and the engine must cope with the large values.
        static const double huge[] = {1e12, 7e16, 1e18, std::numeric_limits<double>::max(),
                                      std::numeric_limits<double>::infinity()};
        WaitSpec w;
        // Out of 100: 35 game, 15 real, 12 next frame, 12 end of frame, 10 physics, 8 load and 8
        // huge.
        const int r = rng_.below(100);
        if (r < 35) {
            w.on = WaitOn::Game;
            w.seconds = rng_.pick(seconds);
        } else if (r < 50) {
            w.on = WaitOn::Real;
            w.seconds = rng_.pick(seconds);
        } else if (r < 62)
            w.on = WaitOn::NextFrame;
        else if (r < 74)
            w.on = WaitOn::EndOfFrame;
        else if (r < 84)
            w.on = WaitOn::Physics;
        else if (r < 92)
            w.on = WaitOn::Load;
        else {
            w.on = rng_.chance(50) ? WaitOn::Game : WaitOn::Real;
            w.seconds = rng_.pick(huge);
        }
        return w;
    }
    Plan random_plan(int depth) {
        Plan p;
        p.depth = depth;
        const int n = 1 + rng_.below(5);
        for (int k = 0; k < n; ++k) {
            StepSpec s;
            const int r = rng_.below(100);
            // Seven steps in ten only wait; the rest share out the acts, with loads and
            // destruction the rarest.
            s.act = r < 70   ? Act::None
                    : r < 75 ? Act::StopAllOwn
                    : r < 80 ? Act::StopNamedOwn
                    : r < 83 ? Act::DeactivateOwn
                    : r < 85 ? Act::DestroyOwnNow
                    : r < 92 ? Act::StartOnOwner
                    : r < 97 ? Act::StopHandle
                    : r < 98 ? Act::LoadSync
                             : Act::LoadAsync;
            // Drawn for the last step as well, although that step ends the sequence without using
            // it.
            s.wait = random_wait();
            p.steps.push_back(s);
        }
        return p;
    }

    // ---- operations of the program
    void start(int owner, const std::string& name, int depth) {
        Actor* a = nullptr;
        if (owner >= 0 && !(a = actor(owner))) return;
        // The model's entry and the plan must exist before the engine is called, because the first
        // step runs inside that call and asks for both. Each start adds one of each, which keeps
        // the id valid as an index into plans_.
        const int id = m_.start(owner, name);
        plans_.push_back(random_plan(depth));
        if (tracing_)
            note("start " + std::to_string(id) +
                 (owner >= 0 ? " on actor " + std::to_string(owner) : " on the engine") +
                 (name.empty() ? "" : " \"" + name + "\"") + " (" +
                 std::to_string(plans_.back().steps.size()) + " steps)");
        const SequenceHandle h =
            a ? a->start_sequence(script(id), name) : engine_->start_sequence(script(id));
        m_.start_returned(id);
        // A sequence started inside the first step is added before this one, so the positions do
        // not follow the ids and the id is kept beside the handle.
        handles_.push_back({h, id});
    }
    void invoke(int owner) {
        Actor* a = actor(owner);
        if (!a) return;
        // The last delay is beyond the model's limit, so that call stays pending until it is
        // cancelled or its owner goes.
        static const double delays[] = {0, 0.01, 1.0 / 60.0, 0.1, 0.5, 2.0, 1e18};
        static const double periods[] = {0, 0.01, 0.05, 0.3};
        const char* op = rng_.chance(50) ? "Tick" : "Tock";
        const double delay = rng_.pick(delays);
        // A period of -1 makes a single call, although the call below goes through
        // invoke_repeating().
        const double period = rng_.chance(50) ? -1 : rng_.pick(periods);
        if (tracing_)
            note("invoke " + std::string(op) + " on actor " + std::to_string(owner) + " after " +
                 format(delay) + (period >= 0 ? " every " + format(period) : ""));
        m_.invoke(owner, op, delay, period);
        a->invoke_repeating(op, delay, period);
    }
    void stop_handle() {
        if (handles_.empty()) return;
        // May pick a handle whose sequence ended long ago. Stopping it must then change nothing on
        // either side.
        const auto& [h, id] = handles_[static_cast<size_t>(rng_.below(static_cast<int>(handles_.size())))];
        if (tracing_) note("stop the handle of " + std::to_string(id));
        m_.kill(id);
        engine_->scheduler().stop(h);
    }
    void load(bool async) {
        if (tracing_) note(async ? "load async, " + format(engine_->load_time()) + " s" : "load");
        m_.request_load(async);
        // Only an asynchronous load replaces latest_load_, just as only that changes the model's
        // latest_async, so both sides wait for the same load.
        if (async)
            latest_load_ = engine_->load_scene_async(kSceneIndex);
        else
            engine_->load_scene(kSceneIndex);
    }

    void random_op() {
        const int r = rng_.below(100);
        // Drawn for every operation, including those that do not use it.
        const int who = random_actor();
        if (r < 30) {
            start(who, rng_.pick(kNames), 0);
        } else if (r < 38) {
            start(-1, "", 0);
        } else if (r < 43) {
            Actor* a = actor(who);
            const std::string name = rng_.pick(kNames);
            if (!a || name.empty()) return;
            if (tracing_) note("stop \"" + name + "\" of actor " + std::to_string(who));
            m_.stop_named(who, name);
            a->stop_sequence(name);
        } else if (r < 47) {
            Actor* a = actor(who);
            if (!a) return;
            if (tracing_) note("stop all of actor " + std::to_string(who));
            m_.stop_all(who);
            a->stop_all_sequences();
        } else if (r < 52) {
            stop_handle();
        } else if (r < 57) {
            // The model is not told of this one on purpose: sequences and delayed calls go on
            // while their component is disabled. Enabling may still run on_enable(), which can
            // start new ones.
            Actor* a = actor(who);
            if (!a) return;
            const bool on = rng_.chance(50);
            if (tracing_) note(std::string(on ? "enable" : "disable") + " actor " + std::to_string(who));
            a->set_enabled(on);
        } else if (r < 66) {
            const int o = 1 + rng_.below(kObjectCount - 1);
            if (!object(o)) return;
            const bool on = rng_.chance(55);
            if (tracing_) note(std::string(on ? "activate " : "deactivate ") + kObjects[o].name);
            // Comes before the engine's call, because activating can run on_create() and
            // on_enable(), and a sequence started there is accepted only if the model sees the
            // object as active.
            m_.set_active(o, on);
            objects_[o]->set_active(on);
        } else if (r < 69) {
            Actor* a = actor(who);
            if (!a) return;
            if (tracing_) note("destroy actor " + std::to_string(who) + " now");
            m_.destroy_actor(who);
            engine_->destroy_now(*a);
        } else if (r < 71) {
            const int o = 1 + rng_.below(kObjectCount - 1);
            if (!object(o)) return;
            // Zero is listed twice so that half of the destructions fall due at the end of the
            // first frame to finish.
            static const double delays[] = {0, 0, 0.05, 0.5};
            const double delay = rng_.pick(delays);
            if (tracing_) note(std::string("destroy ") + kObjects[o].name + " after " + format(delay));
            // Due on the game clock, so a delayed destruction waits while the time scale is zero.
            m_.destroys.push_back({o, -1, m_.game[m_.cur] + delay});
            engine_->destroy(*objects_[o], delay);
        } else if (r < 75) {
            // A scale of 1 is listed twice to come up more often; 0 pauses the game clock while
            // real waits go on.
            static const float scales[] = {0, 0.5f, 1, 1, 2, 3};
            const float s = rng_.pick(scales);
            if (tracing_) note("time scale " + format(s));
            m_.scale = s;
            engine_->set_time_scale(s);
        } else if (r < 77) {
            static const double times[] = {1.0 / 60.0, 1.0 / 60.0, 1.0 / 30.0, 0.02, 0.1, 0.25, 0.5};
            const double t = long_run_ ? 0.25 : rng_.pick(times);
            if (tracing_) note("frame time " + format(t));
            m_.frame_time = t;
            engine_->set_frame_time(t);
        } else if (r < 83) {
            invoke(who);
        } else if (r < 87) {
            Actor* a = actor(who);
            if (!a) return;
            const bool all = rng_.chance(30);
            const char* op = rng_.chance(50) ? "Tick" : "Tock";
            if (tracing_)
                note("cancel " + std::string(all ? "every delayed call" : op) + " of actor " +
                     std::to_string(who));
            m_.cancel(who, all ? "" : op);
            if (all)
                a->cancel_invoke();
            else
                a->cancel_invoke(op);
        } else if (r < 89) {
            load(false);
        } else if (r < 94) {
            static const double times[] = {0, 0.05, 0.2};
            const double t = rng_.pick(times);
            // Set before the request, which copies the load time; loads already requested keep
            // theirs.
            m_.load_time = t;
            engine_->set_load_time(t);
            load(true);
        }
    }

    // ---- checks
    void check_activation(const char* when) {
        // Every object authored active reads as active, is found by tag and
        // takes messages, wherever it sits in the scene.
        Scene* scene = engine_->active_scene();
        // Leaves out the driver, whose creation is where the first of these checks is made.
        for (int o = 1; o < kObjectCount && !m_.failed(); ++o) {
            GameObject* obj = objects_[o].get();
            if (!obj) continue;
            const bool want = m_.aih(o);
            bool has_actor = false;
            // A message needs someone to take it, so an active object without a live actor must
            // refuse.
            for (int a = 0; a < kActorCount; ++a)
                has_actor |= kActorObject[a] == o && m_.actor_live(m_.instance * kActorCount + a);
            const bool found = scene->find_with_tag(kObjects[o].name) != nullptr;
            const bool taken = engine_->send_message(*obj, "Ping");
            if (obj->active_in_hierarchy() != want || found != want || taken != (want && has_actor))
                m_.fail(std::string("during ") + when + ", " + kObjects[o].name + " reads as " +
                        (obj->active_in_hierarchy() ? "active" : "inactive") +
                        (found ? ", found" : ", not found") +
                        (taken ? ", takes messages" : ", takes no messages"));
        }
    }

    void check_all(const char* when) {
        if (m_.failed()) return;
        // Goes through every handle kept since the start, so one that ended must keep reading as
        // ended even after later sequences have been started.
        for (const auto& [h, id] : handles_) {
            const bool want = m_.seqs[static_cast<size_t>(id)].running();
            if (h.running() != want) {
                m_.fail(std::string(when) + ": the handle of sequence " + std::to_string(id) + " reads as " +
                        (want ? "ended" : "running"));
                return;
            }
        }
        // Counts the engine's sequences as well, which shows one left over that no handle would
        // reveal.
        if (engine_->scheduler().live_sequences() != m_.live())
            m_.fail(std::string(when) + ": " + std::to_string(engine_->scheduler().live_sequences()) +
                    " sequences live, the model has " + std::to_string(m_.live()));
        for (int k = 0; k < kActorCount && m_.instance >= 0; ++k) {
            const int id = m_.instance * kActorCount + k;
            Actor* a = actor(id);
            if (!a) continue;
            for (const char* op : {"Tick", "Tock"})
                if (a->is_invoking(op) != m_.invoking(id, op))
                    m_.fail(std::string(when) + ": actor " + std::to_string(id) +
                            (m_.invoking(id, op) ? " lost " : " kept ") + op);
        }
        // Includes the driver, and compares both existence and activity, so a missed or early
        // destruction shows up in the frame where it happens.
        for (int o = 0; o < kObjectCount && m_.instance >= 0; ++o) {
            GameObject* obj = objects_[o].get();
            if ((obj != nullptr) != m_.obj_alive[o])
                m_.fail(std::string(when) + ": " + kObjects[o].name + " alive or not");
            if (obj && obj->active_in_hierarchy() != m_.aih(o))
                m_.fail(std::string(when) + ": " + kObjects[o].name + " active or not");
        }
    }

    Model m_;
    Rng rng_;
    bool tracing_;
    bool long_run_ = false;
    bool closing_ = false;
    std::vector<std::string> trace_;
    std::vector<Plan> plans_;  // by sequence id
    std::vector<std::pair<SequenceHandle, int>> handles_;
    AsyncLoad latest_load_;
    int instances_ = -1;
    Ref<GameObject> objects_[kObjectCount];
    Ref<Actor> actors_[kActorCount];
    std::unique_ptr<Engine> engine_;
};

void Actor::on_create() { g_harness->actor_lifecycle(*this, "create"); }
void Actor::on_enable() { g_harness->actor_lifecycle(*this, "enable"); }
void Actor::Tick() { g_harness->invoked(id, "Tick"); }
void Actor::Tock() { g_harness->invoked(id, "Tock"); }
void Driver::on_create() { g_harness->driver_created(); }
void Driver::on_frame() { g_harness->frame_step(); }
void Hooks::on_physics_simulate(double) { g_harness->physics_end(); }
EndGuard::~EndGuard() {
    // The harness pointer is cleared last in its destructor, so the check covers a frame destroyed
    // outside a harness's lifetime.
    if (g_harness) g_harness->ended(id);
}

Sequence script(int id) {
    // Comes first in the body, so each sequence that runs at all reports its end. A refused one
    // does not get here and must report none.
    EndGuard guard{id};
    for (size_t k = 0;; ++k) {
        // Copied before the act, which may add plans. k is in range because the last step returns
        // below.
        const StepSpec step = g_harness->step_of(id, k);
        g_harness->resumed(id, k);
        g_harness->act(id, step);
        if (k + 1 == g_harness->steps_of(id)) {
            g_harness->finishing(id);
            co_return;
        }
        // The model has to record the wait before the co_await, since after suspension the engine
        // may resume or end the sequence at any later point.
        g_harness->request(id, step.wait);
        switch (step.wait.on) {
            case WaitOn::Game:
                co_await wait_seconds(step.wait.seconds);
                break;
            case WaitOn::Real:
                co_await wait_real_seconds(step.wait.seconds);
                break;
            case WaitOn::NextFrame:
                co_await next_frame();
                break;
            case WaitOn::EndOfFrame:
                co_await end_of_frame();
                break;
            case WaitOn::Physics:
                co_await next_physics_step();
                break;
            case WaitOn::Load:
                // If that load has ended, or none was made, this does not suspend, and the next
                // turn of the loop reports the step at once.
                co_await wait_until_loaded(g_harness->latest_load());
                break;
        }
    }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kDefaultSeeds = 200;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Tested in a nested #if because a preprocessor without __has_feature could not parse the call,
// even behind a defined() in the same condition.
constexpr uint64_t kDefaultSeeds = 200;
#else
constexpr uint64_t kDefaultSeeds = 2000;
#endif
#else
constexpr uint64_t kDefaultSeeds = 2000;
#endif

uint64_t env_number(const char* name, uint64_t fallback) {
    // A variable that is unset or empty gives the fallback.
    const char* v = std::getenv(name);
    if (!v || !*v) return fallback;
    return std::strtoull(v, nullptr, 10);
}

TEST(SchedulerModel, RandomProgramsAgreeWithTheModel) {
    uint64_t first = 1, count = env_number("UW_MODEL_SEEDS", kDefaultSeeds);
    // A single seed takes precedence over a count of seeds.
    if (std::getenv("UW_MODEL_SEED")) {
        first = env_number("UW_MODEL_SEED", 1);
        count = 1;
    }
    for (uint64_t seed = first; seed < first + count; ++seed) {
        std::string failure;
        {
            // The braces end this harness before the second is made. Its destructor clears
            // g_harness, which would otherwise take the pointer away from the traced run.
            Harness h(seed, false);
            failure = h.run();
        }
        if (!failure.empty()) {
            // Tracing draws no random numbers, so the same seed gives the same program again.
            Harness again(seed, true);
            ADD_FAILURE() << "seed " << seed << " (UW_MODEL_SEED=" << seed << "): " << again.run();
            // Stops at the first failing seed.
            return;
        }
    }
}

}  // namespace
