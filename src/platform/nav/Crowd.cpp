#include "platform/nav/Crowd.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMeshQuery.h>

#include <DetourMath.h>

#include <algorithm>
#include <cmath>

#include "platform/nav/NavAgent.h"

namespace uw {

namespace {

// The largest radius a member may keep; the crowd's grid is sized by it.
constexpr float kMaxRadius = 2.0f;
constexpr int32_t kFirstRoom = 32;
constexpr float kHeight = 2.0f;  // metres: everyone is about that tall
// The members keep their own pace (their agents speed up and brake as
// they are set to); the crowd only turns them, and turning away from
// someone in the way cannot wait for a slow speed-up.
constexpr float kAcceleration = 1000;
// Moved this far since the crowd last saw it: put back on the mesh there
// rather than walked there along the surface.
constexpr float kJump = 1.0f;

dtCrowdAgentParams params_for(float radius) {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(radius, 0.0f, kMaxRadius);
    p.height = kHeight;
    p.maxAcceleration = kAcceleration;
    p.maxSpeed = 100;  // what a member asks for is its own limit
    // Those within a dozen radii are the ones it may have to steer round.
    p.collisionQueryRange = std::max(p.radius, 0.1f) * 12;
    p.pathOptimizationRange = std::max(p.radius, 0.1f) * 30;
    p.separationWeight = 0;
    p.updateFlags = DT_CROWD_OBSTACLE_AVOIDANCE;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    return p;
}

}  // namespace

void Crowd::CrowdFree::operator()(dtCrowd* c) const { dtFreeCrowd(c); }

Crowd::Crowd(dtNavMesh& mesh, dtNavMeshQuery& query, const dtQueryFilter& filter)
    : mesh_(mesh), query_(query), filter_(filter) {
    rebuild(kFirstRoom);
}

Crowd::~Crowd() = default;

bool Crowd::valid(int32_t member) const {
    return member >= 0 && static_cast<size_t>(member) < members_.size() &&
           members_[static_cast<size_t>(member)].slot >= 0;
}

// A crowd with room for `room`, holding the members in their places where
// they stood and at the speeds they had.
bool Crowd::rebuild(int32_t room) {
    std::unique_ptr<dtCrowd, CrowdFree> next(dtAllocCrowd());
    if (!next || !next->init(room, kMaxRadius, &mesh_)) return false;
    *next->getEditableFilter(0) = filter_;
    dtObstacleAvoidanceParams avoid = *next->getObstacleAvoidanceParams(0);
    avoid.velBias = 0.5f;
    avoid.adaptiveDivs = 7;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 3;
    next->setObstacleAvoidanceParams(0, &avoid);
    for (Member& m : members_) {
        if (m.slot < 0) continue;
        const dtCrowdAgent* old = crowd_->getAgent(m.slot);
        const dtCrowdAgentParams p = params_for(m.radius);
        const int32_t slot = next->addAgent(old->npos, &p);
        if (slot < 0) return false;
        dtVcopy(next->getEditableAgent(slot)->vel, old->vel);
        m.slot = slot;
    }
    crowd_ = std::move(next);
    room_ = room;
    return true;
}

int32_t Crowd::add(Member& m, Vec3 at) {
    const float pos[3] = {at.x, at.y, at.z};
    const dtCrowdAgentParams p = params_for(m.radius);
    int32_t slot = crowd_ ? crowd_->addAgent(pos, &p) : -1;
    if (slot < 0 && rebuild(std::max(kFirstRoom, room_ * 2))) slot = crowd_->addAgent(pos, &p);
    return slot;
}

int32_t Crowd::join(NavAgent& agent, Vec3 at, float radius) {
    int32_t member;
    if (!free_.empty()) {
        member = free_.back();
        free_.pop_back();
    } else {
        member = static_cast<int32_t>(members_.size());
        members_.emplace_back();
    }
    Member& m = members_[static_cast<size_t>(member)];
    m.agent = &agent;
    m.radius = radius;
    m.slot = add(m, at);
    if (m.slot < 0) {
        m = Member{};
        free_.push_back(member);
        return -1;
    }
    ++count_;
    return member;
}

void Crowd::leave(int32_t member) {
    if (!valid(member)) return;
    Member& m = members_[static_cast<size_t>(member)];
    crowd_->removeAgent(m.slot);
    m = Member{};
    free_.push_back(member);
    --count_;
}

void Crowd::set_radius(int32_t member, float radius) {
    if (!valid(member)) return;
    Member& m = members_[static_cast<size_t>(member)];
    if (m.radius == radius) return;
    m.radius = radius;
    const dtCrowdAgentParams p = params_for(radius);
    crowd_->updateAgentParameters(m.slot, &p);
}

void Crowd::step(uint64_t frame, float dt) {
    if (any_step_ && stepped_ == frame) return;
    any_step_ = true;
    stepped_ = frame;
    if (!(dt > 0) || count_ == 0) return;
    for (size_t i = 0; i < members_.size(); ++i) {
        Member& m = members_[i];
        if (m.slot < 0) continue;
        NavAgent* a = m.agent.get();
        if (!a) {
            // Gone without leaving (its engine tore it down): free the place.
            leave(static_cast<int32_t>(i));
            continue;
        }
        const Vec3 v = a->crowd_wish(dt);
        const float vel[3] = {v.x, 0, v.z};
        crowd_->requestMoveVelocity(m.slot, vel);
    }
    steer_only_the_neighboured();
    crowd_->update(dt, nullptr);
}

// The crowd steers only those with someone near enough to steer round (its
// answer for the rest is not taken): as its own look for neighbours will
// find them in this step, from where they stand now, by the same sums.
void Crowd::steer_only_the_neighboured() {
    const int n = crowd_->getAgentCount();
    float cell = 0.1f;
    active_.clear();
    for (int i = 0; i < n; ++i) {
        const dtCrowdAgent* ag = crowd_->getAgent(i);
        if (!ag->active) continue;
        cell = std::max(cell, ag->params.collisionQueryRange);
        active_.push_back(i);
    }
    auto near = [this](int i, int j) {
        const dtCrowdAgent* a = crowd_->getAgent(i);
        const dtCrowdAgent* b = crowd_->getAgent(j);
        float diff[3];
        dtVsub(diff, a->npos, b->npos);
        if (dtMathFabsf(diff[1]) >= (a->params.height + b->params.height) / 2.0f) return false;
        diff[1] = 0;
        return dtVlenSqr(diff) <= dtSqr(a->params.collisionQueryRange);
    };
    // Who stands in which cell (a cell as wide as the widest look), in
    // order: each looks in its own cell and the eight round it.
    auto cell_of = [cell](const float* p) {
        return std::pair<int64_t, int64_t>{static_cast<int64_t>(std::floor(p[0] / cell)),
                                           static_cast<int64_t>(std::floor(p[2] / cell))};
    };
    placed_.clear();
    for (int i : active_) placed_.push_back({cell_of(crowd_->getAgent(i)->npos), i});
    std::sort(placed_.begin(), placed_.end());
    for (int i : active_) {
        dtCrowdAgent* ag = crowd_->getEditableAgent(i);
        const auto [cx, cz] = cell_of(ag->npos);
        bool found = false;
        for (int64_t dx = -1; dx <= 1 && !found; ++dx)
            for (int64_t dz = -1; dz <= 1 && !found; ++dz) {
                const std::pair<int64_t, int64_t> c{cx + dx, cz + dz};
                auto it = std::lower_bound(placed_.begin(), placed_.end(), std::make_pair(c, -1));
                for (; it != placed_.end() && it->first == c && !found; ++it)
                    found = it->second != i && near(i, it->second);
            }
        ag->params.updateFlags = found ? DT_CROWD_OBSTACLE_AVOIDANCE : 0;
    }
}

bool Crowd::steered(int32_t member, Vec3& to) const {
    if (!valid(member)) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(members_[static_cast<size_t>(member)].slot);
    if (ag->state != DT_CROWDAGENT_STATE_WALKING || ag->nneis == 0) return false;
    to = {ag->npos[0], ag->npos[1], ag->npos[2]};
    return true;
}

void Crowd::place(int32_t member, Vec3 at, Vec3 velocity) {
    if (!valid(member)) return;
    dtCrowdAgent* ag = crowd_->getEditableAgent(members_[static_cast<size_t>(member)].slot);
    const float pos[3] = {at.x, at.y, at.z};
    const bool near = ag->state == DT_CROWDAGENT_STATE_WALKING && ag->corridor.getFirstPoly() &&
                      dtVdist2DSqr(pos, ag->npos) < kJump * kJump;
    if (near) {
        ag->corridor.movePosition(pos, &query_, &filter_);
        dtVcopy(ag->npos, ag->corridor.getPos());
    } else {
        const float* ext = crowd_->getQueryHalfExtents();
        dtPolyRef ref = 0;
        float nearest[3];
        if (dtStatusSucceed(query_.findNearestPoly(pos, ext, &filter_, &ref, nearest)) && ref) {
            ag->corridor.reset(ref, nearest);
            dtVcopy(ag->npos, nearest);
            ag->state = DT_CROWDAGENT_STATE_WALKING;
        } else {
            // Off the mesh: it stands where it is, out of everyone's way.
            ag->corridor.reset(0, pos);
            dtVcopy(ag->npos, pos);
            ag->state = DT_CROWDAGENT_STATE_INVALID;
        }
        ag->boundary.reset();
    }
    const float vel[3] = {velocity.x, 0, velocity.z};
    dtVcopy(ag->vel, vel);
}

}  // namespace uw
