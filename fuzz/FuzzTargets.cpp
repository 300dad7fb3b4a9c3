/*
 * Builds the name-to-entry list of every fuzz target once, on first call, and returns that same
 * list each time.
 */
#include "fuzz/FuzzTargets.h"

const std::vector<FuzzTarget>& AllFuzzTargets() {
    static const std::vector<FuzzTarget> targets = {
        {"map_loader", FuzzMapLoader}, {"settings", FuzzSettings}, {"tile_set", FuzzTileSet},
        {"sound_set", FuzzSoundSet},   {"picture", FuzzPicture},   {"expression", FuzzExpression},
        {"script", FuzzScript},        {"tmx", FuzzTmx},
    };
    return targets;
}
