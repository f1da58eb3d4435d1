#pragma once
// The top-down map of a mission, drawn from the scene itself: north up
// (world +z), east to the right (world +x), a cell one column wide covering
// `metres_per_column` metres and one row twice that (terminal cells are
// about twice as tall as they are wide), centred on the player.
//
// What each thing is drawn as is a table of kinds, keyed by what its look
// says it stands for on a map (the look's `map` kind: what the content
// says where it makes the thing), by component type or by tag. Every
// active object gets its main kind, the one with the highest layer among
// the kinds it matches by type or tag (the player's tag over its
// collider), and besides it a kind for each enabled look whose map kind
// the table knows, and every extra kind it matches (a map icon, a muzzle
// flash). A kind that draws an object by its shapes (its colliders) gives
// way to a look that says what the object is, on it or on one of its
// parts (a gunman's body, a motorbike's leaning frame): a thing is drawn
// as what it is, not as its walls. Components match enabled or not (a
// parked motorbike's controller is off); a kind whose thing a disabled
// component takes away checks. Kinds are drawn in layer order, so a
// character stands on a zone. Effects over the whole map (a screen fade)
// are kinds of their own, run after everything else for each active
// component of their type.
//
// A new kind of thing is a map kind on its look, where the content makes
// it, and one entry here for what the map draws it as:
//
//   kinds.add_look("beacon", kLayerCharacter, "beacon", [](MapPainter& p, const uw::Look& l) {
//       p.mark(l.transform().position(), U'B', {Colour::Red});
//   });

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/terminal/Grid.h"
#include "app/terminal/ShapeCache.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Math.h"

namespace uw {
class Collider;
class Look;
class Scene;
class TypeInfo;
}  // namespace uw

namespace terminal {

// What a wall is drawn in; a zone's footprint leaves it standing.
inline constexpr char32_t kWallGlyph = U'#';

// Drawing order, bottom first.
inline constexpr int kLayerZone = 10;
inline constexpr int kLayerRoad = 15;
inline constexpr int kLayerWall = 20;
inline constexpr int kLayerPickup = 30;
inline constexpr int kLayerBody = 40;
inline constexpr int kLayerMarker = 45;
inline constexpr int kLayerCharacter = 50;
inline constexpr int kLayerVehicle = 55;
inline constexpr int kLayerShot = 60;
inline constexpr int kLayerPlayer = 70;
inline constexpr int kLayerFlash = 80;
inline constexpr int kLayerAim = 90;

struct MapFrame {
    int x = 0, y = 0, width = 0, height = 0;  // the grid cells the map takes
    uw::Vec3 centre{};                        // the world point at the middle
    float metres_per_column = 1;
    // The height walls are cut at: what stands across it is a wall, what
    // lies below it (the ground, a kerb) is floor...
    float slice = 1;
    // ...unless its top stands above this height: a low wall or a hedge
    // that no walker steps over is a wall too, whole.
    float wall_from = std::numeric_limits<float>::infinity();
    // A faint dot where the world's grid lines of this spacing cross, so
    // open ground still shows the player moving; 0: none.
    float grid_metres = 10;
};

class MapPainter {
public:
    MapPainter(Grid& grid, const MapFrame& frame, double game_time, ShapeCache* shapes = nullptr);

    Grid& grid() { return grid_; }
    const MapFrame& frame() const { return frame_; }
    double time() const { return time_; }

