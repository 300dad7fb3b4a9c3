#pragma once
// The four maps of the bundled game, "Willowbrook": the village (map.txt), the old mill
// to its east (mill.txt), the woods to its south (woods.txt) and the crystal shrine in
// the south-east (shrine.txt). Each link is walked both ways, so every kind of edge is
// crossed: village -> mill (east), mill -> shrine (south), shrine -> woods (west),
// woods -> village (north), and back.

#include <string>
#include <vector>

#include "engine/World.h"

namespace tools::bundled {

struct BundledMap {
    std::string FileName; // under maps\, and the name of its script under scripts\.
    TMapBlock Block;
};

// Where the player stands when the game begins: on the village square.
constexpr int kPlayerStartX = 160;
constexpr int kPlayerStartY = 160;

std::vector<BundledMap> BuildBundledMaps();

} // namespace tools::bundled
