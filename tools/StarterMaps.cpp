// The starter maps, drawn as rows of letters: one letter per cell, row 0 at the top.
//
//   .  grass            ,  flowers          =  path             x  grass, not walkable
//   T  tree trunk; its crown goes into layer 3 of the cell above
//   ~  water            L  water lily       ^  water under a grassy bank
//   b  bush (a spell burns it)              C  campfire         *  crystal
//   #  wall             t  wall with a torch
//   r  wall under the roof                  R  floor under the roof
//   D  floor (a doorway)

#include "tools/StarterMaps.h"

#include <stdexcept>

#include "tools/MapBuilder.h"
#include "tools/StarterArt.h"

namespace tools::starter {

namespace {

// Rows of exactly 20 letters, 20 of them.
using Layout = std::vector<std::string>;

// One string per map row, as the map looks.
// clang-format off
const Layout kMeadow = {
    "xxxxxxxxxxxxxxxxxxxx",
    "TTTTTTTTTTTTTTTTTTTT",
    "x...,....b.....,...x",
    "T..........b...T...T",
    "x..C....,.......,..x",
    "T..=....T..*.......T",
    "x..=.,.........b...x",
    "T..=.....,....bb...T",
    "x..=......,........x",
    "T..=================",
    "x..T..,......,.....x",
    "T.........b...T....T",
    "x.......,..........x",
    "T.^^^^^.......,....T",
    "x.~~L~~..,.........x",
    "T.~~~~~......,.....T",
    "x.~~~L~..T.........x",
    "T..~~~.............T",
    "x..................x",
    "TTTTTTTTTTTTTTTTTTTT",
};

const Layout kHamlet = {
    "xxxxxxxxxxxxxxxxxxxx",
    "TTTTTTTTTTTTTTTTTTTT",
    "x..,.....,......^^.x",
    "T.......rrrrrrr.~~.T",
    "x...b...rRRRRRr.~~.x",
    "T...b...rRRRRRr.L~.T",
    "x.......rRRRRRr.~~.x",
    "T..,....#t#D#t#.~~.T",
    "x..........=....~~.x",
    "============....~~.T",
    "x....T......,...~~.x",
    "T..........*....~L.T",
    "x...,...........==.x",   // a ford: the bank east of the river is reachable
    "T.......b.b.....~~.T",
    "x..T......,.....~~.x",
    "T.....,.........~~.T",
    "x..........T....~~.x",
    "T....,..........~~.T",
    "x...............~~.x",
    "TTTTTTTTTTTTTTTT~~TT",
};
// clang-format on

// Puts one letter's tiles into cell (c, r).
void PlaceCell(MapBuilder& m, int c, int r, char letter) {
    auto ground = [&](int16_t code, bool walkable) {
        m.SetGround(c, r, code);
        m.SetWalkable(c, r, walkable);
    };
    switch (letter) {
    case '.': ground(Grass, true); break;
    case ',': ground(Flowers, true); break;
    case '=': ground(Path, true); break;
    case 'x': ground(Grass, false); break;
    case 'T':
        ground(Trunk, false);
        if (r > 0) m.SetTop(c, r - 1, Crown);
        break;
    case '~': ground(AnimCode(Water), false); break;
    case 'L': ground(AnimCode(Lily), false); break;
    case '^':
        ground(AnimCode(Water), false);
        m.SetOver(c, r, Shore);
        break;
    case 'b':
        ground(Grass, false);
        m.SetOver(c, r, Bush);
        m.MarkForSpell(c, r);
        break;
    case 'C': ground(AnimCode(Campfire), false); break;
    case '*': ground(AnimCode(Crystal), false); break;
    case '#': ground(Wall, false); break;
    case 't': ground(AnimCode(Torch), false); break;
    case 'r':
        ground(Wall, false);
        m.SetTop(c, r, Roof);
        break;
    case 'R':
        ground(Floor, true);
        m.SetTop(c, r, Roof);
        break;
    case 'D': ground(Floor, true); break;
    default: throw std::logic_error(std::string("unknown map letter '") + letter + "'");
    }
}

MapBuilder FromLayout(const Layout& rows) {
    if (rows.size() != size_t(kFieldCells)) throw std::logic_error("a map layout needs 20 rows");
    MapBuilder m(Grass);
    for (int r = 0; r < kFieldCells; ++r) {
        if (rows[r].size() != size_t(kFieldCells)) throw std::logic_error("a map layout row needs 20 letters");
        for (int c = 0; c < kFieldCells; ++c) PlaceCell(m, c, r, rows[r][c]);
    }
    return m;
}

} // namespace

std::vector<StarterMap> BuildStarterMaps() {
    // The path leaves the meadow eastwards in row 9 and enters the hamlet there.
    const int crossingRow = 9;

    MapBuilder meadow = FromLayout(kMeadow);
    meadow.SetTitle("Green Meadow");
    meadow.SetLinks("", "", "east.txt", "");
    meadow.OpenEastExit(crossingRow);

    MapBuilder hamlet = FromLayout(kHamlet);
    hamlet.SetTitle("Riverside Hamlet");
    hamlet.SetLinks("", "", "", "map.txt");

    return {{"map.txt", meadow.Build()}, {"east.txt", hamlet.Build()}};
}

const char* MagicTxt() {
    return "[Info]\n"
           "MagicCount=1\n"
           "\n"
           "[Magic]\n"
           "Name1=Fire Bolt\n"
           "Type1=2\n"
           "ManaCost1=20\n";
}

} // namespace tools::starter
