/*
 * Implements the piece search, property lookups and operator search that the script language's
 * header declares. SearchPiece starts one search at every line holding the header and scans from
 * that line to the first line holding "end_script", collecting each "begin_script" line on the
 * way. Property words map to a SpriteProperty by their index in the word tables. FindRelOp takes
 * operators in table order, not text order.
 */
#include "script/Language.h"

#include "engine/World.h"
#include "platform/TextUtil.h"

namespace script {

std::string PieceHeader(std::string_view pieceName) { return std::string(pieceName) + "()"; }

std::vector<PieceSearch> SearchPiece(const std::vector<std::string_view>& lines, std::string_view header) {
    std::vector<PieceSearch> searches;
    auto holds = [](std::string_view line, std::string_view word) { return line.find(word) != std::string_view::npos; };
    for (size_t h = 0; h < lines.size(); ++h) {
        if (!holds(lines[h], header)) continue;
        PieceSearch s;
        s.header = h;
        // The scan includes the header line itself, so a header line holding either block word
        // counts; without an end line, ended stays false.
        for (size_t j = h; j < lines.size(); ++j) {
            if (holds(lines[j], kBeginScript)) s.begins.push_back(j);
            if (holds(lines[j], kEndScript)) {
                s.ended = true;
                s.end = j;
                break;
            }
        }
        searches.push_back(std::move(s));
    }
    return searches;
}

std::vector<PieceSearch> SearchPiece(const std::vector<std::string>& lines, std::string_view header) {
    return SearchPiece(std::vector<std::string_view>(lines.begin(), lines.end()), header);
}

bool IsRunStart(std::string_view line) { return platform::SameAsciiIgnoreCase(line, kBeginScript); }

namespace {
template <size_t N> bool FindWord(std::string_view word, const char* const (&words)[N], SpriteProperty& property) {
    for (size_t i = 0; i < N; ++i)
        if (word == words[i]) {
            // The array index becomes the enum value, so each word table must follow the enum's
            // order.
            property = static_cast<SpriteProperty>(i);
            return true;
        }
    return false;
}
} // namespace

bool FindReadProperty(std::string_view word, SpriteProperty& property) {
    return FindWord(word, kSpriteReadWords, property);
}
bool FindWriteProperty(std::string_view word, SpriteProperty& property) {
    return FindWord(word, kSpriteWriteWords, property);
}

int16_t& SpriteField(Sprite& s, SpriteProperty property) {
    switch (property) {
    case SpriteProperty::X: return s.X;
    case SpriteProperty::Y: return s.Y;
    case SpriteProperty::HP: return s.HP;
    case SpriteProperty::SP: return s.SP;
    case SpriteProperty::Picture: break;
    }
    // Picture, and any value outside the enum, yields the picture field.
    return s.Picture;
}

RelOp FindRelOp(std::string_view text, size_t& position) {
    // In "a>=b==c", "==" (first in the table) is returned at position 4, although ">=" stands
    // earlier.
    for (int i = 0; i < kRelOpCount; ++i) {
        const size_t at = text.find(kRelOperatorTexts[i]);
        if (at != std::string_view::npos) {
            position = at;
            return static_cast<RelOp>(i);
        }
    }
    position = 0;
    return RelOp::None;
}

} // namespace script
