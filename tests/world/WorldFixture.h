#pragma once
// A main window on the headless back end with a clean world, for the world and magic
// tests: TileSize 16, two frames per walking direction, a fixed random seed, and the
// back buffer and layer surfaces sized to the field.

#include <gtest/gtest.h>

#include <string>

#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"

namespace worldtest {

inline platform::Options HeadlessOptions(uint32_t seed = 0) {
    platform::Options o;
    o.Headless = true;
    o.Seed = seed;
    return o;
}

class WorldFixture : public ::testing::Test {
protected:
    WorldFixture() : backend(HeadlessOptions()), form(backend) {}

    void SetUp() override {
        backend.SetBoxOutput(nullptr); // boxes are checked through Boxes()
        platform::SetCurrent(&backend);
        Form1 = &form;
        ResetWorld();
        UseTileSize(16);
        form.SpriteAnim = 2;
        platform::SeedRandom(20240607);
    }
    void TearDown() override {
        Form1 = nullptr;
        platform::SetCurrent(nullptr);
        ResetWorld();
    }

    // A field of 20 tiles of T pixels: back buffer and layer surfaces.
    void UseTileSize(int T) {
        TileSize = static_cast<uint8_t>(T);
        backend.OpenWindow(T * 20 + 230, T * 20 + 40, T * 20);
        for (int n = 1; n <= 3; ++n) form.LayerSurfaces[n].SetSize(T * 20, T * 20);
    }

    // A grid byte of the current map block at cell (c, r), c and r as they are.
    static void SetGrid(int gridOffset, int c, int r, uint8_t value) {
        MapBlock.Bytes.at(static_cast<size_t>(gridOffset + 20 * c + r)) = value;
    }

    platform::HeadlessBackend backend;
    TForm1 form;
};

} // namespace worldtest
