// DrawSprites with all 64 sprites walking, next to the bare pixel work of the same 64
// colour-keyed blits, at tile sizes 16 and 32. The difference is the cost of the
// movement rules and grid reads.

#include <benchmark/benchmark.h>

#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

struct Scene {
    explicit Scene(int T) : backend(Options()), form(backend) {
        platform::SetCurrent(&backend);
        Form1 = &form;
        ResetWorld();
        TileSize = static_cast<uint8_t>(T);
        form.SpriteAnim = 2;
        backend.OpenWindow(T * 20 + 230, T * 20 + 40, T * 20);
        platform::Surface& sheet = form.SpriteSheets[1];
        sheet.SetSize(128 + 8 * T, T);
        for (int y = 0; y < T; ++y)
            for (int x = 0; x < sheet.Width(); ++x)
                sheet.SetPixel(x, y, (x + y) % 5 == 0 ? platform::kMagenta : 0x204080u + static_cast<uint32_t>(x));
        MapBlock.Bytes.fill(1); // every cell open: the sprites keep walking
        for (int n = 1; n <= kMaxSprites; ++n) {
            Sprite& s = Sprites[n];
            s.Active = 1;
            s.Picture = 1;
            s.X = static_cast<int16_t>((n % 16) * T + T);
            s.Y = static_cast<int16_t>((n / 16) * 4 * T + T);
            s.Direction = static_cast<int16_t>(n % 4);
        }
    }
    ~Scene() {
        Form1 = nullptr;
        platform::SetCurrent(nullptr);
    }
    static platform::Options Options() {
        platform::Options o;
        o.Headless = true;
        return o;
    }
    // Keeps every sprite walking back and forth inside the field.
    static void KeepWalking() {
        for (int n = 1; n <= kMaxSprites; ++n) {
            Sprite& s = Sprites[n];
            if (s.Direction == 5) s.Direction = static_cast<int16_t>((n + s.X / 7 + s.Y / 5) % 4);
            s.X = static_cast<int16_t>(s.X < 16 ? 16 : s.X > 280 ? 280 : s.X);
            s.Y = static_cast<int16_t>(s.Y < 16 ? 16 : s.Y > 280 ? 280 : s.Y);
        }
    }
    platform::HeadlessBackend backend;
    TForm1 form;
};

void BM_DrawSprites(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.form.DrawSprites();
        Scene::KeepWalking();
        benchmark::DoNotOptimize(scene.backend.BackBuffer().Pixels().data());
    }
}
BENCHMARK(BM_DrawSprites)->Arg(16)->Arg(32);

// The same 64 blits without the movement rules.
void BM_SpriteBlitsOnly(benchmark::State& state) {
    const int T = static_cast<int>(state.range(0));
    Scene scene(T);
    platform::Surface& bb = scene.backend.BackBuffer();
    for (auto _ : state) {
        for (int n = 1; n <= kMaxSprites; ++n) {
            const Sprite& s = Sprites[n];
            bb.Draw(s.X, s.Y, scene.form.SpriteSheets[1], {s.FrameX, 0, s.FrameX + T, T}, true);
        }
        benchmark::DoNotOptimize(bb.Pixels().data());
    }
}
BENCHMARK(BM_SpriteBlitsOnly)->Arg(16)->Arg(32);

} // namespace

BENCHMARK_MAIN();
