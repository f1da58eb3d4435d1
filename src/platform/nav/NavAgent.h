#pragma once
// A navigation agent: walks its object along a path on the scene's
// navigation mesh to a destination, every frame, through the object's
// character controller when it has one (so it slides along whatever is in
// the way) or by placing the object. It speeds up and brakes at its
// acceleration, turns toward where it goes, and stops short of the
// destination by the stopping distance.
//
// A destination it cannot reach keeps it where it is, with no path; that
// is logged once per destination, however often it is asked for. The
// object keeps the height above the mesh it had where its path began (the
// mesh lies within a voxel of the real ground). Pushed or placed
// somewhere else between two frames, it plans again from there.
//
// The agents of a scene walk in one crowd (Crowd.h): one that comes near
// others steers round them, `radius` metres clear, and keeps to its path
// again once past; turned so far off it that a wall stands between it and
// the path's next corner, it plans again from where it is.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Describe.h"
#include "platform/math/Math.h"

namespace uw {

class CharacterController;

class NavAgent : public Component {
    UW_COMPONENT(NavAgent)
public:
    float speed = 3.5f;           // metres per second, at most
    float acceleration = 8;       // metres per second squared; 0: full speed at once
    float angular_speed = 120;    // degrees per second of turning
    float stopping_distance = 0;  // metres short of the destination
    bool auto_braking = true;     // slows down so as to stop where it should
    bool update_rotation = true;  // turns its object toward where it walks
    float radius = 0.5f;          // metres the other agents keep clear of it
    bool avoidance = true;        // steers round the other agents near it

    // Plans a path there at once. False when there is no way (the agent
    // then stands where it is, with no path).
    bool set_destination(Vec3 point);
    Vec3 destination() const { return destination_; }
    // Halts it on its path; resume() walks on along the same path.
    void stop();
    void resume();
    bool is_stopped() const { return stopped_; }
    void reset_path();
    // Puts the object there and forgets the path.
    void warp(Vec3 position);

    bool has_path() const { return !corners_.empty(); }
    // Metres left along the path; 0 without one.
    float remaining_distance() const;
    // Metres per second, of the last frame's move.
    Vec3 velocity() const { return velocity_; }
    // The path's corners, on the mesh, from where it began.
    const std::vector<Vec3>& path() const { return corners_; }

    void on_start() override;
    void on_frame() override;
    void on_disable() override;
    void on_destroy() override;

    // For the crowd, once a frame before it steps: where the agent means
    // to go this frame, as a velocity on the mesh (none when it stands).
    Vec3 crowd_wish(float dt);

private:
    bool plan();
    void arrive();
    void join_crowd();
    void leave_crowd();
    void wish(float dt);
    void walk_own_path(Vec3 on_mesh, float dt);
    void take_step(Vec3 start, Vec3 target, bool steered, float dt);
    void keep_to_path(Vec3 on_mesh);
    void turn_toward(Vec3 direction, float dt);
    float left_from(Vec3 on_mesh) const;
    void report(const char* what);

    Vec3 destination_{};
    std::vector<Vec3> corners_;
    std::vector<float> after_;  // metres of path beyond each corner
    size_t next_ = 0;           // the corner it walks toward
    bool partial_ = false;
    bool stopped_ = false;
    float lift_ = 0;  // the object's height above the mesh where the path began
    float current_speed_ = 0;
    Vec3 velocity_{};
    Vec3 last_position_{};
    bool placed_ = false;  // last_position_ holds where it left the object
    bool reported_ = false;
    Vec3 reported_at_{};
    Ref<CharacterController> controller_;
    float yaw_ = 0;               // degrees, as last set
    Quat turned_to_{0, 0, 0, 0};  // the rotation that went with it (none yet)
    bool facing_ = false;         // turned all the way to...
    Vec3 facing_along_{};         // ...this way
    // Its place in the crowd of the mesh it walks (none: -1).
    int32_t member_ = -1;
    uint64_t crowd_serial_ = 0;
    // The frame's wish: from where, to where along its path, and the
    // corner it would walk toward there. A path planned, stopped or
    // resumed since makes it stale: a destination given after the crowd's
    // step is walked toward that very frame, not taken for an arrival.
    static constexpr uint64_t kNoWish = ~uint64_t{0};
    uint64_t wish_frame_ = kNoWish;
    bool wishing_ = false;
    Vec3 wished_from_{};
    Vec3 wished_to_{};
    size_t wished_next_ = 0;
    float wished_to_go_ = 0;   // metres left to where it stops, from where it stood
    float wished_budget_ = 0;  // metres of that the step walks
    float wished_speed_ = 0;   // metres per second it would walk at
    float held_ = 0;           // seconds the crowd has held it up
    float pushing_on_ = 0;     // seconds left of going its own way
};

}  // namespace uw
