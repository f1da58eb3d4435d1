#pragma once
// What the bot can do, the way a player does it: it sees the scene (where
// things stand on the map, the HUD, the panels) and acts only through the
// player's inputs (the stick, the virtual buttons, touches on the
// interface). It never writes a field of the game nor calls one of its
// operations.
//
// A skill is something that takes frames: walking somewhere, turning to
// face a point, shooting a target down, driving a car to a place. Each
// frame the bot asks the skill under way for its next input, then the
// engine runs the frame; the skill says when it is done, or that it cannot
// be done and why.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/math/Geometry.h"
#include "platform/math/Math.h"

class myDialogSystem;

namespace uw {
class CarController;
class Component;
class Character;
class DriveController;
class Engine;
class GameObject;
class MotorbikeController;
class Scene;
}  // namespace uw

namespace autoplay {

// The bot's eyes and thumbs on a running engine.
class Bot {
public:
    explicit Bot(uw::Engine& engine) : engine_(engine) {}

    uw::Engine& engine() const { return engine_; }
    uw::Scene* scene() const;
    int scene_index() const;
    double time() const;  // game time
    // The character the player walks, none while it is not on show.
    uw::Character* player() const;
    // An object of the running scene by its path, active or not; none
    // when there is none.
    uw::GameObject* find(std::string_view path) const;
    // On show: the object is there and active.
    bool showing(std::string_view path) const;
    // The text an element shows; empty when it is not on show.
    std::string text(std::string_view path) const;

    // ---- the thumbs
    void stick(uw::Vec2 at);  // right, forward: each -1..1, held until changed
    uw::Vec2 stick() const;
    void press(std::string_view button);
    void release(std::string_view button);
    void tap(std::string_view button);
    // A touch on an interface button: empty, or why it cannot be touched
    // (not there, hidden, not interactable).
    std::string click(std::string_view path);
    // Lets go of everything: the stick centred, the buttons it holds released.
    void let_go();

    // One frame, and then whatever watches the bot's frames.
    void frame();
    void after_each_frame(std::function<void()> watch) { after_frame_ = std::move(watch); }

private:
    uw::Engine& engine_;
    std::function<void()> after_frame_;
    std::vector<std::string> held_;
    // The player last seen, and when the bot last looked for one, so that
    // it does not search the scene every frame.
    mutable uw::Ref<uw::Character> player_;
    mutable uint64_t looked_at_frame_ = 0;
    mutable bool looked_ = false;
};

enum class Progress { Going, Done, Failed };

class Skill {
public:
    virtual ~Skill() = default;
    // Sets this frame's inputs; Done or Failed once it has ended.
    virtual Progress step(Bot& bot) = 0;
    // What it does, in a few words ("walk to (-45, 35)").
    virtual std::string what() const = 0;
    // Why it failed.
    const std::string& why() const { return why_; }
    // Gives it up: it ran out of time. Why says how far it had got.
    void time_out(double seconds);
    // How far it has got, in a few words ("12.5 m short at (-60, 20)");
    // empty when there is nothing to say.
    virtual std::string so_far() const { return {}; }

protected:
    Progress fail(std::string why) {
        why_ = std::move(why);
        return Progress::Failed;
    }

private:
    std::string why_;
};

// Runs `skill` a frame at a time until it ends, `seconds` of game time have
// passed (it fails: out of time), or `stop` holds (Done: whatever the skill
// was for no longer matters). The bot lets go of everything after it.
Progress run(Bot& bot, Skill& skill, double seconds, const std::function<bool()>& stop = {});

// Walks to within `radius` metres of a point on the ground along a path
// the navigation mesh finds round whatever stands in the way (a straight
// line without a mesh), planning again when a path ends short or the walk
// stalls. What the mesh does not know (a parked car) it goes round: a
// walk that stalls steps aside first, to one side and then the other.
class WalkTo : public Skill {
public:
    explicit WalkTo(uw::Vec3 point, float radius = 1) : point_(point), radius_(radius) {}
    // Up to what is solid of something (a building, a car: the box round
    // its solid colliders), to within `radius` of its nearest side: the
    // walk heads for the nearest place beside it that is on foot's reach.
    WalkTo(const uw::geom::Aabb& solid, float radius);
    // What is at the point, for what() ("walk to Levels/Level1/Marker").
    WalkTo& called(std::string goal) {
        goal_ = std::move(goal);
        return *this;
    }
    Progress step(Bot& bot) override;
    std::string what() const override;
    std::string so_far() const override;

private:
    bool plan(const uw::Character& player);
    // Where to head for beside the solid box, seen from `from`; false when
    // no place round it is within reach of the navigation mesh.
    bool place_beside(uw::Vec3 from, uw::Vec3& out) const;
    float left_to_go(uw::Vec3 at) const;

