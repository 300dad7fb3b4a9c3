#pragma once
// The maps of the starter game: "Green Meadow" (map.txt, where the game begins) and
// "Riverside Hamlet" (east.txt), joined by a path that crosses their shared edge.

#include <string>
#include <vector>

#include "engine/World.h"

namespace tools::starter {

struct StarterMap {
    std::string FileName; // under maps\, and the name of its script under scripts\.
    TMapBlock Block;
};

// Where the map script puts the player at the start: on the path in Green Meadow.
constexpr int kPlayerStartX = 144;
constexpr int kPlayerStartY = 144;

std::vector<StarterMap> BuildStarterMaps();

// magic.txt of the starter and bundled games: one spell, Fire Bolt.
const char* MagicTxt();

} // namespace tools::starter
