#include "platform/TextLayout.h"

#include <algorithm>

#include "platform/Text.h"
#include "platform/Codec.h"

namespace platform {

int TextWidth(const std::string& text8, FontFace face) { return codec::TextWidth(face, ToUtf8(text8)); }

namespace {

// One line of the text's own, broken to the width.
void WrapParagraph(const std::string& para, int maxWidth, const TextWidthFn& width, std::vector<std::string>& out) {
    std::string line;
    bool lineHasText = false; // false at a fresh line after a break: its blanks are dropped
    bool first = true;
    size_t start = 0;
    while (start <= para.size()) {
        size_t end = para.find(' ', start);
        if (end == std::string::npos) end = para.size();
        std::string word = para.substr(start, end - start);
        start = end + 1;
        if (first) {
            // The text's own line keeps its leading blanks.
            first = false;
            line = word;
            lineHasText = true;
        } else if (!lineHasText) {
            if (word.empty()) continue;
            line = word;
            lineHasText = true;
        } else {
            std::string candidate = line + ' ' + word;
            if (width(candidate) <= maxWidth) {
                line = std::move(candidate);
                continue;
            }
            // The blanks at a break belong to neither line.
            out.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
            line.clear();
            lineHasText = false;
            if (word.empty()) continue;
            line = word;
            lineHasText = true;
        }
        // A word wider than a line is cut between characters.
        while (line.size() > 1 && width(line) > maxWidth) {
            size_t fit = 1;
            while (fit + 1 < line.size() && width(line.substr(0, fit + 1)) <= maxWidth) ++fit;
            out.push_back(line.substr(0, fit));
            line.erase(0, fit);
        }
        if (end == para.size()) break;
    }
    out.push_back(line);
}

} // namespace

std::vector<std::string> WrapText(const std::string& text, int maxWidth, const TextWidthFn& width) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        size_t end = text.find_first_of("\r\n", start);
        WrapParagraph(text.substr(start, end == std::string::npos ? std::string::npos : end - start), maxWidth, width,
                      lines);
        if (end == std::string::npos) break;
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
    }
    return lines;
}

BoxLayout LayoutBox(const std::string& title, const std::string& text, int areaWidth, int areaHeight,
                    const TextWidthFn& width) {
    BoxLayout b;
    // Text wraps at two thirds of the area's width; the box is as wide as its widest
    // line, its title or its button need, and never wider than the area.
    const int wrapWidth = std::max(areaWidth * 2 / 3, 40);
    b.Lines = WrapText(text, wrapWidth, width);
    int widest = 0;
    for (const std::string& line : b.Lines) widest = std::max(widest, width(line));
    const int wanted = std::max(
        {widest + 2 * BoxLayout::kMargin, width(title) + 12, BoxLayout::kButtonWidth + 2 * BoxLayout::kMargin, 160});
    b.Width = std::max(1, std::min(wanted, areaWidth - 20));
    // In height: the title bar, the lines, the button; at least as tall as four lines
    // and never taller than the area, past which the lines scroll.
    b.TextTop = BoxLayout::kTitleHeight + 8;
    const int below = 8 + BoxLayout::kButtonHeight + 6; // from the last line to the bottom
    const int lines = static_cast<int>(b.Lines.size());
    const int maxHeight = std::max(areaHeight - 10, b.TextTop + BoxLayout::kLineHeight + below);
    b.Height = std::max(b.TextTop + lines * BoxLayout::kLineHeight + below, 110);
    b.VisibleLines = lines;
    if (b.Height > maxHeight) {
        b.Height = maxHeight;
        b.VisibleLines = std::max(1, (maxHeight - b.TextTop - below) / BoxLayout::kLineHeight);
    }
    b.ButtonX = b.Width / 2 - BoxLayout::kButtonWidth / 2;
    b.ButtonY = b.Height - BoxLayout::kButtonHeight - 6;
    return b;
}

} // namespace platform