    uw::Vec3 point_;
    float radius_;
    std::optional<uw::geom::Aabb> solid_;
    std::string goal_;
    bool seen_ = false;  // the player, at `at_`
    uw::Vec3 at_{};
    std::vector<uw::Vec3> corners_;
    size_t next_ = 0;
    bool planned_ = false;
    bool partial_ = false;
    int plans_ = 0;
    double check_at_ = 0;
    uw::Vec3 checked_from_{};
    double aside_until_ = -1;  // game time until which it steps aside
    float aside_ = 1;          // which way: +1 right, -1 left
};

// Turns to face a point (or what is solid of an object), with a light
// push of the stick so that the character hardly moves.
class Face : public Skill {
public:
    explicit Face(uw::Vec3 point) : point_(point) {}
    explicit Face(uw::GameObject& target) : target_(&target), at_object_(true) {}
    Progress step(Bot& bot) override;
    std::string what() const override;

private:
    uw::Vec3 point_{};
    uw::Ref<uw::GameObject> target_;
    bool at_object_ = false;
};

// Shoots `target` down with the best gun the player carries (the most
// damage a second among those that reach the target and have bullets
// left, taken up with the weapon change): turns to face it, holds the fire
// button while the crosshair's ray meets it, and touches the HUD's reload
// button when the clip runs dry. Where the ray does not meet it (too far,
// or the camera behind the player looks into the cover the player stands
// by), it walks to the nearest place the shot gets through from: up to
// it, back from it or round it. Done once the target's health is gone, it
// is inactive or gone, or (a target without health) a shot has hit it.
// Fails when a wall stands between them, no place round it gives a shot,
// or the bullets are all spent.
class Shoot : public Skill {
public:
    explicit Shoot(uw::GameObject& target) : target_(&target) {}
    Progress step(Bot& bot) override;
    std::string what() const override;
    int shots_hit() const { return hits_; }

private:
    // Walks on to the place chosen to shoot from, if any: Going while it
    // does, Done once there or the shot gets through on the way (or the
    // target has moved on: time to choose again).
    Progress to_spot(Bot& bot, const uw::Character& player, uw::Vec3 aim, float reach);
    Progress choose_spot(Bot& bot, const uw::Character& player, uw::Vec3 aim, float reach);

    uw::Ref<uw::GameObject> target_;
    std::string name_;
    int hits_ = 0;
    int fired_seen_ = -1;  // the weapon's bullets last frame, to count shots
    bool firing_ = false;
    int changing_ = 0;  // frames a weapon change still takes
    std::unique_ptr<WalkTo> to_spot_;
    uw::Vec3 spot_for_{};  // where the target stood when the place was chosen
};

// Taps a virtual button once.
class TapButton : public Skill {
public:
    explicit TapButton(std::string button) : button_(std::move(button)) {}
    Progress step(Bot& bot) override;
    std::string what() const override { return "tap " + button_; }

private:
    std::string button_;
    bool tapped_ = false;
};

// Drives a car the player sits in (or rides a motorbike) to within
// `radius` metres of a point, by its pedals and steering (the stick):
// along the road lanes in their own direction where the scene has some,
// slowing for the turns and for whatever stands ahead, backing off when it
// is stuck; then brakes to a stop.
class DriveTo : public Skill {
public:
    DriveTo(uw::CarController& car, uw::Vec3 point, float radius = 4);
    DriveTo(uw::MotorbikeController& bike, uw::Vec3 point, float radius = 4);
    // What the driver works the vehicle with: the stick, as a thumb on a
    // phone holds it, or keys, as a terminal gives them: the steering a
    // press at a time (half a second of full steer, the vehicle's steering
    // buttons), the pedals a key held (half a second at least).
    enum class Hands { Stick, Keys };
    DriveTo& by(Hands hands) {
        hands_ = hands;
        return *this;
    }
    // What is at the point, for what() ("drive Car to Zones/Drop").
    DriveTo& called(std::string goal) {
        goal_ = std::move(goal);
        return *this;
    }
    Progress step(Bot& bot) override;
    std::string what() const override;
    std::string so_far() const override;

    // The route it plans, from the vehicle to the point (for tests).
    const std::vector<uw::Vec3>& route() const { return route_; }

private:
    // What the driver reads off the vehicle: whether someone is at its
    // wheel, and whether its engine runs or is starting (a motorbike has
    // no engine to start: its rider is its controller).
    struct Wheels {
        const uw::DriveController* vehicle = nullptr;
        bool at_the_wheel = false, engine_running = false, engine_starting = false;
    };
    Wheels wheels() const;
    // This frame's steering and pedal, -1..1 each, by the driver's hands.
    // Stopping at the end, the brake comes even at a roll.
    void work(Bot& bot, float steer, float pedal, bool stopping = false);
    void work_keys(Bot& bot, float steer, float pedal, bool stopping);
    void plan(const uw::Component& vehicle);
    float ahead_clear(const uw::Component& vehicle, float reach) const;

