#pragma once
// The world every in-process engine test starts from: a main window on the headless back
// end (boxes recorded, not printed), a cleared world and a fixed random seed. Each test
// area's fixture adds what it needs: a fresh game-data folder, the state start-up leaves.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestSupport.h"

namespace testsupport {

inline platform::Options HeadlessOptions(uint32_t seed = 0) {
    platform::Options o;
    o.Headless = true;
    o.Seed = seed;
    return o;
}

class HeadlessWorld : public ::testing::Test {
protected:
    static constexpr int T = 16; // TileSize of StartUpState
    static constexpr int F = T * 20;

    explicit HeadlessWorld(uint32_t randomSeed = 1) : randomSeed_(randomSeed) {}

    void SetUp() override {
        backend = std::make_unique<platform::HeadlessBackend>(options);
        backend->SetBoxOutput(nullptr);
        platform::SetCurrent(backend.get());
        ResetWorld();
        platform::SeedRandom(randomSeed_);
        form = std::make_unique<TForm1>(*backend);
        Form1 = form.get();
    }

    void TearDown() override {
        form.reset();
        Form1 = nullptr;
        platform::SetCurrent(nullptr);
        ResetWorld();
    }

    // DataDir becomes a fresh folder named after the test.
    void UseFreshDataDir(const std::string& prefix) {
        DataDir = FreshDir(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name()) + "/";
    }

    // The state start-up leaves, built in memory: TileSize 16, sized surfaces with empty
    // layers, three tile-set pictures of solid colours, the frame timer on and the player
    // standing.
    static constexpr uint32_t kTileColours[3] = {0x00AA00, 0x0000AA, 0xAA0000};
    void StartUpState() {
        TileSize = T;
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

    // One frame as the frame timer runs it; a raised error goes to the error box.
    void Frame() {
        backend->Dispatch([this] { form->DXTimer1Timer(); });
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

    // The boxes shown so far (from the `from`-th on), "kind:title:text".
    std::vector<std::string> Boxes(size_t from = 0) const {
        std::vector<std::string> out;
        const auto& boxes = backend->Boxes();
        for (size_t i = from; i < boxes.size(); ++i)
            out.push_back(std::string(platform::BoxKindName(boxes[i].Kind)) + ":" + boxes[i].Title + ":" +
                          boxes[i].Text);
        return out;
    }
    int ErrorBoxes() const {
        int n = 0;
        for (const auto& b : backend->Boxes()) n += b.Kind == platform::BoxKind::Error;
        return n;
    }

    platform::Options options = HeadlessOptions();
    std::unique_ptr<platform::HeadlessBackend> backend;
    std::unique_ptr<TForm1> form;

private:
    uint32_t randomSeed_;
};

} // namespace testsupport
