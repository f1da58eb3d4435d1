#pragma once
// The navigation mesh of the running scene and the path queries on it:
// `engine.service<Navigation>()`.
//
// The mesh is baked (Recast) when a scene is loaded, from the colliders
// marked by NavMeshSource on objects authored active: walkable ground and
// obstacles, with room kept for an agent of the settings' size. Paths are
// searched on it with Detour. A bake is kept per build index together
// with a fingerprint of everything it was made from, so loading the same
// scene again reuses it; a scene whose geometry differs is baked anew.
// Given a cache folder, bakes are kept on disk under their fingerprints
// too (NavCache.h), and a later run reads them back instead of baking.
// Round colliders count as their bounding boxes.
//
// The mesh is one tile: on a large area the cells grow so that a side
// never has more than `max_cells`, which bounds the memory of a bake.
// Everything here is single-threaded and deterministic: the same scene
// and the same queries give the same paths.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Service.h"
#include "platform/math/Math.h"

namespace uw {

class Crowd;
class Engine;
class Scene;

struct NavMeshSettings {
    float cell_size = 0.25f;       // metres across a voxel, at the finest
    float cell_height = 0.1f;      // metres
    float agent_radius = 0.4f;     // metres kept clear of walls and edges
    float agent_height = 1.8f;     // metres of headroom needed
    float agent_max_climb = 0.4f;  // metres of step an agent walks up
    float agent_max_slope = 45;    // degrees
    int32_t max_cells = 1024;      // voxels along a side, at most
    // Half sizes of the box, in metres, in which a point is matched to the
    // nearest place on the mesh.
    Vec3 search_extents{2, 4, 2};
};

class Navigation : public Service {
public:
    explicit Navigation(Engine& engine);
    ~Navigation() override;
    Navigation(const Navigation&) = delete;
    Navigation& operator=(const Navigation&) = delete;

    NavMeshSettings settings;

    enum class PathStatus {
        Found,        // to the destination
        Partial,      // toward it as far as one search reaches: walk it and ask again
        Unreachable,  // no walkable way between the two points
        OffMesh,      // the start is nowhere near the mesh
        NoMesh,       // the scene has no navigation mesh
    };

    // Corners from `from` to `to` on the mesh, both ends included (each
    // end matched to the mesh).
    PathStatus find_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners);
    // The nearest place on the mesh within the search extents.
    bool sample_position(Vec3 point, Vec3& on_mesh);
    // Whether a walker on the mesh at `from` can go straight to `to`
    // without meeting the mesh's edge.
    bool in_line(Vec3 from, Vec3 to);

    // The crowd the running scene's agents walk in (made with the mesh,
    // gone with it); none without a mesh. The serial changes whenever the
    // crowd is a new one.
    Crowd* crowd();
    Crowd* crowd_if_any() { return crowd_.get(); }
    uint64_t crowd_serial() const { return crowd_serial_; }

    // Whether the running scene has a mesh with something walkable on it
    // (baking it now if the scene's load has not yet).
    bool has_mesh();
    int32_t polygon_count();
    // How many bakes ran (not counting reuses from memory or disk), and how
    // many were read back from disk.
    int32_t bakes() const { return bakes_; }
    int32_t loads() const { return loads_; }

    // Where bakes are kept between runs (NavCache.h); empty: nowhere, every
    // run bakes its scenes.
    void set_cache_dir(std::string dir) { cache_dir_ = std::move(dir); }
    const std::string& cache_dir() const { return cache_dir_; }

    void on_scene_loaded(Scene& scene) override;
    void on_scene_unloading(Scene& scene) override;

    struct Mesh;

private:
    struct Cached {
        uint64_t fingerprint = 0;
        std::shared_ptr<Mesh> mesh;  // none: the scene has nothing to walk on
    };
    Mesh* mesh();
    void prepare(Scene& scene);
    using Baker = std::function<std::vector<unsigned char>(std::string& error)>;
    std::shared_ptr<Mesh> load_or_bake(uint64_t fp, int build_index, const Baker& bake_now);
    void forget_crowd();

    Engine& engine_;
    std::map<int, Cached> cache_;  // by build index
    const Scene* scene_ = nullptr;
    std::shared_ptr<Mesh> mesh_;
    std::unique_ptr<Crowd> crowd_;
    uint64_t crowd_serial_ = 1;
    int32_t bakes_ = 0;
    int32_t loads_ = 0;
    std::string cache_dir_;
};

}  // namespace uw
