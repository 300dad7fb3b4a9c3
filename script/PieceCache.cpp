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
    // Keyed by the piece name, a line feed (which no searched name holds) and the content.
    std::unordered_map<std::string, std::shared_ptr<const PieceBlocks>, TextHash, std::equal_to<>> files;
    size_t textBytes = 0;
    std::string key; // reused for every file lookup
};

// Past the limits everything kept is dropped together.
void MakeRoom(PieceCache& c, size_t bytes) {
    if (c.pieces.size() + c.files.size() >= kMaxPieces || c.textBytes + bytes > kMaxTextBytes) ClearPieceCache();
}

void FileKey(PieceCache& c, std::string_view pieceName, std::string_view content) {
    c.key.assign(pieceName);
    c.key.push_back('\n');
    c.key.append(content);
}

PieceCache& Cache() {
    static PieceCache cache;
    return cache;
}

} // namespace

std::shared_ptr<CompiledPiece> CompiledPieceFor(std::string_view text, const std::vector<std::string_view>& lines) {
    PieceCache& c = Cache();
    if (auto it = c.pieces.find(text); it != c.pieces.end()) return it->second;

    auto piece = std::make_shared<CompiledPiece>(std::vector<std::string>(lines.begin(), lines.end()));
    MakeRoom(c, text.size());
    if (text.size() <= kMaxTextBytes) {
        c.textBytes += text.size();
        c.pieces.emplace(std::string(text), piece);
    }
    return piece;
}

std::shared_ptr<const PieceBlocks> KeptBlocks(std::string_view pieceName, std::string_view content) {
    PieceCache& c = Cache();
    FileKey(c, pieceName, content);
    auto it = c.files.find(c.key);
    return it == c.files.end() ? nullptr : it->second;
}

std::shared_ptr<const PieceBlocks> KeepBlocks(std::string_view pieceName, std::string_view content, PieceBlocks found) {
    auto blocks = std::make_shared<PieceBlocks>(std::move(found));
    PieceCache& c = Cache();
    FileKey(c, pieceName, content);
    MakeRoom(c, c.key.size());
    if (c.key.size() <= kMaxTextBytes) {
        c.textBytes += c.key.size();
        c.files.insert_or_assign(c.key, blocks);
    }
    return blocks;
}

void ClearPieceCache() {
    PieceCache& c = Cache();
    c.files.clear();
    c.pieces.clear();
    c.textBytes = 0;
}
