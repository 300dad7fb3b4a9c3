// The bundled maps, drawn as rows of letters: one letter per cell, row 0 at the top.
//
//   .  grass            ,  flowers          =  path             x  grass, not walkable
//   T  tree trunk; its crown goes into layer 3 of the cell above
//   ~  water            L  water lily       ^  water under a grassy bank
//   b  bush on grass, k  bush on the forest floor (the spell burns both)
//   C  campfire         *  crystal          o  rock             w  well
//   #  wall             t  wall with a torch                    f  fence
//   r  wall under the roof                  R  floor under the roof
//   D  floor (a doorway)                    c  cobbles          P  pillar
//   d  forest floor     h  bridge walked east-west              v  bridge walked north-south

#include "tools/BundledMaps.h"

#include <stdexcept>

#include "tools/BundledArt.h"
#include "tools/MapBuilder.h"
#include "tools/StarterArt.h"

namespace tools::bundled {

namespace {

using Layout = std::vector<std::string>;
using starter::AnimCode;

// One string per map row, as the map looks.
// clang-format off
const Layout kVillage = {
    "xxxxxxxxxxxxxxxxxxxx",
    "TTTTTTTTTTTTTTTTTTTT",
    "x.,......,.....,...x",
    "T.rrrrr....rrrrr...T",
    "x.rRRRr.,..rRRRr.b.x",
    "T.rRRRr....rRRRr...T",
    "x.#tDt#....#tDt#.,.x",
    "T...c...f.f..c.....T",
    "x.,.cccccccccccc...x",
    "x...cccccwcccccc====",
    "T...cccccccccccc...T",
    "x..,.=.ff.ff.,..,..x",
    "T....=.......T.....T",
    "x.^^^=^^..........bx",
    "T.~~~v~~......,..b.T",
    "x.~L~v~~~.....bb...x",
    "T..~~=~~..T........T",
    "x....=.........,...x",
    "x..T.=....,.....T..x",
    "TTTTT=TTTTTTTTTTTTTT",
};

const Layout kMill = {
    "xxxxxxxxxx~~xxxxxxxx",
    "TTTTTTTTTT~~TTTTTTTT",
    "x..,......~~...,...x",
    "T..rrrrr..~~.......T",
    "x..rRRRr..~L..,....x",
    "T..rRRRr..~~....b..T",
    "x..#tDt#..~~.......x",
    "T....=....~~..,....T",
    "x....=....~~.....T.x",
    "==========hh===....x",
    "x..,......~~..=....x",
    "T......,..~~..=..,.T",
    "x..T......~~..=....x",
    "T..o......~~..=..b.T",
    "x...,.....~L..=....x",
    "T.....T...~~..=....T",
    "x.........~~..=..,.x",
    "T..,......~~..=....T",
    "x.....,...~~..=.T..x",
    "TTTTTTTTTT~~TT=TTTTT",
};

const Layout kWoods = {
    "TTTTT=TTTTTTTTTTTTTT",
    "TddkT=ddTddkdTdddTdT",
    "Tdddd=dddddddddkdddT",
    "TdTdd=ddTdddTddddTdT",
    "Tdddd==ddddddddddddT",
    "TdkTdd=dddTddkdddTdT",
    "Tddddd=ddddddddddkdT",
    "TTdddd=ddddCdddTdddT",
    "Tdddkd=ddddddddddTdT",
    "TddTdd=ddTdddkdddddT",
    "Tddddd==============",
    "TdTddddddddkddTddddT",
    "TddddTddddddddddTddT",
    "TdkdddddTdddddkddddT",
    "TddddddddddddTddddTT",
    "TdTddkddTddddddddddT",
    "TddddddddddTddkdTddT",
    "TdddTdddddddddddddTT",
    "TddddddkdddddTdddddT",
    "TTTTTTTTTTTTTTTTTTTT",
};

const Layout kShrine = {
    "xxxxxxxxxx~~xx=xxxxx",
    "TTTTTTTTTT~~TT=TTTTT",
    "x.rrrrrrr.~~..=..,.x",
    "T.rRRRRRr.~~..=....T",
    "x.rRRRRRr.~~..=..o.x",
    "T.#t#D#t#.~L..=....T",
    "x....c....~~..=....x",
    "T....c....~~..=....T",
    "x....c..,.~~..=..,.x",
    "T...cPc*c.~~.c=c...T",
    "=====ccccchhccccP..x",
    "T...cPc*c.~~.c*c...T",
    "x.........~~.......x",
    "T..,...o..~~..,....T",
    "x.........~L.....o.x",
    "T...,.....~~.......T",
    "x..o......~~..,....x",
    "T.........~~.......T",
    "x....,....~~.......x",
    "TTTTTTTTTT~~TTTTTTTT",
};
// clang-format on

void PlaceCell(MapBuilder& m, int c, int r, char letter) {
    auto ground = [&](int16_t code, bool walkable) {
        m.SetGround(c, r, code);
        m.SetWalkable(c, r, walkable);
    };
    switch (letter) {
    case '.': ground(starter::Grass, true); break;
    case ',': ground(starter::Flowers, true); break;
    case '=': ground(starter::Path, true); break;
    case 'x': ground(starter::Grass, false); break;
    case 'T':
        ground(starter::Trunk, false);
        if (r > 0) m.SetTop(c, r - 1, starter::Crown);
        break;
    case '~': ground(AnimCode(starter::Water), false); break;
    case 'L': ground(AnimCode(starter::Lily), false); break;
    case '^':
        ground(AnimCode(starter::Water), false);
        m.SetOver(c, r, starter::Shore);
        break;
    case 'b':
    case 'k':
        ground(letter == 'b' ? int16_t(starter::Grass) : int16_t(ForestFloor), false);
        m.SetOver(c, r, starter::Bush);
        m.MarkForSpell(c, r);
        break;
    case 'C': ground(AnimCode(starter::Campfire), false); break;
    case '*': ground(AnimCode(starter::Crystal), false); break;
    case '#': ground(starter::Wall, false); break;
    case 't': ground(AnimCode(starter::Torch), false); break;
    case 'r':
        ground(starter::Wall, false);
        m.SetTop(c, r, starter::Roof);
        break;
    case 'R':
        ground(starter::Floor, true);
        m.SetTop(c, r, starter::Roof);
        break;
    case 'D': ground(starter::Floor, true); break;
    case 'f': ground(Fence, false); break;
    case 'd': ground(ForestFloor, true); break;
    case 'c': ground(Cobble, true); break;
    case 'o': ground(Rock, false); break;
    case 'P': ground(Pillar, false); break;
    case 'w': ground(Well, false); break;
    case 'h': ground(BridgeAcross, true); break;
    case 'v': ground(BridgeAlong, true); break;
    default: throw std::logic_error(std::string("unknown map letter '") + letter + "'");
    }
}

MapBuilder FromLayout(const Layout& rows) {
    if (rows.size() != size_t(kFieldCells)) throw std::logic_error("a map layout needs 20 rows");
    MapBuilder m(starter::Grass);
    for (int r = 0; r < kFieldCells; ++r) {
        if (rows[r].size() != size_t(kFieldCells))
            throw std::logic_error("map layout row " + std::to_string(r) + " needs 20 letters");
        for (int c = 0; c < kFieldCells; ++c) PlaceCell(m, c, r, rows[r][c]);
    }
    return m;
}

} // namespace

std::vector<BundledMap> BuildBundledMaps() {
    // The crossings: village and mill meet in row 9, woods and shrine in row 10; the
    // village and the woods in column 5, the mill and the shrine in column 14.
    MapBuilder village = FromLayout(kVillage);
    village.SetTitle("Willowbrook");
    village.SetLinks("", "woods.txt", "mill.txt", "");
    village.OpenEastExit(9);
    village.OpenSouthExit(5);

    MapBuilder mill = FromLayout(kMill);
    mill.SetTitle("The Old Mill");
    mill.SetLinks("", "shrine.txt", "", "map.txt");
    mill.OpenSouthExit(14);

    MapBuilder woods = FromLayout(kWoods);
    woods.SetTitle("Whispering Woods");
    woods.SetLinks("map.txt", "", "shrine.txt", "");
    woods.OpenNorthExit(5);
    woods.OpenEastExit(10);

    MapBuilder shrine = FromLayout(kShrine);
    shrine.SetTitle("Crystal Shrine");
    shrine.SetLinks("mill.txt", "", "", "woods.txt");
    shrine.OpenNorthExit(14);

    return {{"map.txt", village.Build()},
            {"mill.txt", mill.Build()},
            {"woods.txt", woods.Build()},
            {"shrine.txt", shrine.Build()}};
}

} // namespace tools::bundled
