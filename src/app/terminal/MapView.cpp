#include "app/terminal/MapView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Scene.h"
#include "platform/core/TypeInfo.h"
#include "platform/math/Geometry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/view/Look.h"

namespace terminal {

MapPainter::MapPainter(Grid& grid, const MapFrame& frame, double game_time, ShapeCache* shapes)
    : grid_(grid), frame_(frame), time_(game_time), shapes_(shapes) {
    if (!(frame_.metres_per_column > 0)) frame_.metres_per_column = 1;
    // A quarter of a metre is fine enough to tell a wall from a kerb, and
    // a player's height jittering on the ground then leaves the cut alone.
    if (std::isfinite(frame_.slice)) frame_.slice = std::round(frame_.slice * 4) / 4;
    // The map scrolls by whole cells: the cell under the centre is the
    // middle one, and walls keep their cells while the player walks within
    // one.
    const double kx = std::floor(frame_.centre.x / frame_.metres_per_column + 0.5);
    const double kz = std::floor(frame_.centre.z / (2.0 * frame_.metres_per_column) + 0.5);
    centre_kx_ = std::isfinite(kx) ? kx : 0;
    centre_kz_ = std::isfinite(kz) ? kz : 0;
}

double MapPainter::world_col(float x) const { return std::floor(x / frame_.metres_per_column + 0.5); }
double MapPainter::world_row(float z) const { return std::floor(z / (2.0 * frame_.metres_per_column) + 0.5); }

bool MapPainter::to_cell(uw::Vec3 world, int& col, int& row) const {
    const double c = frame_.width / 2 + (world_col(world.x) - centre_kx_);
    const double r = frame_.height / 2 - (world_row(world.z) - centre_kz_);
    if (!std::isfinite(c) || !std::isfinite(r)) return false;
    if (c < 0 || r < 0 || c >= frame_.width || r >= frame_.height) return false;
    col = static_cast<int>(c);
    row = static_cast<int>(r);
    return true;
}

uw::Vec3 MapPainter::to_world(int col, int row) const {
    const double m = frame_.metres_per_column;
    return {static_cast<float>((centre_kx_ + (col - frame_.width / 2)) * m), frame_.slice,
            static_cast<float>((centre_kz_ - (row - frame_.height / 2)) * 2 * m)};
}

void MapPainter::mark(uw::Vec3 world, char32_t glyph, Style s) {
    int c = 0, r = 0;
    if (to_cell(world, c, r)) grid_.put(frame_.x + c, frame_.y + r, glyph, s);
}

void MapPainter::mark_or_edge(uw::Vec3 world, char32_t glyph, Style s) {
    int c = 0, r = 0;
    if (to_cell(world, c, r)) {
        grid_.put(frame_.x + c, frame_.y + r, glyph, s);
        return;
    }
    if (frame_.width < 3 || frame_.height < 3) return;
    const double mid_c = frame_.width / 2, mid_r = frame_.height / 2;
    const double dc = world_col(world.x) - centre_kx_, dr = -(world_row(world.z) - centre_kz_);
    if (!std::isfinite(dc) || !std::isfinite(dr) || (dc == 0 && dr == 0)) return;
    // Scaled down the line from the middle until it meets the edge.
    const double room_c = std::min(mid_c, frame_.width - 1 - mid_c),
                 room_r = std::min(mid_r, frame_.height - 1 - mid_r);
    double scale = 1;
    if (std::abs(dc) > room_c) scale = std::min(scale, room_c / std::abs(dc));
    if (std::abs(dr) > room_r) scale = std::min(scale, room_r / std::abs(dr));
    const int x = static_cast<int>(std::lround(mid_c + dc * scale)),
              y = static_cast<int>(std::lround(mid_r + dr * scale));
    if (x >= 0 && y >= 0 && x < frame_.width && y < frame_.height)
        grid_.put(frame_.x + x, frame_.y + y, glyph, s);
}

void MapPainter::mark_clear_of_walls(uw::Vec3 world, char32_t glyph, Style s) {
    int c = 0, r = 0;
    if (!to_cell(world, c, r)) return;
    const auto open = [&](int x, int y) {
        return x >= 0 && y >= 0 && x < frame_.width && y < frame_.height &&
               grid_.at(frame_.x + x, frame_.y + y).ch != kWallGlyph;
    };
    if (!open(c, r)) {
        // Where the point lies within its cell, in cells from its middle.
        const double fx = world.x / frame_.metres_per_column - world_col(world.x);
        const double fz = world.z / (2.0 * frame_.metres_per_column) - world_row(world.z);
        double nearest = 1e9;
        int best_c = c, best_r = r;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if ((dx == 0 && dy == 0) || !open(c + dx, r + dy)) continue;
                // Rows run south, the world's z north; a row is two
                // columns' worth of metres.
                const double ex = dx - fx, ez = -dy - fz;
                const double d = ex * ex + 4 * ez * ez;
                if (d < nearest) {
                    nearest = d;
                    best_c = c + dx;
                    best_r = r + dy;
                }
            }
        c = best_c;
        r = best_r;
    }
    grid_.put(frame_.x + c, frame_.y + r, glyph, s);
}

