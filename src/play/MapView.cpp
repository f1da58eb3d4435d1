#include "play/MapView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Scene.h"
#include "platform/math/Geometry.h"
#include "platform/physics/Collider.h"
#include "platform/reflect/TypeInfo.h"

namespace play {

bool MapPainter::to_cell(uw::Vec3 world, int& col, int& row) const {
    const float m = frame_.metres_per_column;
    const float dx = (world.x - frame_.centre.x) / m;
    const float dz = (world.z - frame_.centre.z) / (2 * m);
    if (!std::isfinite(dx) || !std::isfinite(dz)) return false;
    const float fc = std::floor(static_cast<float>(frame_.width / 2) + dx + 0.5f);
    const float fr = std::floor(static_cast<float>(frame_.height / 2) - dz + 0.5f);
    if (fc < 0 || fr < 0 || fc >= static_cast<float>(frame_.width) || fr >= static_cast<float>(frame_.height))
        return false;
    col = static_cast<int>(fc);
    row = static_cast<int>(fr);
    return true;
}

uw::Vec3 MapPainter::to_world(int col, int row) const {
    const float m = frame_.metres_per_column;
    return {frame_.centre.x + static_cast<float>(col - frame_.width / 2) * m, frame_.slice,
            frame_.centre.z - static_cast<float>(row - frame_.height / 2) * 2 * m};
}

void MapPainter::mark(uw::Vec3 world, char32_t glyph, Style s) {
    int c = 0, r = 0;
    if (to_cell(world, c, r)) grid_.put(frame_.x + c, frame_.y + r, glyph, s);
}

void MapPainter::mark_ahead(uw::Vec3 world, uw::Vec3 toward, char32_t glyph, Style s) {
    int c = 0, r = 0;
    if (!to_cell(world, c, r)) return;
    const float a = std::atan2(toward.x, toward.z);  // clockwise from north
    // A zero direction is refused on its own, because atan2 gives a finite angle for it and the
    // mark would go to some arbitrary side.
    if (!std::isfinite(a) || (toward.x == 0 && toward.z == 0)) return;
    // Eighths of a turn, 0 being north. West is -90 degrees, so -2, and the mask wraps it to 6,
    // where the tables hold (-1, 0).
    const int sector = static_cast<int>(std::lround(a / (uw::kPi / 4))) & 7;
    static constexpr int kDx[] = {0, 1, 1, 1, 0, -1, -1, -1};
    static constexpr int kDy[] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int x = c + kDx[sector], y = r + kDy[sector];
    if (x >= 0 && y >= 0 && x < frame_.width && y < frame_.height)
        grid_.put(frame_.x + x, frame_.y + y, glyph, s);
}

void MapPainter::footprint(const uw::Collider& collider, char32_t glyph, Style s, bool at_own_height) {
    const uw::geom::Shape shape = collider.world_shape();
    const uw::geom::Aabb box = uw::geom::bounds(shape);
    float y = frame_.slice;
    if (y < box.min.y || y > box.max.y) {
        if (!at_own_height) return;
        y = (box.min.y + box.max.y) * 0.5f;
    }
    // Only the cells under the shape's bounds are tested.
    int c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    const float m = frame_.metres_per_column;
    const float cx = static_cast<float>(frame_.width / 2), cy = static_cast<float>(frame_.height / 2);
    const auto col_of = [&](float x) {
        return static_cast<int>(std::floor(cx + (x - frame_.centre.x) / m + 0.5f));
    };
    const auto row_of = [&](float z) {
        return static_cast<int>(std::floor(cy - (z - frame_.centre.z) / (2 * m) + 0.5f));
    };
    if (!std::isfinite(box.min.x) || !std::isfinite(box.max.x) || !std::isfinite(box.min.z) ||
        !std::isfinite(box.max.z))
        return;
    c0 = std::max(0, col_of(std::max(box.min.x, frame_.centre.x - m * (cx + 2))));
    c1 = std::min(frame_.width - 1, col_of(std::min(box.max.x, frame_.centre.x + m * (cx + 2))));
    r0 = std::max(0, row_of(std::min(box.max.z, frame_.centre.z + 2 * m * (cy + 2))));
    r1 = std::min(frame_.height - 1, row_of(std::max(box.min.z, frame_.centre.z - 2 * m * (cy + 2))));
    // A shape smaller than a cell still shows, at its centre.
    bool any = false;
    for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c) {
            uw::Vec3 p = to_world(c, r);
            p.y = y;
            if (uw::geom::contains(shape, p)) {
                grid_.put(frame_.x + c, frame_.y + r, glyph, s);
                any = true;
            }
        }
    if (!any) {
        uw::Vec3 centre = (box.min + box.max) * 0.5f;
        mark(centre, glyph, s);
    }
}

