#include "script/PieceCache.h"

#include <functional>
#include <string>
#include <unordered_map>

#include "script/CompiledStatement.h"

namespace {

// A game folder may hold any number of pieces of any size: past these limits the kept
// pieces are dropped together and the cache fills again from the pieces still in use.
constexpr size_t kMaxPieces = 256;
constexpr size_t kMaxTextBytes = 4u << 20;

// Lookups by a view of the text, without making a string of it.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};

struct PieceCache {
    std::unordered_map<std::string, std::shared_ptr<CompiledPiece>, TextHash, std::equal_to<>> pieces;
    size_t textBytes = 0;
};

PieceCache& Cache() {
    static PieceCache cache;
    return cache;
}

} // namespace

std::shared_ptr<CompiledPiece> CompiledPieceFor(std::string_view text, const std::vector<std::string_view>& lines) {
    PieceCache& c = Cache();
    if (auto it = c.pieces.find(text); it != c.pieces.end()) return it->second;

    auto piece = std::make_shared<CompiledPiece>(std::vector<std::string>(lines.begin(), lines.end()));
    if (c.pieces.size() >= kMaxPieces || c.textBytes + text.size() > kMaxTextBytes) ClearPieceCache();
    if (text.size() <= kMaxTextBytes) {
        c.textBytes += text.size();
        c.pieces.emplace(std::string(text), piece);
    }
    return piece;
}

void ClearPieceCache() {
    PieceCache& c = Cache();
    c.pieces.clear();
    c.textBytes = 0;
}