void MapPainter::mark_ahead(uw::Vec3 world, uw::Vec3 toward, char32_t glyph, Style s) {
    int c = 0, r = 0;
    if (!to_cell(world, c, r)) return;
    const float a = std::atan2(toward.x, toward.z);  // clockwise from north
    if (!std::isfinite(a) || (toward.x == 0 && toward.z == 0)) return;
    const int sector = static_cast<int>(std::lround(a / (uw::kPi / 4))) & 7;
    static constexpr int kDx[] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int kDy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int x = c + kDx[sector], y = r + kDy[sector];
    if (x >= 0 && y >= 0 && x < frame_.width && y < frame_.height)
        grid_.put(frame_.x + x, frame_.y + y, glyph, s);
}

const CachedShape& MapPainter::shape(const uw::Collider& c) {
    if (shapes_)
        if (const CachedShape* met = shapes_->met(c)) return *met;
    scratch_.collider = &c;
    scratch_.object = &c.game_object();
    scratch_.trigger = c.is_trigger;
    scratch_.shape = c.world_shape();
    scratch_.box = uw::geom::bounds(scratch_.shape);
    scratch_.test = ShapeTest(scratch_.shape);
    scratch_.runs_ok = false;
    scratch_.loose_ = -1;
    return scratch_;
}

namespace {

// Bigger than this in cells, a shape is cut to the map's view each time
// rather than kept whole (the ground, a continent).
constexpr double kMaxKeptRows = 512;
constexpr double kMaxKeptColumns = 2048;

}  // namespace

void MapPainter::runs_of(const CachedShape& cached, float y, double kz0, double kz1, double kx0, double kx1,
                         std::vector<CellRun>& out) const {
    const double m = frame_.metres_per_column;
    // A shape that no row's middle crosses (a wall along the map, thinner
    // than a row) is cut through its own middle, in the row that holds it.
    const uw::geom::Aabb& box = cached.box;
    const bool between_rows = std::ceil(box.min.z / (2 * m)) > std::floor(box.max.z / (2 * m));
    const double own_row = world_row((box.min.z + box.max.z) * 0.5f);
    for (double kz = kz0; kz <= kz1; ++kz) {
        if (between_rows && kz != own_row) continue;
        float lo = 0, hi = 0;
        const auto z = between_rows ? (box.min.z + box.max.z) * 0.5f : static_cast<float>(kz * 2 * m);
        const ShapeTest::Span span = cached.test.span(y, z, lo, hi);
        if (span == ShapeTest::Span::Empty) continue;
        if (span == ShapeTest::Span::Between) {
            double from = std::ceil(lo / m), to = std::floor(hi / m);
            // Between two columns' middles: the column it lies in.
            if (from > to) from = to = world_col((lo + hi) * 0.5f);
            from = std::max(kx0, from);
            to = std::min(kx1, to);
            if (from <= to)
                out.push_back(
                    {static_cast<int64_t>(kz), static_cast<int64_t>(from), static_cast<int64_t>(to)});
            continue;
        }
        // Tested cell by cell, gathered into runs.
        double run = std::numeric_limits<double>::quiet_NaN();
        for (double kx = kx0; kx <= kx1 + 1; ++kx) {
            const bool in = kx <= kx1 && cached.test({static_cast<float>(kx * m), y, z});
            if (in && std::isnan(run)) run = kx;
            if (!in && !std::isnan(run)) {
                out.push_back(
                    {static_cast<int64_t>(kz), static_cast<int64_t>(run), static_cast<int64_t>(kx - 1)});
                run = std::numeric_limits<double>::quiet_NaN();
            }
        }
    }
}

