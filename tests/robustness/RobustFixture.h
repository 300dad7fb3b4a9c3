#pragma once
// A main window on the headless back end in the state start-up leaves (TileSize 16,
// sized surfaces, three tile-set pictures, one animated tile, the player standing), a
// fresh game-data folder and helpers to write its files. Boxes are recorded, not
// printed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Form1.h"
#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestSupport.h"

class RobustFixture : public ::testing::Test {
protected:
    static constexpr int T = 16;
    static constexpr int F = T * 20;
    static constexpr uint32_t kTileColours[3] = {0x00AA00, 0x0000AA, 0xAA0000};
    static constexpr uint32_t kAnimColour = 0x123456;

    void SetUp() override {
        options.Headless = true;
        backend = std::make_unique<platform::HeadlessBackend>(options);
        backend->SetBoxOutput(nullptr);
        platform::SetCurrent(backend.get());
        ResetWorld();
        platform::SeedRandom(1);
        form = std::make_unique<TForm1>(*backend);
        Form1 = form.get();
        TileSize = T;
        DataDir = testsupport::FreshDir(std::string("robust-") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
        backend->OpenWindow(F + 230, F + 40, F);
        for (int L = 1; L <= 3; ++L) {
            form->LayerSurfaces[L].SetSize(F, F);
            form->LayerSurfaces[L].Fill(platform::kMagenta);
        }
        form->HudSurface.SetSize(F, F);
        form->Anim = 1;
        form->SpriteAnim = 2;
        form->AnimTiles[1].SetSize(T, T);
        form->AnimTiles[1].Fill(kAnimColour);
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) MapBlock.SetLayer(L, c, r, EmptyTile);
        for (uint32_t colour : kTileColours) {
            platform::ImageListItem item;
            item.Picture.SetSize(T, T);
            item.Picture.Fill(colour);
            form->Tileset.Items.push_back(item);
        }
        form->DXTimer1.Enabled = true;
        backend->SetFrameTimer(&form->DXTimer1);
        Sprites[1].Active = 1;
        Sprites[1].HP = 50;
        Sprites[1].Direction = 5;
    }

    void TearDown() override {
        form.reset();
        Form1 = nullptr;
        platform::SetCurrent(nullptr);
        ResetWorld();
    }

    void Write(const std::string& relative, const std::string& bytes) {
        testsupport::WriteFile(DataDir + relative, bytes);
    }
    static std::string Bytes(const TMapBlock& block) {
        return std::string(reinterpret_cast<const char*>(block.Bytes.data()), block.Bytes.size());
    }

    // One frame as the frame timer runs it; a raised error goes to the error box.
    void Frame() { backend->Dispatch([this] { form->DXTimer1Timer(); }); }
    int ErrorBoxes() const {
        int n = 0;
        for (const auto& b : backend->Boxes()) n += b.Kind == platform::BoxKind::Error;
        return n;
    }

    platform::Options options;
    std::unique_ptr<platform::HeadlessBackend> backend;
    std::unique_ptr<TForm1> form;
};
