// Whatever game code throws, wherever the engine runs it, costs one error
// line naming the component, its object's path and the step, and the game
// goes on: the next callback runs, later frames run.

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

using namespace uw;

namespace {

// The first three kinds reach the log with a text of their own; the last three carry none the
// engine can read and are all logged as "unknown failure".
enum class Kind { MissingRef, RuntimeError, OutOfRange, Int, CString, NotAnException };

// Not derived from std::exception, so a handler for that type alone would let it through.
struct NotAnExceptionAtAll {
    int code = 3;
};

// Fails in the callback it is told to, with the kind it is told to.
class Thrower : public Component {
    UW_COMPONENT(Thrower)
public:
    // Compared with the step names given to maybe(). A value that matches none of them, such as
    // "message", keeps the callbacks quiet, so the failure comes from the operation that provoke
    // calls.
    std::string where;
    Kind kind = Kind::RuntimeError;
    // Never assigned: going through it is what raises the missing reference.
    Ref<GameObject> nothing;
    // Counts entries into Fuse(); staying at 1 shows that the failed sequence was not started
    // over.
    int fuses = 0;

    void on_create() override { maybe("create"); }
    void on_enable() override { maybe("enable"); }
    void on_start() override { maybe("start"); }
    void on_frame() override { maybe("frame step"); }
    void on_physics_step() override { maybe("physics step"); }
    void on_disable() override { maybe("disable"); }
    void on_destroy() override { maybe("destroy"); }
    // Fails whatever `where` says, as the caller has already chosen the moment.
    void Boom() { fail(); }
    // Fails when resumed after its wait, not inside the call that starts it.
    Sequence Fuse() {
        ++fuses;
        co_await next_frame();
        fail();
    }
    // Fails before its first wait. The co_await is never reached, but it is what makes this
    // function a coroutine.
    Sequence Blast() {
        fail();
        co_await next_frame();
    }