void MapPainter::footprint(const CachedShape& cached, char32_t glyph, Style s, bool at_own_height) {
    const uw::geom::Aabb& box = cached.box;
    float y = frame_.slice;
    if (y < box.min.y || y > box.max.y) {
        const bool low_wall = y > box.max.y && box.max.y > frame_.wall_from;
        if (!at_own_height && !low_wall) return;
        y = (box.min.y + box.max.y) * 0.5f;
    }
    const double kx0 = world_col(box.min.x), kx1 = world_col(box.max.x);
    const double kz0 = world_row(box.min.z), kz1 = world_row(box.max.z);
    if (!std::isfinite(kx0) || !std::isfinite(kx1) || !std::isfinite(kz0) || !std::isfinite(kz1)) return;
    const double half_w = frame_.width / 2, half_h = frame_.height / 2;
    // Off the map altogether: nothing to do.
    if (kx1 < centre_kx_ - half_w - 1 || kx0 > centre_kx_ + half_w + 1 || kz1 < centre_kz_ - half_h - 1 ||
        kz0 > centre_kz_ + half_h + 1)
        return;
    const std::vector<CellRun>* runs = nullptr;
    if (kz1 - kz0 < kMaxKeptRows && kx1 - kx0 < kMaxKeptColumns) {
        // Kept with the shape, in the world's cells, until it or the scale
        // changes.
        if (!cached.runs_ok || cached.runs_m != frame_.metres_per_column || cached.runs_y != y) {
            cached.runs.clear();
            runs_of(cached, y, kz0, kz1, kx0, kx1, cached.runs);
            cached.runs_ok = true;
            cached.runs_m = frame_.metres_per_column;
            cached.runs_y = y;
        }
        runs = &cached.runs;
    } else {
        view_runs_.clear();
        runs_of(cached, y, std::max(kz0, centre_kz_ - half_h - 1), std::min(kz1, centre_kz_ + half_h + 1),
                std::max(kx0, centre_kx_ - half_w - 1), std::min(kx1, centre_kx_ + half_w + 1), view_runs_);
        runs = &view_runs_;
    }
    for (const CellRun& run : *runs) {
        const double row = half_h - (static_cast<double>(run.kz) - centre_kz_);
        if (row < 0 || row >= frame_.height) continue;
        const double from = std::max(0.0, half_w + (static_cast<double>(run.kx0) - centre_kx_));
        const double to = std::min(frame_.width - 1.0, half_w + (static_cast<double>(run.kx1) - centre_kx_));
        if (from > to) continue;
        const int x = frame_.x + static_cast<int>(from), r = frame_.y + static_cast<int>(row);
        const int n = static_cast<int>(to - from) + 1;
        if (at_own_height)
            grid_.fill_row_around(x, r, n, glyph, s, kWallGlyph);
        else
            grid_.fill_row(x, r, n, glyph, s);
    }
    // A shape smaller than a cell still shows, at its centre.
    if (runs->empty()) mark((box.min + box.max) * 0.5f, glyph, s);
}

void MapPainter::dim(float amount) {
    if (!(amount > 0)) return;
    if (amount >= 0.99f) {
        grid_.fill(frame_.x, frame_.y, frame_.width, frame_.height, U' ');
        return;
    }
    if (amount >= 0.33f)
        for (int r = 0; r < frame_.height; ++r)
            for (int c = 0; c < frame_.width; ++c) {
                Cell& cell = grid_.at(frame_.x + c, frame_.y + r);
                cell.style = Style{cell.style.fg, cell.style.bg, kDim};
                // Past two thirds only the outline of things is left.
                if (amount >= 0.66f && cell.ch != U' ') cell.ch = U'·';
            }
}

