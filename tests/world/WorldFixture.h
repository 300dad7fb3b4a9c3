#pragma once
// A main window on the headless back end with a clean world, for the world and magic
// tests: TileSize 16, two frames per walking direction, a fixed random seed, and the
// back buffer and layer surfaces sized to the field.

#include <cstdint>

#include "support/HeadlessWorld.h"

namespace worldtest {

using testsupport::HeadlessOptions;

class WorldFixture : public testsupport::HeadlessWorld {
protected:
    WorldFixture() : HeadlessWorld(20240607) {}

    void SetUp() override {
        HeadlessWorld::SetUp();
        UseTileSize(16);
        form->SpriteAnim = 2;
    }

    // A field of 20 tiles of T pixels: back buffer and layer surfaces.
    void UseTileSize(int T) {
        TileSize = static_cast<uint8_t>(T);
        backend->OpenWindow(T * 20 + 230, T * 20 + 40, T * 20);
        for (int n = 1; n <= 3; ++n) form->LayerSurfaces[n].SetSize(T * 20, T * 20);
    }

    // A grid byte of the current map block at cell (c, r), c and r as they are.
    static void SetGrid(int gridOffset, int c, int r, uint8_t value) {
        MapBlock.Bytes.at(static_cast<size_t>(gridOffset + 20 * c + r)) = value;
    }
};

} // namespace worldtest
