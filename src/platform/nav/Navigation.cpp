#include "platform/nav/Navigation.h"

#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>
#include <Recast.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "platform/core/Engine.h"
#include "platform/nav/Crowd.h"
#include "platform/nav/NavCache.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace uw {

namespace {

// Limits of one search. When a path is cut off by one of them, find_path() answers Partial, and
// NavAgent plans again from where that path ends.
constexpr int kMaxPathPolys = 1024;
constexpr int kMaxCorners = 256;
constexpr int kMaxSearchNodes = 4096;
constexpr unsigned short kWalkableFlag = 1;

// What a bake is made from: triangles, and for each whether it is ground
// an agent may stand on.
struct Geometry {
    // Three floats per vertex, three indices per triangle and one area per triangle: bake() counts
    // on areas holding a third as many entries as tris.
    std::vector<float> verts;
    std::vector<int> tris;
    std::vector<unsigned char> areas;

    void add_box(Vec3 centre, Quat rotation, Vec3 half, bool ground, float max_slope) {
        const int base = static_cast<int>(verts.size() / 3);
        // The bits of i pick the sign on x, y and z: corner 5 is (+x, -y, +z). The faces below
        // find their corners by the same bits.
        for (int i = 0; i < 8; ++i) {
            const Vec3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                             (i & 4) ? half.z : -half.z};
            const Vec3 p = centre + rotation * local;
            verts.insert(verts.end(), {p.x, p.y, p.z});
        }
        const float flat_enough = std::cos(max_slope * kDegToRad);
        // Each face: the axis bit it sits on and which side of it.
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                const int bit = 1 << axis, other1 = 1 << ((axis + 1) % 3), other2 = 1 << ((axis + 2) % 3);
                const int on = side ? bit : 0;
                const int a = base + on, b = base + (on | other1), c = base + (on | other1 | other2),
                          d = base + (on | other2);
                Vec3 normal{};
                (axis == 0 ? normal.x : axis == 1 ? normal.y : normal.z) = side ? 1.0f : -1.0f;
                // The normal is turned with the box, so whichever face points up counts. With a
                // limit of 45 degrees the threshold is 0.7071: a top tilted by 30 degrees has y =
                // 0.866 and passes.
                const bool walkable = ground && (rotation * normal).y > flat_enough;
                const unsigned char area = walkable ? RC_WALKABLE_AREA : RC_NULL_AREA;
                // The winding is the same for both sides of an axis, so it does not tell outside
                // from inside. Walkability must keep coming from the normal above, not from the
                // triangles. Unwalkable faces are added too, since they have to block.
                tris.insert(tris.end(), {a, b, c, a, c, d});
                areas.insert(areas.end(), {area, area});
            }
    }

    void add(const Collider& c, bool ground, float max_slope) {
        const geom::Shape s = c.world_shape();
        if (s.kind == geom::ShapeKind::Box) {
            add_box(s.a, s.rotation, s.half, ground, max_slope);
            return;
        }
        // Round shapes go in as their axis-aligned bounds: a sphere of radius 1 becomes a cube
        // with sides of 2, flat on top.
        const geom::Aabb box = geom::bounds(s);
        add_box((box.min + box.max) * 0.5f, Quat{}, (box.max - box.min) * 0.5f, ground, max_slope);
    }
};

bool authored_active(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (!p->active_self()) return false;
    return true;
}

bool on_a_body(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->get_component<Rigidbody>()) return true;
    return false;
}

// The marked static colliders of the scene, in scene order. Objects count
// as the scene author made them (active by their own flags), so a bake
// asked for while the scene is still activating sees all of it.
Geometry gather(const Scene& scene, float max_slope) {
    Geometry g;
    scene.for_each_object([&](GameObject* o) {
        const NavMeshSource* source = o->get_component_in_parent<NavMeshSource>();
        // A disabled marker leaves its object out; the search does not go on to a marker further
        // up.
        if (!source || !source->enabled() || !authored_active(*o) || on_a_body(*o)) return;
        const bool ground = source->kind == NavMeshSource::Kind::Ground;
        for (Collider* c : o->get_components<Collider>()) {
            // A character controller is itself a collider, so without the cast a marked character
            // would be baked in as a fixed box.
            if (!c->enabled() || c->is_trigger || dynamic_cast<CharacterController*>(c)) continue;
            g.add(*c, ground, max_slope);
        }
    });
    return g;
}

