// The text of modal boxes: wrapping at blanks, long words cut, the text's own line
// breaks kept, and the box growing to fit, scrolling only past the area's height.
// Widths are made up (6 pixels a character) so the cases do not depend on a font.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/TextLayout.h"
#include "platform/Codec.h"

namespace {

using platform::BoxLayout;
using Lines = std::vector<std::string>;

int SixEach(const std::string& t) { return static_cast<int>(t.size()) * 6; }

TEST(TextLayout, WrapsAtBlanksCutsLongWordsAndKeepsLineBreaks) {
    struct Case {
        std::string text;
        int chars; // line width in characters
        Lines lines;
    };
    const Case cases[] = {
        {"", 10, {""}},
        {"short", 10, {"short"}},
        {"one two three four", 10, {"one two", "three four"}},
        {"exactly10c more", 10, {"exactly10c", "more"}},
        // The blank at a break is dropped; blanks inside a line and leading ones stay.
        {"  lead  two", 20, {"  lead  two"}},
        {"aaaa    bbbbbb", 8, {"aaaa", "bbbbbb"}},
        // Longer than a line: cut between characters.
        {"abcdefghijklmnopqrstuvw xy", 10, {"abcdefghij", "klmnopqrst", "uvw xy"}},
        {"ab abcdefghijkl", 5, {"ab", "abcde", "fghij", "kl"}},
        // Every kind of line break ends a line; empty lines are kept.
        {"a\r\nb\nc\rd", 10, {"a", "b", "c", "d"}},
        {"a\n\nb\n", 10, {"a", "", "b", ""}},
        {"first line\nsecond one here", 10, {"first line", "second one", "here"}},
        // A line narrower than one character still takes one.
        {"abc", 0, {"a", "b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::WrapText(c.text, c.chars * 6, SixEach), c.lines);
    }
}

TEST(TextLayout, BoxGrowsToFitAndScrollsOnlyPastTheAreaHeight) {
    // A short text: the box keeps its least height and is no wider than it needs.
    BoxLayout b = platform::LayoutBox("Title", "Hello", 550, 360, SixEach);
    EXPECT_EQ(b.Lines, Lines{"Hello"});
    EXPECT_EQ(b.Height, 110);
    EXPECT_FALSE(b.Scrolls());
    EXPECT_LE(b.ButtonY + BoxLayout::kButtonHeight, b.Height);

    // A long one wraps at two thirds of 550 (366 pixels: 61 characters) and grows.
    std::string text;
    for (int i = 0; i < 100; ++i) text += "word" + std::to_string(i) + " ";
    b = platform::LayoutBox("Title", text, 550, 360, SixEach);
    ASSERT_GT(b.Lines.size(), 10u);
    for (const std::string& line : b.Lines) EXPECT_LE(SixEach(line), 366) << line;
    EXPECT_EQ(b.Width, 366 + 2 * BoxLayout::kMargin - 6 * (61 - static_cast<int>(b.Lines[0].size())));
    EXPECT_EQ(b.Height, b.TextTop + static_cast<int>(b.Lines.size()) * BoxLayout::kLineHeight + 34);
    EXPECT_FALSE(b.Scrolls());
    EXPECT_LE(b.Height, 350);

    // Past the area's height the lines scroll: the box fills the height and shows as
    // many lines as fit.
    b = platform::LayoutBox("Title", text + text + text + text, 550, 360, SixEach);
    EXPECT_TRUE(b.Scrolls());
    EXPECT_EQ(b.Height, 350);
    EXPECT_EQ(b.VisibleLines, (350 - b.TextTop - 34) / BoxLayout::kLineHeight);
    EXPECT_EQ(b.MaxScroll(), static_cast<int>(b.Lines.size()) - b.VisibleLines);

    // A long title widens the box up to the area's width.
    b = platform::LayoutBox(std::string(200, 'T'), "x", 550, 360, SixEach);
    EXPECT_EQ(b.Width, 530);
}

TEST(TextLayout, TextWidthMeasuresTheWindowFont) {
    if (!std::filesystem::exists(platform::codec::FontPath(platform::FontFace::Window))) GTEST_SKIP() << "font missing";
    const int one = platform::TextWidth("word", platform::FontFace::Window);
    EXPECT_GT(one, 10);
    EXPECT_GT(platform::TextWidth("word word", platform::FontFace::Window), 2 * one);
    EXPECT_EQ(platform::TextWidth("", platform::FontFace::Window), 0);
}

} // namespace
