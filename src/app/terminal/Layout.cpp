#include "app/terminal/Layout.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace terminal {

namespace {

constexpr Style kButtonStyle{Colour::Cyan, Colour::Default, kBold};
constexpr Style kLabelStyle{Colour::Yellow, Colour::Default, kPlain};
constexpr int kGap = 2;

std::string whole(float v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", std::isfinite(v) ? v : 0.0f);
    return buf;
}

int columns_for(float canvas_units, UiRect2 canvas, int width) {
    if (canvas.width() <= 0) return width;
    return static_cast<int>(std::lround(canvas_units / canvas.width() * static_cast<float>(width)));
}

}  // namespace

StyledText bar(float fill, int width, Style on, Style off) {
    StyledText out;
    if (!std::isfinite(fill)) fill = 0;
    fill = std::clamp(fill, 0.0f, 1.0f);
    const int inner = std::max(1, width - 2);
    const int full = static_cast<int>(std::lround(fill * static_cast<float>(inner)));
    out.append(U'[', off);
    for (int k = 0; k < inner; ++k) out.append(k < full ? U'#' : U'.', k < full ? on : off);
    out.append(U']', off);
    return out;
}

int number_of(const ScreenItem* item, const std::vector<const ScreenItem*>& all_buttons) {
    for (const ScreenItem* b : all_buttons)
        if (b == item) return b->number;
    return 0;
}

std::vector<StyledText> item_lines(const ScreenItem& item, int number, bool highlighted, int width) {
    StyledText line;
    switch (item.kind) {
        case ItemKind::Text: {
            if (!item.label.empty()) {
                line.append(item.label, kLabelStyle);
                line.append(U' ', {});
            }
            line.append(parse_rich_text(item.text, {}, item.rich));
            break;
        }
        case ItemKind::Button: {
            Style s = item.interactable ? kButtonStyle : Style{Colour::Default, Colour::Default, kDim};
            if (highlighted) s = s.with(kReverse);
            line.append("[" + std::to_string(number) + "] ", s);
            line.append(parse_rich_text(item.text, s, item.rich));
            if (!item.interactable) line.append(" (off)", s);
            break;
        }
        case ItemKind::Bar: {
            if (!item.label.empty()) {
                line.append(item.label, kLabelStyle);
                line.append(U' ', {});
            }
            const int cells = std::clamp(width / 3, 10, 30);
            line.append(bar(item.fill, cells, {Colour::Green, Colour::Default, kBold}, {}));
            if (item.label.empty())
                line.append(" " + whole(item.fill * 100) + "%", {});
            else
                line.append(" " + whole(item.value), {});
            break;
        }
    }
    return wrap(line, std::max(1, width));
}

