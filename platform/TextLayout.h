#pragma once
// Laying out the text of a modal box: the platform's boxes wrap their text at word
// boundaries to about two thirds of the screen's width, break a word longer than a
// line, keep the text's own line breaks, and grow in height to fit; past the screen's
// height the text scrolls.

#include <functional>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace platform {

// The width in pixels of a text (8-bit, the game's code page) as one line.
using TextWidthFn = std::function<int(const std::string& text8)>;
// The width of a text written by Surface::TextOut in a face (0 when the font is missing).
int TextWidth(const std::string& text8, FontFace face);

// The lines of `text` no wider than `maxWidth`: "\r\n", "\n" and "\r" each end a line;
// lines break at blanks (the blank at a break is dropped); a word wider than a line is
// cut between characters, at least one character a line.
std::vector<std::string> WrapText(const std::string& text, int maxWidth, const TextWidthFn& width);

// A modal box in a client area of areaWidth x areaHeight.
struct BoxLayout {
    int Width = 0, Height = 0; // the whole box
    static constexpr int kTitleHeight = 18;
    static constexpr int kMargin = 10;
    static constexpr int kLineHeight = 12;
    static constexpr int kButtonWidth = 60, kButtonHeight = 20;
    int TextTop = 0;              // the first text line, from the box's top
    int ButtonX = 0, ButtonY = 0; // the OK button's corner, in the box
    std::vector<std::string> Lines;
    int VisibleLines = 0; // lines shown at once; fewer than Lines when it scrolls
    bool Scrolls() const { return VisibleLines < static_cast<int>(Lines.size()); }
    int MaxScroll() const { return static_cast<int>(Lines.size()) - VisibleLines; }
};
BoxLayout LayoutBox(const std::string& title, const std::string& text, int areaWidth, int areaHeight,
                    const TextWidthFn& width);

} // namespace platform