    // The cell a world point falls in; false when it is off the map.
    bool to_cell(uw::Vec3 world, int& col, int& row) const;
    // The world point at a cell's centre, at the slice height.
    uw::Vec3 to_world(int col, int row) const;
    void mark(uw::Vec3 world, char32_t glyph, Style s);
    // A mark at `world`, or when that is off the map, on the map's edge on
    // the way to it from the middle.
    void mark_or_edge(uw::Vec3 world, char32_t glyph, Style s);
    // A mark at `world`, or when a wall is drawn in that cell (someone
    // standing against a building whose edge the cell takes in), in the
    // neighbouring open cell nearest the point.
    void mark_clear_of_walls(uw::Vec3 world, char32_t glyph, Style s);
    // A mark one cell from `world` in the direction of `toward` (flat).
    void mark_ahead(uw::Vec3 world, uw::Vec3 toward, char32_t glyph, Style s);
    // The collider's shape as it stands (kept from screen to screen).
    const CachedShape& shape(const uw::Collider& c);
    // Every cell whose centre lies inside the collider's shape, cut at the
    // slice height (or at its own middle: a shape wholly above or below
    // the slice, when `at_own_height`; a wall below it that stands taller
    // than `wall_from`). A shape thinner than a cell that lies between
    // cells' centres takes the cells nearest its middle, so that a thin
    // wall shows whole. A zone (`at_own_height`) paints round the walls
    // inside it, not over them.
    void footprint(const CachedShape& cached, char32_t glyph, Style s, bool at_own_height = false);
    void footprint(const uw::Collider& c, char32_t glyph, Style s, bool at_own_height = false) {
        footprint(shape(c), glyph, s, at_own_height);
    }
    // Dims what is drawn: 0 leaves the map, 1 blanks it.
    void dim(float amount);

private:
    // The world's cells: column k holds x within half a cell of k metres
    // per column, row k likewise along z (two metres a row per column's
    // one).
    double world_col(float x) const;
    double world_row(float z) const;
    void runs_of(const CachedShape& cached, float y, double kz0, double kz1, double kx0, double kx1,
                 std::vector<CellRun>& out) const;

    Grid& grid_;
    MapFrame frame_;
    double time_;
    ShapeCache* shapes_;
    double centre_kx_ = 0, centre_kz_ = 0;  // the world cell in the middle
    CachedShape scratch_;                   // a shape worked out without the cache
    std::vector<CellRun> view_runs_;
};

// The arrow that points the way a flat direction goes on the map.
char32_t heading_arrow(uw::Vec3 forward);

using ObjectDraw = std::function<void(MapPainter&, const uw::GameObject&, const uw::Component*)>;
// Where the map should look instead of at the player (a cutscene playing);
// false: nowhere in particular.
using ObjectFocus = std::function<bool(const uw::GameObject&, const uw::Component*, uw::Vec3& at)>;

struct MapKind {
    std::string name;
    int layer = 0;
    bool extra = false;  // drawn besides the object's main kind
    ObjectDraw draw;
    // A kind that moves the map rather than drawing.
    ObjectFocus focus{};
    // Draws the object by its shapes: gives way to a look that says what
    // the object is.
    bool shape = false;
};

class MapKinds {
public:
    // Objects that carry a component of `type` or of a type derived from it.
    void add(const uw::TypeInfo& type, MapKind kind);
    void add_tag(std::string tag, MapKind kind);
    // Objects with an enabled look whose map kind is `map_kind`; the look
    // is the component drawn.
    void add_look(std::string map_kind, MapKind kind);
    void add_effect(const uw::TypeInfo& type, ObjectDraw draw);

    template <class T, class F>
    void add(int layer, std::string name, F draw) {
        add(T::static_type(), MapKind{std::move(name), layer, false, wrap<T>(std::move(draw))});
    }
    // A kind that draws objects by their shapes (see the top).
    template <class T, class F>
    void add_shape(int layer, std::string name, F draw) {
        MapKind k{std::move(name), layer, false, wrap<T>(std::move(draw))};
        k.shape = true;
        add(T::static_type(), std::move(k));
    }
    // `draw(painter, look)`; null: the look makes its object a thing the
    // map knows, and the map draws nothing of it.
    template <class F>
    void add_look(std::string map_kind, int layer, std::string name, F draw) {
        add_look(std::move(map_kind), MapKind{std::move(name), layer, true, wrap<uw::Look>(std::move(draw))});
    }
    void add_look(std::string map_kind, int layer, std::string name, std::nullptr_t) {
        add_look(std::move(map_kind), MapKind{std::move(name), layer, true, nullptr});
    }
    template <class T, class F>
    void add_extra(int layer, std::string name, F draw) {
        add(T::static_type(), MapKind{std::move(name), layer, true, wrap<T>(std::move(draw))});
    }
    template <class F>
    void add_tag(std::string tag, int layer, std::string name, F draw) {
        add_tag(std::move(tag), MapKind{std::move(name), layer, false,
                                        [d = std::move(draw)](MapPainter& p, const uw::GameObject& o,
                                                              const uw::Component*) { d(p, o); }});
    }
    template <class T, class F>
    void add_effect(F draw) {
        add_effect(T::static_type(), wrap<T>(std::move(draw)));
    }
    // Where the map looks while an active, enabled component of `T` says
    // so (`focus(component, at)` true); the highest layer wins.
    template <class T, class F>
    void add_focus(int layer, std::string name, F focus) {
        MapKind k{std::move(name), layer, true, nullptr};
        k.focus = [f = std::move(focus)](const uw::GameObject&, const uw::Component* c, uw::Vec3& at) {
            return f(*static_cast<const T*>(c), at);
        };
        add(T::static_type(), std::move(k));
    }

