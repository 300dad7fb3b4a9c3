#pragma once
// Builds a map file: tiles of the three layers, where sprites may walk, which tiles a
// spell burns, the links to the neighbouring maps and the title. The vertical grid is
// derived from the walkable cells, so the two always agree.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/World.h"

namespace tools {

class MapBuilder {
public:
    // Layer 1 all `ground`, layers 2 and 3 empty, every cell walkable, no links.
    explicit MapBuilder(int16_t ground);

    void SetGround(int c, int r, int16_t code); // layer 1, under the sprites
    void SetOver(int c, int r, int16_t code);   // layer 2, over the sprites
    void SetTop(int c, int r, int16_t code);    // layer 3, hidden while the player is under it
    void SetWalkable(int c, int r, bool walkable);
    // The spell turns this cell's layer-2 tile into the spell tile.
    void MarkForSpell(int c, int r);

    void SetTitle(const std::string& title);
    void SetLinks(const std::string& north, const std::string& south, const std::string& east, const std::string& west);
    // Lets the player step out past column 19 in this row, where the east link is
    // crossed. The step out of the field tests the walk grid one column to the right
    // of column 19, which is the vertical grid's byte of cell (0, row).
    void OpenEastExit(int row);
    // Lets the player step out past row 19 in this column, where the south link is
    // crossed. Crossing south takes two steps below the field (the crossing test wants
    // the player more than ten pixels beyond it), and those steps read the grids of the
    // next column: the walk bytes of cells (column + 1, 0) and (column + 1, 1) and the
    // vertical byte of (column + 1, 0) are set as well. Keep those two top cells out of
    // reach (under the border trees): from them the player could leave northwards.
    void OpenSouthExit(int column);
    // Lets the player step out above row 0 in this column, where the north link is
    // crossed. The step above the field reads the walk and vertical bytes of cell
    // (column - 1, 19); both are set. Keep that bottom cell out of reach.
    void OpenNorthExit(int column);

    // The 6080 bytes of the map file.
    TMapBlock Build() const;

private:
    TMapBlock block_;
    std::array<bool, kFieldCells * kFieldCells> walkable_{};
    std::array<bool, kFieldCells * kFieldCells> spell_{};
    std::vector<int> eastExits_;
    std::vector<int> southExits_;
    std::vector<int> northExits_;
};

} // namespace tools
