#pragma once
// The pictures the bundled game adds to the starter art: more ground and building
// tiles, the people of Willowbrook in their own colours and the slime of the woods.
// Like the starter art, everything is computed, so every run writes the same files.

#include <cstdint>

#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "tools/StarterArt.h"

namespace tools::bundled {

// Tiles appended after the starter tile set, numbered on from its last picture.
enum ExtraTile : int16_t {
    BridgeAcross = starter::StaticTileCount, // planks for walking east and west
    BridgeAlong,                             // planks for walking north and south
    Fence,
    ForestFloor,
    Cobble,
    Rock,
    Pillar,
    Well,
    ExtraTileEnd
};

// The starter tiles followed by the extra ones.
platform::ImageList DrawTileSet();

// The sprite sheets of the game, numbered as image.txt lists them. A talking sprite's
// portrait comes from the sheet numbered like the sprite, so every person who talks is
// created under the number of their own sheet.
enum Sheet : int {
    HeroSheet = 1,
    MaraSheet,
    ElderSheet,
    MillerSheet,
    SlimeSheet,
    KeeperSheet,
    SheetCount = KeeperSheet
};
// File name of sheet n under sprite\.
const char* SheetFile(int n);
platform::Surface DrawSheet(int n);

} // namespace tools::bundled