    struct Match {
        const MapKind* kind = nullptr;
        const uw::Component* component = nullptr;  // none for a kind by tag
    };
    // The object's main kind first (if any), then its extras.
    void kinds_of(const uw::GameObject& o, std::vector<Match>& out) const;
    // The kind for what the look says it stands for: none when the look is
    // off, says nothing, or says what the table has no kind for.
    const MapKind* kind_of(const uw::Look& look) const;
    const std::vector<std::pair<const uw::TypeInfo*, ObjectDraw>>& effects() const { return effects_; }
    // Whether components of the type are colliders (their shapes are kept).
    bool is_collider(const uw::TypeInfo& type) const;

private:
    // Whether a look on the object, or on one of its children, has a kind.
    bool drawn_by_look(const uw::GameObject& o) const;
    static const uw::TypeInfo* look_type();
    const uw::TypeInfo* look_type_ = look_type();
    template <class T, class F>
    static ObjectDraw wrap(F draw) {
        return [d = std::move(draw)](MapPainter& p, const uw::GameObject&, const uw::Component* c) {
            d(p, *static_cast<const T*>(c));
        };
    }
    // The kinds a component type matches, its own and its bases', resolved
    // once per type.
    const std::vector<int>& kinds_for(const uw::TypeInfo& type) const;

    std::vector<MapKind> kinds_;
    std::unordered_map<const uw::TypeInfo*, std::vector<int>> by_type_;
    // Few tags have kinds: a short list is quicker than hashing every
    // object's tag.
    std::vector<std::pair<std::string, int>> by_tag_;
    std::vector<std::pair<std::string, int>> by_look_;
    std::vector<std::pair<const uw::TypeInfo*, ObjectDraw>> effects_;
    mutable std::unordered_map<const uw::TypeInfo*, std::vector<int>> resolved_;
    // The last types looked up, straight by their address.
    struct Recent {
        const uw::TypeInfo* type = nullptr;
        const std::vector<int>* kinds = nullptr;
        bool collider = false;
    };
    mutable std::array<Recent, 64> recent_{};
};

// Draws maps with a table of kinds, keeping its working lists from one
// frame to the next.
class MapView {
public:
    explicit MapView(MapKinds kinds) : kinds_(std::move(kinds)) {}
    MapKinds& kinds() { return kinds_; }
    const MapKinds& kinds() const { return kinds_; }
    // Draws the map of `scene` into the frame's cells of `grid`.
    void draw(Grid& grid, const MapFrame& frame, const uw::Scene& scene, double game_time) {
        gather(scene);
        paint(grid, frame, game_time);
    }
    // The same in two steps: what is on the scene, then the map of it (the
    // frame may follow `focus()`). The scene must not change between them.
    void gather(const uw::Scene& scene);
    void paint(Grid& grid, const MapFrame& frame, double game_time);
    // Where the last gathered scene asks the map to look, if anywhere.
    bool focus(uw::Vec3& at) const {
        if (focus_layer_ < 0) return false;
        at = focus_;
        return true;
    }
    // The shapes of every collider on the last map drawn.
    const ShapeCache& shapes() const { return shapes_; }

private:
    struct Pending {
        const uw::GameObject* object;
        MapKinds::Match match;
    };
    // What is to be drawn, by layer, lowest first; in scene order within.
    struct Layer {
        int layer;
        std::vector<Pending> pending;
    };
    void gather(const uw::GameObject& o);
    void draw_ground_grid(MapPainter& p);
    std::vector<Pending>& layer(int layer);

    MapKinds kinds_;
    ShapeCache shapes_;
    std::vector<Layer> layers_;
    size_t last_layer_ = 0;
    std::vector<MapKinds::Match> scratch_;
    std::vector<std::pair<const ObjectDraw*, const uw::Component*>> effects_;
    int focus_layer_ = -1;
    uw::Vec3 focus_{};
};

}  // namespace terminal
