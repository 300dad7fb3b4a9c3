#pragma once
// A main window on the headless back end with the state start-up would leave, built in
// memory: TileSize 16, empty layers, sized surfaces, one tile-set picture per colour.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/Form1.h"
#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestSupport.h"

class EngineFixture : public ::testing::Test {
protected:
    static constexpr int T = 16;
    static constexpr int F = T * 20;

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
        DataDir = testsupport::FreshDir(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
        backend->OpenWindow(F + 230, F + 40, F);
        for (int L = 1; L <= 3; ++L) {
            form->LayerSurfaces[L].SetSize(F, F);
            form->LayerSurfaces[L].Fill(platform::kMagenta);
        }
        form->HudSurface.SetSize(F, F);
        form->Anim = 1;
        form->SpriteAnim = 2;
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) MapBlock.SetLayer(L, c, r, EmptyTile);
        // Tile-set pictures 0.. as solid colours.
        for (uint32_t colour : {0x00AA00u, 0x0000AAu, 0xAA0000u}) {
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
        platform::SetCurrent(nullptr);
        ResetWorld();
    }

    // Writes a map file under maps/ of the test's game folder.
    void WriteMap(const std::string& name, const TMapBlock& block) {
        testsupport::WriteFile(DataDir + "maps/" + name,
                               std::string(reinterpret_cast<const char*>(block.Bytes.data()), block.Bytes.size()));
    }
    void WriteScript(const std::string& name, const std::string& text) {
        testsupport::WriteFile(DataDir + "scripts/" + name, text);
    }

    void Frame() { backend->Dispatch([this] { form->DXTimer1Timer(); }); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    void Hold(std::initializer_list<int> states) {
        platform::InputStates s;
        for (int i : states) s.set(static_cast<size_t>(i));
        backend->SetInput(s);
    }

    platform::Options options;
    std::unique_ptr<platform::HeadlessBackend> backend;
    std::unique_ptr<TForm1> form;
};
