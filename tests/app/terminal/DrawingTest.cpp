// The grid the screens are drawn on, rich text as a player sees it, and the
// lines items are drawn as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/terminal/Grid.h"
#include "app/terminal/Layout.h"
#include "app/terminal/RichText.h"

namespace {

using terminal::Colour;
using terminal::StyledText;

TEST(RichText, TagsTheInterfaceKnowsStyleTheTextAndNeverShow) {
    struct Case {
        const char* text;
        const char* shown;
    };
    const Case cases[] = {
        {"<b>Enjoying Underworld?</b>", "Enjoying Underworld?"},
        {"<color=red>Low</color> health", "Low health"},
        {"<color=#00FF00>ok</color>", "ok"},
        {"<color=#00FF0080>faint</color>", "faint"},
        {"<size=40>BIG</size> and <i>slanted</i>", "BIG and slanted"},
        {"<B>caps</B>", "caps"},
        {"</b>a stray closing tag", "a stray closing tag"},
        {"<b>never closed", "never closed"},
        // Not tags of the interface: they stay as written.
        {"a < b and b > c", "a < b and b > c"},
        {"<blink>x</blink>", "<blink>x</blink>"},
        {"<color=notacolour>x</color>", "<color=notacolour>x"},
        {"<size=big>x", "<size=big>x"},
        {"<b", "<b"},
        {"<>", "<>"},
    };
    for (const Case& c : cases) EXPECT_EQ(terminal::strip_rich_text(c.text), c.shown) << c.text;
    // A text element with rich text off shows its tags.
    EXPECT_EQ(terminal::strip_rich_text("<b>x</b>", false), "<b>x</b>");
}

TEST(RichText, BoldAndColoursLandOnTheirCharactersAndNest) {
    const StyledText t = terminal::parse_rich_text("a<b>b<color=red>c</color>d</b>e");
    ASSERT_EQ(t.plain(), "abcde");
    EXPECT_FALSE(t.styles[0].has(terminal::kBold));
    EXPECT_TRUE(t.styles[1].has(terminal::kBold));
    EXPECT_TRUE(t.styles[2].has(terminal::kBold));
    EXPECT_EQ(t.styles[2].fg, Colour::Red);
    EXPECT_EQ(t.styles[3].fg, Colour::Default);
    EXPECT_TRUE(t.styles[3].has(terminal::kBold));
    EXPECT_FALSE(t.styles[4].has(terminal::kBold));

    const StyledText nested = terminal::parse_rich_text("<color=blue>x<color=yellow>y</color>z</color>");
    EXPECT_EQ(nested.styles[0].fg, Colour::Blue);
    EXPECT_EQ(nested.styles[1].fg, Colour::Yellow);
    EXPECT_EQ(nested.styles[2].fg, Colour::Blue);
}

TEST(Grid, DrawsWhatItIsGivenAndNothingThatWouldMoveARealCursor) {
    terminal::Grid g(12, 3);
    g.text(0, 0, "héllo");
    g.text(9, 0, "cut here");  // past the right edge: cut
    g.text(-3, 1, "left");     // before the left edge: what is on the grid
    g.put(40, 40, U'x');       // outside: ignored
    g.text(0, 2, "a\x1b[2Jb\tc\n");
    // A byte that starts no character reads as one replacement mark.
    terminal::Grid bad(6, 1);
    bad.text(0, 0,
             std::string("a\xff"
                         "b\xe2\x82",
                         5));
    EXPECT_EQ(g.row(0), "héllo    cut");
    EXPECT_EQ(g.row(1), "t");
    EXPECT_EQ(g.row(2), "a [2Jb c");
    EXPECT_EQ(bad.row(0),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD\xEF\xBF\xBD");
    int x = 0, y = 0;
    ASSERT_TRUE(g.find("cut", x, y));
    EXPECT_EQ(x, 9);
    EXPECT_EQ(y, 0);
}

TEST(Wrap, BreaksAtBlanksAndInsideWordsTooLongForALine) {
    const auto lines = [](const std::string& text, int width) {
        std::vector<std::string> out;
        for (const StyledText& l : terminal::wrap(terminal::parse_rich_text(text), width))
            out.push_back(l.plain());
        return out;
    };
    EXPECT_EQ(lines("Walk to the marker and meet your contact.", 16),
              (std::vector<std::string>{"Walk to the", "marker and meet", "your contact."}));
    EXPECT_EQ(lines("Supercalifragilistic", 8), (std::vector<std::string>{"Supercal", "ifragili", "stic"}));
    EXPECT_EQ(lines("one\ntwo", 10), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(lines(" 0 ", 10), (std::vector<std::string>{" 0"}));
    EXPECT_TRUE(lines("anything", 0).empty());
}

TEST(ItemLines, ButtonsAreNumberedLabelsComeFirstAndBarsShowHowFull) {
    terminal::ScreenItem text;
    text.kind = terminal::ItemKind::Text;
    text.text = "2";
    text.label = "Auto head-shot";
    EXPECT_EQ(terminal::item_lines(text, 0, false, 40)[0].plain(), "Auto head-shot 2");

    terminal::ScreenItem button;
    button.kind = terminal::ItemKind::Button;
    button.text = "<b>Play</b>";
    const auto shown = terminal::item_lines(button, 3, true, 40)[0];
    EXPECT_EQ(shown.plain(), "[3] Play");
    EXPECT_TRUE(shown.styles[5].has(terminal::kReverse));
    button.interactable = false;
    const auto off = terminal::item_lines(button, 3, false, 40)[0];
    EXPECT_EQ(off.plain(), "[3] Play (off)");
    EXPECT_TRUE(off.styles[0].has(terminal::kDim));

    terminal::ScreenItem bar;
    bar.kind = terminal::ItemKind::Bar;
    bar.fill = 0.5f;
    bar.value = 50;
    bar.max_value = 100;
    EXPECT_EQ(terminal::item_lines(bar, 0, false, 36)[0].plain(), "[#####.....] 50%");
    // A loading slider runs 0 to 1: full, it is done, not "1".
    bar.fill = 1;
    bar.value = 1;
    bar.max_value = 1;
    EXPECT_EQ(terminal::item_lines(bar, 0, false, 36)[0].plain(), "[##########] 100%");
    bar.label = "Health";
    bar.fill = 0.8f;
    bar.value = 80;
    EXPECT_EQ(terminal::item_lines(bar, 0, false, 36)[0].plain(), "Health [########..] 80");
}

}  // namespace