char32_t heading_arrow(uw::Vec3 forward) {
    if (forward.x == 0 && forward.z == 0) return U'@';
    const float a = std::atan2(forward.x, forward.z);
    if (!std::isfinite(a)) return U'@';
    static constexpr char32_t kArrows[] = {U'↑', U'↗', U'→', U'↘', U'↓', U'↙', U'←', U'↖'};
    return kArrows[static_cast<int>(std::lround(a / (uw::kPi / 4))) & 7];
}

void MapKinds::add(const uw::TypeInfo& type, MapKind kind) {
    kinds_.push_back(std::move(kind));
    by_type_[&type].push_back(static_cast<int>(kinds_.size()) - 1);
    resolved_.clear();
    recent_.fill({});
}

void MapKinds::add_tag(std::string tag, MapKind kind) {
    kinds_.push_back(std::move(kind));
    const int index = static_cast<int>(kinds_.size()) - 1;
    for (auto& [t, k] : by_tag_)
        if (t == tag) {
            k = index;
            return;
        }
    by_tag_.emplace_back(std::move(tag), index);
}

void MapKinds::add_look(std::string map_kind, MapKind kind) {
    kinds_.push_back(std::move(kind));
    const int index = static_cast<int>(kinds_.size()) - 1;
    for (auto& [k, i] : by_look_)
        if (k == map_kind) {
            i = index;
            return;
        }
    by_look_.emplace_back(std::move(map_kind), index);
}

const MapKind* MapKinds::kind_of(const uw::Look& look) const {
    if (!look.enabled() || look.map.empty()) return nullptr;
    for (const auto& [kind, index] : by_look_)
        if (look.map.kind == kind) return &kinds_[static_cast<size_t>(index)];
    return nullptr;
}

const uw::TypeInfo* MapKinds::look_type() { return &uw::Look::static_type(); }

bool MapKinds::drawn_by_look(const uw::GameObject& o) const {
    const auto any = [this](const uw::GameObject& g) {
        for (const auto& c : g.components())
            if (&c->type() == look_type_ && kind_of(static_cast<const uw::Look&>(*c))) return true;
        return false;
    };
    if (any(o)) return true;
    for (const uw::GameObject* child : o.children())
        if (any(*child)) return true;
    return false;
}

void MapKinds::add_effect(const uw::TypeInfo& type, ObjectDraw draw) {
    effects_.emplace_back(&type, std::move(draw));
}

bool MapKinds::is_collider(const uw::TypeInfo& type) const {
    Recent& slot = recent_[(reinterpret_cast<uintptr_t>(&type) >> 4) % recent_.size()];
    if (slot.type != &type) kinds_for(type);
    return slot.collider;
}

const std::vector<int>& MapKinds::kinds_for(const uw::TypeInfo& type) const {
    Recent& slot = recent_[(reinterpret_cast<uintptr_t>(&type) >> 4) % recent_.size()];
    if (slot.type == &type) return *slot.kinds;
    auto it = resolved_.find(&type);
    if (it == resolved_.end()) {
        std::vector<int> found;
        for (const uw::TypeInfo* t = &type; t; t = t->base) {
            auto k = by_type_.find(t);
            if (k == by_type_.end()) continue;
            found.insert(found.end(), k->second.begin(), k->second.end());
        }
        it = resolved_.emplace(&type, std::move(found)).first;
    }
    static const uw::TypeInfo& kCollider = uw::Collider::static_type();
    slot = {&type, &it->second, type.is_a(kCollider)};
    return it->second;
}

void MapKinds::kinds_of(const uw::GameObject& o, std::vector<Match>& out) const {
    Match main;
    const size_t first = out.size();
    out.push_back({});  // the main kind's place
    const auto consider = [&](int index, const uw::Component* c) {
        const MapKind* k = &kinds_[static_cast<size_t>(index)];
        if (k->extra) {
            out.push_back({k, c});
        } else if (!main.kind || k->layer > main.kind->layer) {
            main = {k, c};
        }
    };
    for (const auto& [tag, index] : by_tag_)
        if (o.tag() == tag) consider(index, nullptr);
    // Disabled components count: a parked motorbike's controller is off
    // and it is still a motorbike. Kinds of things that a disabled
    // component takes away (a collider) look for themselves.
    for (const auto& c : o.components()) {
        const uw::TypeInfo& type = c->type();
        if (&type == look_type_) {
            if (const MapKind* k = kind_of(static_cast<const uw::Look&>(*c))) out.push_back({k, c.get()});
            continue;
        }
        for (int index : kinds_for(type)) consider(index, c.get());
    }
    // A thing is drawn as what its look says, not as its shapes.
    if (main.kind && main.kind->shape && drawn_by_look(o)) main = {};
    if (main.kind)
        out[first] = main;
    else
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
}