// Works in steps rather than smoothly: 0.2 changes nothing, 0.5 dims the cells, 0.7 also turns
// glyphs into dots, and 0.99 or more blanks the frame. It reworks cells already drawn, so it
// belongs after the other marks.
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

// Uses the same eighths as mark_ahead, so the arrow and the mark ahead agree: (1, 0, 1) gives
// sector 1, up and right. '@' stands for no usable direction.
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
}

void MapKinds::add_tag(std::string tag, MapKind kind) {
    kinds_.push_back(std::move(kind));
    by_tag_[std::move(tag)] = static_cast<int>(kinds_.size()) - 1;
}

// Not to be called between gather and paint, whose effect list points at the functions stored
// here.
void MapKinds::add_effect(const uw::TypeInfo& type, ObjectDraw draw) {
    effects_.emplace_back(&type, std::move(draw));
}

const std::vector<int>& MapKinds::kinds_for(const uw::TypeInfo& type) const {
    auto it = resolved_.find(&type);
    if (it != resolved_.end()) return it->second;
    std::vector<int> found;
    for (const uw::TypeInfo* t = &type; t; t = t->base) {
        auto k = by_type_.find(t);
        if (k == by_type_.end()) continue;
        found.insert(found.end(), k->second.begin(), k->second.end());
    }
    return resolved_.emplace(&type, std::move(found)).first->second;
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
    if (!by_tag_.empty()) {
        auto t = by_tag_.find(o.tag());
        if (t != by_tag_.end()) consider(t->second, nullptr);
    }
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        for (int index : kinds_for(c->type())) consider(index, c.get());
    }
    if (main.kind)
        out[first] = main;
    else
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(first));
}

std::vector<std::string> MapKinds::names() const {
    std::vector<std::string> out;
    for (const MapKind& k : kinds_) out.push_back(k.name);
    return out;
}

void MapView::draw_ground_grid(MapPainter& p) {
    const MapFrame& f = p.frame();
    const float step = f.grid_metres;
    // Lines closer than a few cells apart would fill the map.
    if (!(step > 0) || step < 4 * f.metres_per_column) return;
    constexpr Style kGround{Colour::Default, Colour::Default, kDim};
    // The bottom left and top right cells, since z grows upward on the map.
    const uw::Vec3 low = p.to_world(0, f.height - 1), high = p.to_world(f.width - 1, 0);
    // Whole lines inside the view: from -23 to 23 with a step of 10 this gives -2 to 2, five
    // lines.
    const double x0 = std::ceil(low.x / step), x1 = std::floor(high.x / step);
    const double z0 = std::ceil(low.z / step), z1 = std::floor(high.z / step);
    // Counted in whole lines, so far from the origin (where adding a step
    // to a float changes nothing) the loops still end.
    if (!std::isfinite(x0) || !std::isfinite(z1) || x1 - x0 > 1000 || z1 - z0 > 1000) return;
    for (double k = z0; k <= z1; ++k)
        for (double j = x0; j <= x1; ++j)
            p.mark({static_cast<float>(j * step), f.slice, static_cast<float>(k * step)}, U'·', kGround);
}

void MapView::gather(const uw::GameObject& o) {
    if (!o.active_in_hierarchy()) return;
    scratch_.clear();
    kinds_.kinds_of(o, scratch_);
    for (const MapKinds::Match& m : scratch_)
        pending_.push_back({m.kind->layer, static_cast<uint32_t>(pending_.size()), &o, m});
    if (!kinds_.effects().empty())
        for (const auto& c : o.components())
            for (const auto& [type, draw] : kinds_.effects())
                if (c->is_active_and_enabled() && c->type().is_a(*type))
                    effects_.emplace_back(&draw, c.get());
    for (const uw::GameObject* child : o.children()) gather(*child);
}

void MapView::draw(Grid& grid, const MapFrame& frame, const uw::Scene& scene, double game_time) {
    grid.fill(frame.x, frame.y, frame.width, frame.height, U' ');
    MapPainter painter(grid, frame, game_time);
    draw_ground_grid(painter);
    pending_.clear();
    effects_.clear();
    for (const uw::GameObject* root : scene.roots()) gather(*root);
    std::stable_sort(pending_.begin(), pending_.end(),
                     [](const Pending& a, const Pending& b) { return a.layer < b.layer; });
    for (const Pending& p : pending_)
        if (p.match.kind->draw) p.match.kind->draw(painter, *p.object, p.match.component);
    for (const auto& [draw, component] : effects_) (*draw)(painter, component->game_object(), component);
}

}  // namespace play
