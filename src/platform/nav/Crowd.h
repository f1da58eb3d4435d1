#pragma once
// The navigation agents of the running scene walk in one crowd (Detour's):
// in each frame every agent tells the crowd how it means to walk (the next
// stretch of its own path, as a velocity), the crowd steers each one round
// the agents near it (where they stand and where they are going) and away
// from the edges of the mesh, and each agent then takes its step to where
// the crowd put it. Two people walking at each other step aside, each to
// its own right, instead of pushing chest to chest for good.
//
// An agent with nobody near it walks its own path exactly: the crowd's
// answer is taken only when it had others to steer round.
//
// Deterministic: one thread, the members in the order of their places (a
// member that leaves frees its place for the next to join), and no clock
// but the frame's time. The crowd grows as members join, a place at a
// time beyond its room, by rebuilding itself with twice the room and the
// members in their places.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Math.h"

class dtCrowd;
class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace uw {

class NavAgent;

class Crowd {
public:
    Crowd(dtNavMesh& mesh, dtNavMeshQuery& query, const dtQueryFilter& filter);
    ~Crowd();
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

    // A place for `agent`, standing at `at` (on the mesh) and keeping
    // `radius` metres clear of the others.
    int32_t join(NavAgent& agent, Vec3 at, float radius);
    void leave(int32_t member);
    size_t members() const { return count_; }

    // Once a frame, whoever asks first: every member's wish (NavAgent::
    // crowd_wish), then one step of the crowd. Nothing moves at dt 0.
    void step(uint64_t frame, float dt);
    // Where the last step put the member (on the mesh), when there were
    // others near enough to steer it round.
    bool steered(int32_t member, Vec3& to) const;
    // Where the member stands now, after its own move, and how fast it
    // moved there: what the others steer round next.
    void place(int32_t member, Vec3 at, Vec3 velocity);
    void set_radius(int32_t member, float radius);

private:
    struct Member {
        Ref<NavAgent> agent;
        int32_t slot = -1;  // in the crowd; -1: a free place
        float radius = 0;
    };
    bool rebuild(int32_t room);
    void steer_only_the_neighboured();
    int32_t add(Member& m, Vec3 at);
    bool valid(int32_t member) const;

    dtNavMesh& mesh_;
    dtNavMeshQuery& query_;
    const dtQueryFilter& filter_;
    struct CrowdFree {
        void operator()(dtCrowd* c) const;
    };
    std::unique_ptr<dtCrowd, CrowdFree> crowd_;
    int32_t room_ = 0;
    std::vector<Member> members_;
    std::vector<int32_t> free_;
    size_t count_ = 0;
    uint64_t stepped_ = 0;  // the frame of the last step
    // Scratch of a step: the places in use, and who stands in which cell.
    std::vector<int> active_;
    std::vector<std::pair<std::pair<int64_t, int64_t>, int>> placed_;
    bool any_step_ = false;
};

}  // namespace uw