    uw::Ref<uw::DriveController> vehicle_;
    bool riding_ = false;  // a motorbike, not a car
    Hands hands_ = Hands::Stick;
    std::string steer_key_, pedal_key_;  // the keys down, if any
    double steer_until_ = -1, pedal_until_ = -1;
    uw::Vec3 point_;
    float radius_;
    std::string goal_;
    uw::Vec3 at_{};
    std::vector<uw::Vec3> route_;
    std::vector<float> along_;  // metres of route to each point
    bool planned_ = false;
    float progress_ = 0;       // metres along the route the car has come
    double stuck_since_ = -1;  // game time it stopped moving while it should
    double backing_until_ = -1;
    float backing_steer_ = 0;
    double engine_off_since_ = -1;
    static constexpr double kEngineWait = 2;  // seconds, for an engine to start
};

// The car the player is at the wheel of, or the motorbike it rides; none
// while it is on foot.
uw::GameObject* ridden_vehicle(const uw::Scene& scene);
// Whether the player is at the wheel of the car, or rides the motorbike,
// on `vehicle`.
bool at_wheel(const uw::GameObject& vehicle);

// The gunmen still standing under `root`: whatever has a health, is alive
// and is not the player, nearest to the player first.
std::vector<uw::GameObject*> standing_gunmen(Bot& bot, const uw::GameObject& root);

// Shoots down every gunman still standing under `root`, nearest first. One
// that cannot be shot from where the player stands (out of sight, behind
// a wall) is walked up to, and shot at again from there.
class Clear : public Skill {
public:
    explicit Clear(uw::GameObject& root);
    Progress step(Bot& bot) override;
    std::string what() const override { return "clear " + name_; }
    std::string so_far() const override;
    int shots_hit() const { return hits_; }

private:
    uw::Ref<uw::GameObject> root_;
    std::string name_;
    uw::Ref<uw::GameObject> target_;
    std::unique_ptr<Shoot> shoot_;
    std::unique_ptr<WalkTo> closer_;
    bool walked_ = false;  // up to the target already
    int hits_ = 0;
    size_t left_ = 0;
};

// Walks up to a car or a motorbike until its enter button shows on the
// HUD, and taps the button ("Enter" for a car, "BEnter" for a motorbike).
// Done once the player is at the wheel. Standing by it with no button on
// show (just out of it: the zone never saw the player come), it steps out
// of the vehicle's zone and back, as a player would. A car of the road
// traffic is followed as it drives and taken over the same way: done once
// the player is at the wheel of the car that takes its place.
class GetIn : public Skill {
public:
    explicit GetIn(uw::GameObject& vehicle);
    Progress step(Bot& bot) override;
    std::string what() const override { return "get in " + name_; }
    std::string so_far() const override;

private:
    Progress seated(Bot& bot, const char* button);
    Progress walk_up(Bot& bot, uw::GameObject& vehicle, const char* button);
    Progress follow(Bot& bot, uw::GameObject& car);

    uw::Ref<uw::GameObject> vehicle_;
    std::string name_;
    bool traffic_ = false;  // a car of the road traffic
    std::unique_ptr<WalkTo> walk_;
    bool stepping_out_ = false;  // walk_ leads out of the zone
    bool stepped_out_ = false;   // and has, once
    double walked_at_ = -1;      // engine time walk_ was planned (following a traffic car)
    double arrived_at_ = -1;     // engine time the walk ended
    double tapped_at_ = -1;      // engine time the button was tapped
};

// Brings the car or motorbike the player is at the wheel of to a stop and
// taps its exit button ("Exit", "BExit"), again while the vehicle holds it
// back in the first moments of a ride. Done once the player is on foot.
class GetOut : public Skill {
public:
    Progress step(Bot& bot) override;
    std::string what() const override { return "get out" + (name_.empty() ? "" : " of " + name_); }

private:
    uw::Ref<uw::GameObject> vehicle_;
    std::string name_;
    double tapped_at_ = -1;  // engine time of the last tap
};

// Reads the story dialog on show: touches its Next as each line starts to
// show, until its story has passed and the panel has closed. Waits for a
// dialog to show when none does yet.
class ReadStory : public Skill {
public:
    Progress step(Bot& bot) override;
    std::string what() const override { return "read the story" + (name_.empty() ? "" : " of " + name_); }
    std::string so_far() const override;

private:
    uw::Ref<myDialogSystem> panel_;
    std::string name_;
    bool ended_ = false;      // its story has passed
    double touched_at_ = -1;  // engine time of the last touch on Next
    std::string refused_;     // why the last touch was refused
};

// The road lanes of the scene as a network a driver can plan on: every
// lane's stretches in driving order, joined where lanes cross or meet.
class RoadMap {
public:
    explicit RoadMap(const uw::Scene& scene);
    bool empty() const { return segments_.empty(); }
    // A route along the lanes from `from` (heading along `heading`) to
    // `to`: the points to drive through, `from` and `to` included; a
    // straight line when there are no lanes.
    std::vector<uw::Vec3> route(uw::Vec3 from, uw::Vec3 heading, uw::Vec3 to) const;

private:
    struct Segment {
        uw::Vec3 a, b;
        std::vector<std::pair<float, int>> stops;  // (0..1 along it, node), in order
    };
    int node_at(uw::Vec3 p);
    std::vector<Segment> segments_;
    std::vector<uw::Vec3> nodes_;
    std::unordered_map<int64_t, std::vector<int>> cells_;  // nodes by the metre square they stand in
};

}  // namespace autoplay