namespace {

struct Entry {
    const ScreenItem* item = nullptr;
    std::vector<StyledText> lines;
    int width = 0;   // widest line
    int centre = 0;  // preferred centre column
    int number = 0;
    int col = 0;
};

struct Row {
    float y = 0;  // canvas height of the row's first item
    std::vector<Entry> entries;
    int height = 0;
    int top = 0;
};

std::vector<Row> arrange(UiRect2 canvas, const std::vector<const ScreenItem*>& items,
                         const std::vector<const ScreenItem*>& all_buttons, int highlight, int width,
                         int height) {
    std::vector<Entry> entries;
    entries.reserve(items.size());
    for (const ScreenItem* item : items) {
        Entry e;
        e.item = item;
        e.number = number_of(item, all_buttons);
        const int own = columns_for(item->rect.width(), canvas, width);
        const int wrap_at =
            item->kind == ItemKind::Text ? std::min(width, std::max(own, std::min(width, 50))) : width;
        e.lines = item_lines(*item, e.number, e.number != 0 && e.number == highlight, wrap_at);
        for (const StyledText& l : e.lines) e.width = std::max(e.width, static_cast<int>(l.size()));
        e.centre = columns_for(item->rect.centre().x - canvas.x0, canvas, width);
        entries.push_back(std::move(e));
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const float ya = a.item->rect.centre().y, yb = b.item->rect.centre().y;
        if (ya != yb) return ya > yb;
        return a.item->rect.centre().x < b.item->rect.centre().x;
    });
    // Items less than half a terminal row apart share a row.
    const float per_row = height > 0 ? canvas.height() / static_cast<float>(height) : 30.0f;
    const float same_row = std::max(10.0f, per_row * 0.6f);
    std::vector<Row> rows;
    for (Entry& e : entries) {
        const float y = e.item->rect.centre().y;
        if (rows.empty() || rows.back().y - y > same_row) rows.push_back(Row{y, {}, 0, 0});
        rows.back().entries.push_back(std::move(e));
    }
    // Across a row, left to right; what does not fit goes on a row of its own.
    std::vector<Row> laid;
    for (Row& row : rows) {
        std::stable_sort(row.entries.begin(), row.entries.end(), [](const Entry& a, const Entry& b) {
            return a.item->rect.centre().x < b.item->rect.centre().x;
        });
        Row current{row.y, {}, 0, 0};
        int end = -kGap;
        for (Entry& e : row.entries) {
            const int w = std::min(e.width, width);
            int col = std::clamp(e.centre - w / 2, 0, std::max(0, width - w));
            if (!current.entries.empty() && col < end + kGap) col = end + kGap;
            if (!current.entries.empty() && col + w > width) {
                laid.push_back(std::move(current));
                current = Row{row.y, {}, 0, 0};
                col = std::clamp(e.centre - w / 2, 0, std::max(0, width - w));
            }
            e.col = col;
            end = col + w;
            current.height = std::max(current.height, static_cast<int>(e.lines.size()));
            current.entries.push_back(std::move(e));
        }
        if (!current.entries.empty()) laid.push_back(std::move(current));
    }
    // Down the screen: each row near its height on the canvas, none
    // overlapping, all inside when they fit.
    int prev_end = 0;
    for (Row& r : laid) {
        const float from_top = canvas.height() > 0 ? (canvas.y1 - r.y) / canvas.height() : 0;
        const int wanted =
            static_cast<int>(std::lround(from_top * static_cast<float>(height))) - r.height / 2;
        r.top = std::max(wanted, prev_end);
        prev_end = r.top + r.height;
    }
    int next_top = height;
    for (auto it = laid.rbegin(); it != laid.rend(); ++it) {
        if (it->top + it->height > next_top) it->top = next_top - it->height;
        next_top = it->top;
    }
    if (!laid.empty() && laid.front().top < 0) {
        int top = 0;
        for (Row& r : laid) {
            r.top = top;
            top += r.height;
        }
    }
    return laid;
}

}  // namespace

void Layout::draw(Grid& grid, Region region, UiRect2 canvas, const std::vector<const ScreenItem*>& items,
                  const std::vector<const ScreenItem*>& all_buttons, int highlight) {
    placed_.clear();
    if (region.width <= 0 || region.height <= 0) return;
    const std::vector<Row> rows = arrange(canvas, items, all_buttons, highlight, region.width, region.height);
    for (const Row& r : rows) {
        for (const Entry& e : r.entries) {
            for (size_t k = 0; k < e.lines.size(); ++k) {
                const int y = r.top + static_cast<int>(k);
                if (y < 0 || y >= region.height) continue;
                const int len = static_cast<int>(e.lines[k].size());
                const int x = e.col + std::max(0, (e.width - len) / 2);
                terminal::draw(grid, region.x + x, region.y + y, e.lines[k], region.width - x);
            }
            if (e.item->kind == ItemKind::Button && r.top >= 0 && r.top < region.height)
                placed_.push_back({e.item, e.number, region.x + e.col, region.y + r.top, e.width});
        }
    }
}

int Layout::height_needed(UiRect2 canvas, const std::vector<const ScreenItem*>& items, int width) {
    int total = 0;
    for (const Row& r : arrange(canvas, items, {}, 0, width, 1000)) total += r.height;
    return total;
}

int Layout::width_needed(const std::vector<const ScreenItem*>& items, int max_width) {
    int w = 0;
    for (const ScreenItem* item : items)
        for (const StyledText& l : item_lines(*item, 99, false, max_width))
            w = std::max(w, static_cast<int>(l.size()));
    return w;
}

}  // namespace terminal