void MapView::draw_ground_grid(MapPainter& p) {
    const MapFrame& f = p.frame();
    const float step = f.grid_metres;
    // Lines closer than a few cells apart would fill the map.
    if (!(step > 0) || step < 4 * f.metres_per_column) return;
    constexpr Style kGround{Colour::Default, Colour::Default, kDim};
    const uw::Vec3 low = p.to_world(0, f.height - 1), high = p.to_world(f.width - 1, 0);
    const double x0 = std::ceil(low.x / step), x1 = std::floor(high.x / step);
    const double z0 = std::ceil(low.z / step), z1 = std::floor(high.z / step);
    // Counted in whole lines, so far from the origin (where adding a step
    // to a float changes nothing) the loops still end.
    if (!std::isfinite(x0) || !std::isfinite(z1) || x1 - x0 > 1000 || z1 - z0 > 1000) return;
    for (double k = z0; k <= z1; ++k)
        for (double j = x0; j <= x1; ++j)
            p.mark({static_cast<float>(j * step), f.slice, static_cast<float>(k * step)}, U'·', kGround);
}

std::vector<MapView::Pending>& MapView::layer(int layer) {
    if (last_layer_ < layers_.size() && layers_[last_layer_].layer == layer)
        return layers_[last_layer_].pending;
    auto it = std::lower_bound(layers_.begin(), layers_.end(), layer,
                               [](const Layer& l, int value) { return l.layer < value; });
    if (it == layers_.end() || it->layer != layer) it = layers_.insert(it, Layer{layer, {}});
    last_layer_ = static_cast<size_t>(it - layers_.begin());
    return it->pending;
}

void MapView::gather(const uw::GameObject& o) {
    if (!o.active_in_hierarchy()) return;
    for (const auto& c : o.components())
        if (c->enabled() && kinds_.is_collider(c->type()))
            shapes_.shape_of(static_cast<const uw::Collider&>(*c));
    scratch_.clear();
    kinds_.kinds_of(o, scratch_);
    for (const MapKinds::Match& m : scratch_) {
        const MapKind& k = *m.kind;
        if (k.focus) {
            uw::Vec3 at{};
            if (k.layer > focus_layer_ && m.component && m.component->enabled() &&
                k.focus(o, m.component, at)) {
                focus_layer_ = k.layer;
                focus_ = at;
            }
        } else {
            layer(k.layer).push_back({&o, m});
        }
    }
    if (!kinds_.effects().empty())
        for (const auto& c : o.components())
            for (const auto& [type, draw] : kinds_.effects())
                if (c->is_active_and_enabled() && c->type().is_a(*type))
                    effects_.emplace_back(&draw, c.get());
    for (const uw::GameObject* child : o.children()) gather(*child);
}

void MapView::gather(const uw::Scene& scene) {
    for (Layer& l : layers_) l.pending.clear();
    effects_.clear();
    focus_layer_ = -1;
    shapes_.begin();
    for (const uw::GameObject* root : scene.roots()) gather(*root);
}

void MapView::paint(Grid& grid, const MapFrame& frame, double game_time) {
    grid.fill(frame.x, frame.y, frame.width, frame.height, U' ');
    MapPainter painter(grid, frame, game_time, &shapes_);
    draw_ground_grid(painter);
    for (const Layer& l : layers_)
        for (const Pending& p : l.pending)
            if (p.match.kind->draw) p.match.kind->draw(painter, *p.object, p.match.component);
    for (const auto& [draw, component] : effects_) (*draw)(painter, component->game_object(), component);
}

}  // namespace terminal