    void maybe(const char* step) {
        if (where == step) fail();
    }
    void fail() {
        switch (kind) {
            case Kind::MissingRef:
                nothing->set_active(false);
                break;
            case Kind::RuntimeError:
                throw std::runtime_error("the boiler burst");
            case Kind::OutOfRange:
                throw std::out_of_range("index 3 of 2");
            case Kind::Int:
                throw 7;
            case Kind::CString:
                throw "a bare text";
            case Kind::NotAnException:
                throw NotAnExceptionAtAll{};
        }
    }
};
// start_sequence, invoke, send_message and call_operation look these up by name, so the strings
// must match those used in the table of places.
UW_DESCRIBE(Thrower, Component) {
    d.op("Boom", &Thrower::Boom).seq("Fuse", &Thrower::Fuse).seq("Blast", &Thrower::Blast);
}

// Beside the thrower: proof that the others still get their turn.
class Witness : public Component {
    UW_COMPONENT(Witness)
public:
    int frames = 0, physics = 0, booms = 0;
    void on_frame() override { ++frames; }
    void on_physics_step() override { ++physics; }
    void Boom() { ++booms; }
};
// Has the same operation name as Thrower, so one message to the object is meant for both.
UW_DESCRIBE(Witness, Component) { d.op("Boom", &Witness::Boom); }

TEST(FailurePolicy, EveryKindOfFailureInEveryCallbackIsLoggedAndTheGameGoesOn) {
    const struct {
        Kind kind;
        const char* text;
    } kinds[] = {
        {Kind::MissingRef, "missing reference to a GameObject"},
        {Kind::RuntimeError, "the boiler burst"},
        {Kind::OutOfRange, "index 3 of 2"},
        {Kind::Int, "unknown failure"},
        {Kind::CString, "unknown failure"},
        {Kind::NotAnException, "unknown failure"},
    };
    // Where it fails, how to get there, and the step the log line names.
    struct Place {
        const char* where;
        const char* step;
        // A plain function pointer: the lambdas can capture nothing and get the engine and the
        // thrower as arguments.
        void (*provoke)(Engine&, Thrower&);
    };
    // Create and enable need no provoking, because run_scene() has already called them. The
    // physics case runs two frames because a single frame can be shorter than a fixed step.
    const Place places[] = {
        {"create", "create", [](Engine&, Thrower&) {}},
        {"enable", "enable", [](Engine&, Thrower&) {}},
        {"start", "start", [](Engine& e, Thrower&) { e.step(); }},
        {"frame step", "frame step", [](Engine& e, Thrower&) { e.step(); }},
        {"physics step", "physics step", [](Engine& e, Thrower&) { e.run_frames(2); }},
        {"disable", "disable", [](Engine&, Thrower& c) { c.set_enabled(false); }},
        {"destroy", "destroy", [](Engine& e, Thrower& c) { e.destroy_now(c); }},
        {"sequence", "sequence \"Fuse\"",
         [](Engine& e, Thrower& c) {
             // The first part runs inside start_sequence, which raises fuses to 1; the throw comes
             // when a later frame resumes it.
             const SequenceHandle h = c.start_sequence("Fuse");
             e.run_frames(2);
             EXPECT_EQ(c.fuses, 1);
             EXPECT_FALSE(h.running()) << "a failed sequence has ended";
         }},
        {"sequence's first step", "sequence \"Blast\"",
         [](Engine& e, Thrower& c) {
             EXPECT_FALSE(c.start_sequence("Blast").running())
                 << "ended by its failure before the start returns";
             e.step();
         }},
        {"delayed call", "Boom",
         [](Engine& e, Thrower& c) {
             c.invoke("Boom", 0.05);
             e.run_for(0.1);
         }},
        {"message", "Boom", [](Engine& e, Thrower& c) { e.send_message(c.game_object(), "Boom"); }},
        {"button binding", "Boom",
         [](Engine& e, Thrower& c) {
             // What a button's click does with the operation bound to it.
             EXPECT_EQ(e.call_operation(c, "Boom", Value(), nullptr, false), "");
         }},
    };
    // Six kinds times twelve places make 72 cases. Each gets a new engine, so the first error in
    // its log belongs to that case.
    for (const auto& k : kinds) {
        for (const auto& p : places) {
            SCOPED_TRACE(std::string(p.where) + ", thrown: " + k.text);
            Engine engine;
            auto scene = std::make_unique<Scene>(0, "Test");
            // Nested under Yard so that the log line has to give the whole path, "Yard/Bomb", and
            // not just the object's name.
            GameObject& bomb = scene->create_object("Bomb", &scene->create_object("Yard"));
            Thrower& thrower = bomb.add_component<Thrower>();
            // Must be set before run_scene(), which already runs the create and enable callbacks.
            thrower.where = p.where;
            thrower.kind = k.kind;
            Witness& witness = bomb.add_component<Witness>();
            engine.run_scene(std::move(scene));
            p.provoke(engine, thrower);
            // Taken after the provoking, which may itself have run frames, so that exactly the
            // three frames below are counted.
            const int frames = witness.frames;
            engine.run_frames(3);

            // At least one, not exactly one: a thrower that fails in its frame step does so again
            // on every frame. The first error line is the one compared.
            ASSERT_GE(engine.log().error_count(), 1u);
            const auto& lines = engine.log().lines();
            const auto first = std::find_if(lines.begin(), lines.end(),
                                            [](const LogLine& l) { return l.level == LogLevel::Error; });
            // For example: Thrower on "Yard/Bomb": index 3 of 2 (in frame step).
            EXPECT_EQ(first->text,
                      std::string("Thrower on \"Yard/Bomb\": ") + k.text + " (in " + p.step + ")");
            EXPECT_EQ(witness.frames, frames + 3) << "the other components and later frames still run";
            EXPECT_GT(witness.physics, 0);
            // The message goes to the whole object, while a delayed call or a bound operation
            // names the thrower alone, so the witness's Boom runs in the message case only.
            const bool told = std::string(p.where) == "message";
            EXPECT_EQ(witness.booms, told ? 1 : 0)
                << "a message still reaches the components after the failure";
        }
    }
}

}  // namespace
