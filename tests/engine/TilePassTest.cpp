// The tile pass leaves a static tile alone while it is still on its layer: whatever
// happens to the map, the tile set and the layer between frames, the layer must hold
// exactly what drawing every tile at every frame gives.

#include "EngineFixture.h"

#include <utility>

namespace {

class TilePass : public EngineFixture {
protected:
    static constexpr int L = 2;

    // A T x T (or larger) picture with magenta holes, its pattern set by `seed`.
    static platform::Surface Pattern(int w, int h, uint32_t seed) {
        platform::Surface s;
        s.SetSize(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                s.SetPixel(
                    x, y, (x + y * 3 + static_cast<int>(seed)) % 5 == 0 ? platform::kMagenta : seed * 0x10101u + x + y);
        return s;
    }

    void SetUp() override {
        EngineFixture::SetUp();
        form->Tileset.Items.clear();
        for (uint32_t seed : {1u, 2u}) form->Tileset.Items.push_back({Pattern(T, T, seed), true});
        form->Tileset.Items.push_back({Pattern(2 * T, 2 * T, 3), true}); // spills onto three more cells
        form->AnimTiles[1] = Pattern(4 * T, T, 4);
        expected.SetSize(F, F);
        expected.Fill(platform::kMagenta);
    }

    // Every tile of the layer drawn, as a pass that keeps nothing would draw them.
    void DrawAll() {
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r) {
                const int16_t code = MapBlock.Layer(L, c, r);
                if (code == EmptyTile) continue;
                if (code < 1000) form->Tileset.Draw(expected, code, c * T, r * T);
                else
                    expected.Draw(c * T, r * T, form->AnimTiles[code - 999],
                                  platform::Rect{form->AnimFrame * T, 0, form->AnimFrame * T + T, T}, true);
            }
    }
    void Check(const char* step) {
        Frame();
        DrawAll();
        // Read through const: writable access would count as a change to the layer.
        EXPECT_TRUE(std::as_const(form->LayerSurfaces[L]).Pixels() == std::as_const(expected).Pixels()) << step;
    }

    platform::Surface expected;
};

TEST_F(TilePass, LayerHoldsWhatDrawingEveryTileGives) {
    MapBlock.SetLayer(L, 0, 0, 2); // the large picture over (0,1), (1,0) and (1,1)
    MapBlock.SetLayer(L, 0, 1, 0);
    MapBlock.SetLayer(L, 1, 0, 1);
    MapBlock.SetLayer(L, 1, 1, 1000); // animated
    MapBlock.SetLayer(L, 5, 5, 0);
    Check("first frame");
    Check("second frame");
    form->AnimFrame = 2;
    Check("next animation frame");

    MapBlock.SetLayer(L, 0, 0, 1); // no spill any more; what it left stays under the others
    Check("map write");
    MapBlock.SetLayer(L, 1, 1, 0); // animated to static
    MapBlock.SetLayer(L, 5, 5, 1);
    Check("map writes");
    MapBlock.SetLayer(L, 5, 5, EmptyTile);
    Check("emptied cell");
    MapBlock.SetLayer(L, 5, 5, 0);
    Check("cell filled again");

    form->Tileset.Items[0].Picture = Pattern(T, T, 7); // a tile set change
    Check("new picture");
    form->Tileset.Items[1].Transparent = false;
    Check("opaque picture");
    form->Tileset.Items[0].Picture.TransparentColor = 0x000000;
    Check("other transparent colour");

    // A map load fills the layers; the tiles must come back.
    form->LayerSurfaces[L].Fill(platform::kMagenta);
    expected.Fill(platform::kMagenta);
    Check("after a fill");
    form->LayerSurfaces[L].SetPixel(5 * T + 1, 5 * T + 1, 0x123456);
    expected.SetPixel(5 * T + 1, 5 * T + 1, 0x123456);
    Check("after a pixel written");
    MapBlock.SetLayer(L, 1, 2, 0);
    MapBlock.SetLayer(L, 2, 1, 1);
    Check("neighbours");
    MapBlock.SetLayer(L, 1, 1, 2); // spills onto (1,2) and (2,1), drawn after it
    Check("spill");
    Check("spill again");
}

} // namespace
