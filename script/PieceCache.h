#pragma once
// Compiled pieces kept by their exact text: an event runs its piece from a file read
// afresh every time, and an unchanged piece finds the form compiled at an earlier run.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct CompiledPiece;

// The compiled form of the piece made of these lines (from its "begin_script" line to its
// "end_script" line), compiled on first sight of its text: `text`, the lines as they
// stand in the file with their line breaks.
std::shared_ptr<CompiledPiece> CompiledPieceFor(std::string_view text, const std::vector<std::string_view>& lines);

// The blocks of one piece name in one file content, in the order they run.
struct PieceBlocks {
    std::vector<std::shared_ptr<CompiledPiece>> pieces;
    std::vector<size_t> offsets; // where each block's first line starts in the content
};
// The blocks kept for this piece name and exact file content, or null.
std::shared_ptr<const PieceBlocks> KeptBlocks(std::string_view pieceName, std::string_view content);
// Keeps the blocks found for this piece name and content, and returns them.
std::shared_ptr<const PieceBlocks> KeepBlocks(std::string_view pieceName, std::string_view content, PieceBlocks found);

// Forgets every kept piece (runs in progress keep theirs).
void ClearPieceCache();