class Fingerprint {
public:
    // FNV-1a over the raw bytes. T must be trivially copyable and free of padding, whose bytes
    // could differ between equal values.
    template <class T>
    void add(const T& v) {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &v, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
    }
    template <class T>
    void add_all(const std::vector<T>& list) {
        // The length goes in first, so that moving an element from one list to the next changes
        // the hash.
        add(list.size());
        for (const T& v : list) add(v);
    }
    uint64_t value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

// Bumped whenever the bake below makes a different mesh from the same
// geometry and settings, so that no bake kept on disk outlives its baker.
constexpr uint32_t kBakerRevision = 1;

uint64_t fingerprint(const Geometry& g, const NavMeshSettings& s) {
    Fingerprint f;
    f.add(kBakerRevision);
    f.add_all(g.verts);
    f.add_all(g.tris);
    f.add_all(g.areas);
    f.add(s.cell_size);
    f.add(s.cell_height);
    f.add(s.agent_radius);
    f.add(s.agent_height);
    f.add(s.agent_max_climb);
    f.add(s.agent_max_slope);
    f.add(s.max_cells);
    return f.value();
}

// Zero, negative, infinite and NaN values all give the fallback, so the cell sizes can be divided
// by.
float positive_or(float v, float fallback) { return std::isfinite(v) && v > 0 ? v : fallback; }

template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
// Frees a Recast object through its own function on every early return of bake().
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Freer<T, Free>>;

}  // namespace

struct Navigation::Mesh {
    dtNavMesh* nav = nullptr;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    int32_t polygons = 0;
    std::vector<dtPolyRef> path = std::vector<dtPolyRef>(kMaxPathPolys);
    std::vector<float> corners = std::vector<float>(size_t{kMaxCorners} * 3);

    Mesh() = default;
    Mesh(const Mesh&) = delete;
    Mesh& operator=(const Mesh&) = delete;
    ~Mesh() {
        // The query refers to the mesh, so it goes first. Both calls accept null, which lets
        // bake() drop a half-built Mesh.
        dtFreeNavMeshQuery(query);
        dtFreeNavMesh(nav);
    }
};

