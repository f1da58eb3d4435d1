/*
 * Checks that the world pose a Transform reports stays right while its hierarchy changes. One test
 * builds a chain of three objects and a loose fourth, then runs a list of moves, turns, scalings
 * and re-parentings on them. Before each change it reads the poses, and after it compares all four
 * objects with a pose recomputed from the local values. The changes share one scene and build on
 * each other, so their order matters.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

using namespace uw;

namespace {

// The pose in the world worked out afresh from the locals, root first: what
// a kept pose must always equal.
void composed(const GameObject& o, Vec3& p, Quat& r, Vec3& s) {
    // The recursion leaves the parent's world pose in p, r and s, which the lines below then turn
    // into this object's.
    if (const GameObject* up = o.parent()) {
        composed(*up, p, r, s);
        // Position comes first because it needs the parent's rotation and scale, which the next
        // two lines overwrite. With A at (5, 0, -2), unturned and scaled by 2, B's local (0, 1, 3)
        // lands at (5, 2, 4).
        p = p + r * uw::scale(s, o.transform().local_position());
        r = (r * o.transform().local_rotation()).normalized();
        s = uw::scale(o.transform().local_scale(), s);
    } else {
        p = o.transform().local_position();
        r = o.transform().local_rotation();
        s = o.transform().local_scale();
    }
}

void expect_current(const GameObject& o, const std::string& when) {
    Vec3 p, s;
    Quat r;
    composed(o, p, r, s);
    const Transform& t = o.transform();
    EXPECT_NEAR((t.position() - p).length(), 0, 1e-4f) << o.name() << " after " << when;
    EXPECT_NEAR((t.forward() - r * Vec3::forward()).length(), 0, 1e-4f) << o.name() << " after " << when;
    EXPECT_NEAR((t.lossy_scale() - s).length(), 0, 1e-4f) << o.name() << " after " << when;
}

// Every change of a hierarchy, read between changes so that poses are kept,
// leaves every pose below it as if worked out afresh.
TEST(Transform, AKeptPoseFollowsEveryChangeAboveIt) {
    Engine engine;
    engine.scenes().add(1, "Poses", [](Scene&) {});
    engine.load_scene(1);
    engine.step();
    Scene& s = *engine.active_scene();
    GameObject& a = s.create_object("A");
    GameObject& b = s.create_object("B", &a);
    GameObject& c = s.create_object("C", &b);
    GameObject& d = s.create_object("D");
    c.transform().set_local_position({1, 0, 2});
    b.transform().set_local_position({0, 1, 3});
    const std::vector<GameObject*> all = {&a, &b, &c, &d};

    // Each change starts from the tree the last one left: A-B-C and D at first, then C under D,
    // then D-C-B with A alone, and at the end C as a root with B below it.
    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"moving the root",
         [&] {
             a.transform().set_position({5, 0, -2});
         }},
        {"turning the middle",
         [&] {
             b.transform().set_euler_angles({0, 90, 0});
         }},
        {"scaling the root",
         [&] {
             a.transform().set_local_scale({2, 2, 2});
         }},
        {"moving the leaf in the world",
         [&] {
             c.transform().set_position({0, 0, 0});
         }},
        {"re-parenting the leaf, keeping its pose", [&] { c.set_parent(&d); }},
        {"moving its new parent",
         [&] {
             d.transform().translate({3, 0, 0}, false);
         }},
        {"re-parenting the middle under the leaf, not keeping its pose", [&] { b.set_parent(&c, false); }},
        {"turning the top of the new chain",
         [&] {
             d.transform().rotate({0, 45, 0});
         }},
        {"taking the leaf to the root", [&] { c.set_parent(nullptr); }},
    };
    for (const auto& [when, change] : changes) {
        // Reading first gives each object a pose that the change can make stale. Without it the
        // check might meet a pose worked out for the first time.
        for (GameObject* o : all) o->transform().position();  // kept
        change();
        for (GameObject* o : all) expect_current(*o, when);
    }
}

}  // namespace
