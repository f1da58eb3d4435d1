#pragma once
// Lays the interface's items out on the grid the way the screen shows
// them: top to bottom by their height on the canvas, left to right by
// their place across it. Rows never overlap, so a scene whose elements sit
// on top of each other still reads line by line; texts wrap.

#include <string>
#include <vector>

#include "app/terminal/Grid.h"
#include "app/terminal/RichText.h"
#include "app/terminal/UiScreen.h"

namespace terminal {

// Where a button was drawn, for the highlight and for mouse clicks.
struct PlacedButton {
    const ScreenItem* item = nullptr;
    int number = 0;  // the player's number for it, from 1
    int x = 0, y = 0, width = 0;
};

struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

// The text of one item as drawn: "[3] Play", "Auto head-shot 2",
// "[#####.....]"; a text wider than `width` comes back as several lines.
std::vector<StyledText> item_lines(const ScreenItem& item, int number, bool highlighted, int width);

// A bar of `width` cells, full to `fill` (0..1).
StyledText bar(float fill, int width, Style on, Style off);

class Layout {
public:
    // Lays `items` out in `region` of `grid`, each button with its number
    // when it is among `all_buttons`. `highlight` is the number of the
    // highlighted button, 0 for none.
    void draw(Grid& grid, Region region, UiRect2 canvas, const std::vector<const ScreenItem*>& items,
              const std::vector<const ScreenItem*>& all_buttons, int highlight);
    // The height the items need at `width` (for sizing a box).
    static int height_needed(UiRect2 canvas, const std::vector<const ScreenItem*>& items, int width);
    static int width_needed(const std::vector<const ScreenItem*>& items, int max_width);

    const std::vector<PlacedButton>& buttons() const { return placed_; }

private:
    std::vector<PlacedButton> placed_;
};

// A button's number (1..), 0 when it is not in the list.
int number_of(const ScreenItem* item, const std::vector<const ScreenItem*>& all_buttons);

}  // namespace terminal