namespace {

using Tile = std::vector<unsigned char>;

// The mesh Detour makes of a tile's bytes, be they baked just now or read
// back from disk: the same bytes give the same mesh. Null with `error` set
// when Detour will not take them.
std::shared_ptr<Navigation::Mesh> mesh_of(const Tile& tile, std::string& error) {
    auto* data = static_cast<unsigned char*>(dtAlloc(static_cast<int>(tile.size()), DT_ALLOC_PERM));
    if (!data) {
        error = "no room for the mesh";
        return nullptr;
    }
    std::memcpy(data, tile.data(), tile.size());
    auto mesh = std::make_shared<Navigation::Mesh>();
    mesh->nav = dtAllocNavMesh();
    if (!mesh->nav ||
        dtStatusFailed(mesh->nav->init(data, static_cast<int>(tile.size()), DT_TILE_FREE_DATA))) {
        dtFree(data);
        error = "the mesh could not be set up";
        return nullptr;
    }
    mesh->query = dtAllocNavMeshQuery();
    if (!mesh->query || dtStatusFailed(mesh->query->init(mesh->nav, kMaxSearchNodes))) {
        error = "the path search could not be set up";
        return nullptr;
    }
    mesh->filter.setIncludeFlags(kWalkableFlag);
    mesh->filter.setExcludeFlags(0);
    const dtMeshTile* t = static_cast<const dtNavMesh*>(mesh->nav)->getTile(0);
    mesh->polygons = t && t->header ? t->header->polyCount : 0;
    return mesh;
}

// Recast's solo-mesh pipeline: the tile's bytes. Empty with `error` set
// when a stage fails; empty with no error when nothing in the scene is
// walkable.
Tile bake(const Geometry& g, const NavMeshSettings& s, std::string& error) {
    if (g.tris.empty()) return {};
    const int nverts = static_cast<int>(g.verts.size() / 3);
    const int ntris = static_cast<int>(g.tris.size() / 3);
    float bmin[3], bmax[3];
    rcCalcBounds(g.verts.data(), nverts, bmin, bmax);

    rcConfig cfg{};
    const int max_cells = std::clamp(s.max_cells, 16, 4096);
    const float extent = std::max(bmax[0] - bmin[0], bmax[2] - bmin[2]);
    cfg.cs = std::max(positive_or(s.cell_size, 0.25f), extent / static_cast<float>(max_cells));
    cfg.ch = positive_or(s.cell_height, 0.1f);
    cfg.walkableSlopeAngle = std::clamp(s.agent_max_slope, 0.0f, 90.0f);
    cfg.walkableHeight = static_cast<int>(std::ceil(positive_or(s.agent_height, 1.8f) / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(std::max(0.0f, s.agent_max_climb) / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(std::max(0.0f, s.agent_radius) / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;
    rcVcopy(cfg.bmin, bmin);
    rcVcopy(cfg.bmax, bmax);
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);

    rcContext ctx(false);
    Owned<rcHeightfield, rcFreeHeightField> solid(rcAllocHeightfield());
    if (!solid ||
        !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) {
        error = "no room for the voxels";
        return {};
    }
    if (!rcRasterizeTriangles(&ctx, g.verts.data(), nverts, g.tris.data(), g.areas.data(), ntris, *solid,
                              cfg.walkableClimb)) {
        error = "the colliders could not be rasterized";
        return {};
    }
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    Owned<rcCompactHeightfield, rcFreeCompactHeightfield> chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf)) {
        error = "the walkable spans could not be gathered";
        return {};
    }
    solid.reset();
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea)) {
        error = "the walkable regions could not be built";
        return {};
    }
    Owned<rcContourSet, rcFreeContourSet> cset(rcAllocContourSet());
    if (!cset || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *cset)) {
        error = "the region outlines could not be built";
        return {};
    }
    Owned<rcPolyMesh, rcFreePolyMesh> pmesh(rcAllocPolyMesh());
    if (!pmesh || !rcBuildPolyMesh(&ctx, *cset, cfg.maxVertsPerPoly, *pmesh)) {
        error = "the polygons could not be built";
        return {};
    }
    Owned<rcPolyMeshDetail, rcFreePolyMeshDetail> dmesh(rcAllocPolyMeshDetail());
    if (!dmesh ||
        !rcBuildPolyMeshDetail(&ctx, *pmesh, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *dmesh)) {
        error = "the polygon heights could not be built";
        return {};
    }
    if (pmesh->npolys == 0) return {};
    for (int i = 0; i < pmesh->npolys; ++i)
        pmesh->flags[i] = pmesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

    dtNavMeshCreateParams params;
    std::memset(&params, 0, sizeof(params));
    params.verts = pmesh->verts;
    params.vertCount = pmesh->nverts;
    params.polys = pmesh->polys;
    params.polyAreas = pmesh->areas;
    params.polyFlags = pmesh->flags;
    params.polyCount = pmesh->npolys;
    params.nvp = pmesh->nvp;
    params.detailMeshes = dmesh->meshes;
    params.detailVerts = dmesh->verts;
    params.detailVertsCount = dmesh->nverts;
    params.detailTris = dmesh->tris;
    params.detailTriCount = dmesh->ntris;
    params.walkableHeight = s.agent_height;
    params.walkableRadius = s.agent_radius;
    params.walkableClimb = s.agent_max_climb;
    rcVcopy(params.bmin, pmesh->bmin);
    rcVcopy(params.bmax, pmesh->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size)) {
        error = "the mesh is too large for one tile";
        return {};
    }
    Tile tile(data, data + size);
    dtFree(data);
    return tile;
}

}  // namespace

