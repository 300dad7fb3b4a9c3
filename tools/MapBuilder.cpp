// Map files from tiles and walkable cells.

#include "tools/MapBuilder.h"

#include <stdexcept>

namespace tools {

namespace {
void CheckCell(int c, int r) {
    if (c < 0 || c >= kFieldCells || r < 0 || r >= kFieldCells)
        throw std::out_of_range("map cell (" + std::to_string(c) + ", " + std::to_string(r) + ") is outside the field");
}
int Cell(int c, int r) { return c * kFieldCells + r; }
} // namespace

MapBuilder::MapBuilder(int16_t ground) {
    for (int c = 0; c < kFieldCells; ++c)
        for (int r = 0; r < kFieldCells; ++r) {
            block_.SetLayer(1, c, r, ground);
            block_.SetLayer(2, c, r, EmptyTile);
            block_.SetLayer(3, c, r, EmptyTile);
        }
    walkable_.fill(true);
}

void MapBuilder::SetGround(int c, int r, int16_t code) {
    CheckCell(c, r);
    block_.SetLayer(1, c, r, code);
}

void MapBuilder::SetOver(int c, int r, int16_t code) {
    CheckCell(c, r);
    block_.SetLayer(2, c, r, code);
}

void MapBuilder::SetTop(int c, int r, int16_t code) {
    CheckCell(c, r);
    block_.SetLayer(3, c, r, code);
}

void MapBuilder::SetWalkable(int c, int r, bool walkable) {
    CheckCell(c, r);
    walkable_[Cell(c, r)] = walkable;
}

void MapBuilder::MarkForSpell(int c, int r) {
    CheckCell(c, r);
    spell_[Cell(c, r)] = true;
}

void MapBuilder::SetTitle(const std::string& title) { block_.SetText(TMapBlock::MapTitleOffset, title); }

void MapBuilder::SetLinks(const std::string& north, const std::string& south, const std::string& east,
                          const std::string& west) {
    block_.SetText(TMapBlock::NorthMapOffset, north);
    block_.SetText(TMapBlock::SouthMapOffset, south);
    block_.SetText(TMapBlock::EastMapOffset, east);
    block_.SetText(TMapBlock::WestMapOffset, west);
}

void MapBuilder::OpenEastExit(int row) {
    CheckCell(kFieldCells - 1, row);
    eastExits_.push_back(row);
}

void MapBuilder::OpenSouthExit(int column) {
    // The step below row 19 reads the next column's top cells, so the last column has none.
    CheckCell(column + 1, kFieldCells - 1);
    southExits_.push_back(column);
}

void MapBuilder::OpenNorthExit(int column) {
    // The step above row 0 reads the previous column's bottom cell.
    CheckCell(column - 1, 0);
    northExits_.push_back(column);
}

TMapBlock MapBuilder::Build() const {
    TMapBlock b = block_;
    for (int c = 0; c < kFieldCells; ++c)
        for (int r = 0; r < kFieldCells; ++r) {
            const bool here = walkable_[Cell(c, r)];
            // The edge below a cell is open when both cells can be entered; the last
            // row stays closed so that nobody walks out of the bottom of the field.
            const bool below = r + 1 < kFieldCells && walkable_[Cell(c, r + 1)];
            b.Bytes[TMapBlock::WalkGridOffset + Cell(c, r)] = here ? 1 : 0;
            b.Bytes[TMapBlock::VerticalGridOffset + Cell(c, r)] = here && below ? 1 : 0;
            b.Bytes[TMapBlock::SpellGridOffset + Cell(c, r)] = spell_[Cell(c, r)] ? 1 : 0;
        }
    for (int row : eastExits_) b.Bytes[TMapBlock::VerticalGridOffset + Cell(0, row)] = 1;
    const int last = kFieldCells - 1;
    for (int c : southExits_) {
        // Row 20 of this column is cell (c + 1, 0) of the grids, row 21 is (c + 1, 1).
        b.Bytes[TMapBlock::VerticalGridOffset + Cell(c, last)] = 1;
        b.Bytes[TMapBlock::WalkGridOffset + Cell(c + 1, 0)] = 1;
        b.Bytes[TMapBlock::WalkGridOffset + Cell(c + 1, 1)] = 1;
        b.Bytes[TMapBlock::VerticalGridOffset + Cell(c + 1, 0)] = 1;
    }
    for (int c : northExits_) {
        // Row -1 of this column is cell (c - 1, 19) of the grids.
        b.Bytes[TMapBlock::WalkGridOffset + Cell(c - 1, last)] = 1;
        b.Bytes[TMapBlock::VerticalGridOffset + Cell(c - 1, last)] = 1;
    }
    return b;
}

} // namespace tools
