#include "fuzz/FuzzWorld.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Quit.h"
#include "platform/Random.h"

namespace {

constexpr int kTile = 16;
constexpr int kField = kTile * 20;

void RemoveScratch() {
    std::error_code ec;
    std::filesystem::remove_all(FuzzWorld::Dir(), ec);
}

std::string MakeScratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tolvek-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a scratch folder");
    const std::string dir = pattern + "/";
    std::filesystem::create_directories(dir + "maps");
    std::filesystem::create_directories(dir + "scripts");
    return dir;
}

} // namespace

// Kept for the whole process (never destroyed), so the exit handler can still read it.
const std::string& FuzzWorld::Dir() {
    static const std::string* dir = [] {
        auto* d = new std::string(MakeScratch());
        std::atexit(RemoveScratch);
        return d;
    }();
    return *dir;
}

void FuzzWorld::Write(const std::string& relative, const uint8_t* data, size_t size) {
    std::ofstream out(Dir() + relative, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void FuzzWorld::Write(const std::string& relative, const std::string& text) {
    Write(relative, reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

FuzzWorld::FuzzWorld() {
    Options.Headless = true;
    Backend = std::make_unique<platform::HeadlessBackend>(Options);
    Backend->SetBoxOutput(nullptr);
    platform::SetCurrent(Backend.get());
    ResetWorld();
    platform::SeedRandom(1);
    platform::SetStatementBudget(kFuzzStatementBudget);
    Form = std::make_unique<TForm1>(*Backend);
    Form1 = Form.get();
    TileSize = kTile;
    DataDir = Dir();
    Backend->OpenWindow(kField + 230, kField + 40, kField);
    for (int L = 1; L <= 3; ++L) {
        Form->LayerSurfaces[L].SetSize(kField, kField);
        Form->LayerSurfaces[L].Fill(platform::kMagenta);
    }
    Form->HudSurface.SetSize(kField, kField);
    Form->Anim = 2;
    Form->SpriteAnim = 2;
    Form->AnimTiles[1].SetSize(kTile * 2, kTile);
    Form->AnimTiles[1].Fill(0x123456);
    for (int L = 1; L <= 3; ++L)
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r) MapBlock.SetLayer(L, c, r, EmptyTile);
    for (uint32_t colour : {0x00AA00u, 0x0000AAu, 0xAA0000u}) {
        platform::ImageListItem item;
        item.Picture.SetSize(kTile, kTile);
        item.Picture.Fill(colour);
        Form->Tileset.Items.push_back(item);
    }
    Form->DXTimer1.Enabled = true;
    Backend->SetFrameTimer(&Form->DXTimer1);
    Sprites[1].Active = 1;
    Sprites[1].HP = 50;
    Sprites[1].Direction = 5;
}

FuzzWorld::~FuzzWorld() {
    Form.reset();
    Form1 = nullptr;
    platform::SetCurrent(nullptr);
    ResetWorld();
    platform::SetStatementBudget(-1);
    // What a run kept for later runs (log keys, rasterised texts) goes with it. A run
    // that leaves more allocations than it frees makes libFuzzer repeat it under a
    // leak check, a heap scan that made the map loader run a few inputs a second.
    platform::ResetLogOnce("");
    platform::Surface::ForgetTexts();
}

// Errors the engine raises on purpose end the handler as the error box would; any
// other exception escapes, so the fuzzer reports it.
void FuzzWorld::Frame() {
    try {
        Form->DXTimer1Timer();
    } catch (const platform::EngineError&) {}
}

void FuzzWorld::Ticks() {
    try {
        Form->Timer1Timer();
    } catch (const platform::EngineError&) {}
    try {
        Form->Timer2Timer();
    } catch (const platform::EngineError&) {}
}