Navigation::Navigation(Engine& engine) : engine_(engine) {}
Navigation::~Navigation() = default;

void Navigation::on_scene_loaded(Scene& scene) {
    // A query made while the scene was still loading may already have prepared it.
    if (scene_ != &scene) prepare(scene);
}

void Navigation::on_scene_unloading(Scene& scene) {
    if (scene_ != &scene) return;
    scene_ = nullptr;
    forget_crowd();
    mesh_.reset();
}

// The agents of the scene that goes take their crowd with them.
void Navigation::forget_crowd() {
    crowd_.reset();
    ++crowd_serial_;
}

Crowd* Navigation::crowd() {
    Mesh* m = mesh();
    if (!m) return nullptr;
    if (!crowd_) crowd_ = std::make_unique<Crowd>(*m->nav, *m->query, m->filter);
    return crowd_.get();
}

void Navigation::prepare(Scene& scene) {
    forget_crowd();
    scene_ = &scene;
    const Geometry g = gather(scene, settings.agent_max_slope);
    const uint64_t fp = fingerprint(g, settings);
    auto it = cache_.find(scene.build_index());
    if (it == cache_.end() || it->second.fingerprint != fp) {
        Cached& slot = cache_[scene.build_index()];
        slot.fingerprint = fp;
        slot.mesh = load_or_bake(fp, scene.build_index(),
                                 [&](std::string& error) { return bake(g, settings, error); });
        it = cache_.find(scene.build_index());
    }
    mesh_ = it->second.mesh;
}

// A bake kept on disk when there is a sound one of this very geometry,
// else a bake now (kept on disk for the next start).
std::shared_ptr<Navigation::Mesh> Navigation::load_or_bake(uint64_t fp, int build_index,
                                                           const Baker& bake_now) {
    std::string error;
    if (!cache_dir_.empty()) {
        std::string why;
        if (auto tile = navcache::load(cache_dir_, fp, why)) {
            if (auto mesh = mesh_of(*tile, error)) {
                ++loads_;
                return mesh;
            }
            why = error;
        }
        if (!why.empty())
            engine_.log().warning("navigation bake " + navcache::file_for(cache_dir_, fp) + " is " + why +
                                  ": baking scene " + std::to_string(build_index) + " again");
    }
    ++bakes_;
    error.clear();
    const Tile tile = bake_now(error);
    std::shared_ptr<Mesh> mesh = tile.empty() ? nullptr : mesh_of(tile, error);
    if (!error.empty()) {
        engine_.log().error("navigation mesh of scene " + std::to_string(build_index) +
                            " was not baked: " + error);
        return nullptr;
    }
    if (mesh && !cache_dir_.empty()) navcache::store(cache_dir_, fp, tile.data(), tile.size());
    return mesh;
}

Navigation::Mesh* Navigation::mesh() {
    Scene* s = engine_.active_scene();
    if (!s) return nullptr;
    if (scene_ != s) prepare(*s);
    return mesh_.get();
}

bool Navigation::has_mesh() { return mesh() != nullptr; }

int32_t Navigation::polygon_count() {
    Mesh* m = mesh();
    return m ? m->polygons : 0;
}

bool Navigation::sample_position(Vec3 point, Vec3& on_mesh) {
    Mesh* m = mesh();
    if (!m) return false;
    const float p[3] = {point.x, point.y, point.z};
    const float ext[3] = {settings.search_extents.x, settings.search_extents.y, settings.search_extents.z};
    dtPolyRef ref = 0;
    float nearest[3];
    // The search succeeds with a zero ref when no polygon lies within the extents, so both have to
    // be checked. on_mesh is then left as it was.
    if (dtStatusFailed(m->query->findNearestPoly(p, ext, &m->filter, &ref, nearest)) || !ref) return false;
    on_mesh = {nearest[0], nearest[1], nearest[2]};
    return true;
}

