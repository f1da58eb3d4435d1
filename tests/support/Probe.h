#pragma once
// A component that writes every lifecycle call into a shared journal.

#include <string>
#include <vector>

#include "platform/core/Describe.h"
#include "platform/core/Engine.h"

namespace uw::testing {

// The static inside an inline function is one object for the whole program, so all test sources
// see the same list.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

class Probe : public Component {
    UW_COMPONENT(Probe)
public:
    std::string label = "p";
    int32_t count = 0;
    float speed = 1.5f;
    Ref<GameObject> target;
    std::vector<int32_t> numbers;
    std::string last_text;

    void on_create() override { note("create"); }
    void on_enable() override { note("enable"); }
    void on_disable() override { note("disable"); }
    void on_start() override { note("start"); }
    void on_frame() override { ++frames; }
    void on_physics_step() override { ++physics_steps; }
    void on_destroy() override { note("destroy"); }

    void Bump() { ++count; }
    void Add(int32_t n) { count += n; }
    void Say(std::string t) { last_text = std::move(t); }
    void Aim(Ref<GameObject> o) { target = o; }
    int32_t Twice(int32_t n) const { return 2 * n; }
    Sequence Wait(float s) {
        note("wait begins");
        co_await wait_seconds(s);
        note("wait ends");
    }

    int frames = 0;
    int physics_steps = 0;

private:
    // A probe labelled p writes p:create.
    void note(const std::string& what) { journal().push_back(label + ":" + what); }
};

}  // namespace uw::testing