bool Navigation::in_line(Vec3 from, Vec3 to) {
    Mesh* m = mesh();
    if (!m) return false;
    const float ext[3] = {settings.search_extents.x, settings.search_extents.y, settings.search_extents.z};
    const float f[3] = {from.x, from.y, from.z};
    const float t[3] = {to.x, to.y, to.z};
    dtPolyRef start = 0;
    float sp[3];
    if (dtStatusFailed(m->query->findNearestPoly(f, ext, &m->filter, &start, sp)) || !start) return false;
    float hit = 0;
    float normal[3];
    int visited = 0;
    const dtStatus s =
        m->query->raycast(start, sp, t, &m->filter, &hit, normal, m->path.data(), &visited, kMaxPathPolys);
    // Past the end (FLT_MAX) when nothing stands in the way.
    return dtStatusSucceed(s) && hit >= 1.0f;
}

Navigation::PathStatus Navigation::find_path(Vec3 from, Vec3 to, std::vector<Vec3>& corners) {
    corners.clear();
    Mesh* m = mesh();
    if (!m) return PathStatus::NoMesh;
    const float ext[3] = {settings.search_extents.x, settings.search_extents.y, settings.search_extents.z};
    const float f[3] = {from.x, from.y, from.z};
    const float t[3] = {to.x, to.y, to.z};
    dtPolyRef start = 0, end = 0;
    float sp[3], ep[3];
    if (dtStatusFailed(m->query->findNearestPoly(f, ext, &m->filter, &start, sp)) || !start)
        return PathStatus::OffMesh;
    // A start off the mesh and an end off the mesh get different answers: the agent itself is
    // misplaced, or only its goal is out of reach.
    if (dtStatusFailed(m->query->findNearestPoly(t, ext, &m->filter, &end, ep)) || !end)
        return PathStatus::Unreachable;

    int npolys = 0;
    const dtStatus found =
        m->query->findPath(start, end, sp, ep, &m->filter, m->path.data(), &npolys, kMaxPathPolys);
    if (dtStatusFailed(found) || npolys == 0) return PathStatus::Unreachable;
    // The search returns its best path even when it falls short, so the last polygon tells whether
    // it got there.
    bool partial = m->path[static_cast<size_t>(npolys - 1)] != end;
    // A search that stopped short for want of room may still get there;
    // one that explored everything and stopped short never will.
    if (partial && !dtStatusDetail(found, DT_OUT_OF_NODES) && !dtStatusDetail(found, DT_BUFFER_TOO_SMALL))
        return PathStatus::Unreachable;
    float goal[3] = {ep[0], ep[1], ep[2]};
    // ep lies outside the last polygon of a cut path, so the corners lead to the nearest point on
    // that polygon instead.
    if (partial) m->query->closestPointOnPoly(m->path[static_cast<size_t>(npolys - 1)], ep, goal, nullptr);

    int ncorners = 0;
    const dtStatus straight = m->query->findStraightPath(sp, goal, m->path.data(), npolys, m->corners.data(),
                                                         nullptr, nullptr, &ncorners, kMaxCorners);
    if (dtStatusFailed(straight) || ncorners == 0) return PathStatus::Unreachable;
    // The polygons may reach the end while the corners do not fit. Reporting Partial makes the
    // agent plan again at the last corner it was given.
    if (dtStatusDetail(straight, DT_BUFFER_TOO_SMALL)) partial = true;
    corners.reserve(static_cast<size_t>(ncorners));
    for (int i = 0; i < ncorners; ++i) {
        const float* c = &m->corners[static_cast<size_t>(i) * 3];
        corners.push_back({c[0], c[1], c[2]});
    }
    return partial ? PathStatus::Partial : PathStatus::Found;
}

}  // namespace uw
