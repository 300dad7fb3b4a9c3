// The frame of a busy scene, headless, next to its bare pixel work.
//
// The scene: all three layers full of static and animated tiles (the player's cell in
// layer 3 left empty, so the over-layer is drawn too), 64 walking sprites, the stats
// display, a message, two talking sprites. The bare pixel work is the same blits the
// frame makes, written as plain loops over pixel arrays: the hud fill, 1,200 tile
// copies, three layer copies, 64 sprite copies, the two bars, the hud copy and the two
// balloons (portrait and band). Text is left out of it: the frame draws it from the
// text cache, and its cost is part of what the aim allows.
//
// BM_FrameVsPixelWork interleaves them in one loop and reports their ratio in processor
// time, so a busy machine slows both alike. Aim: ratio <= 2. It also times the same
// blits through the platform's surfaces, to show what the frame adds beyond them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

constexpr uint32_t kKey = platform::kMagenta;
constexpr int kAnimFrames = 4;
constexpr int kBalloonWidth = 200; // the bundled game's balloon picture
constexpr int kBalloonHeight = 64;
constexpr int kTalkers[] = {2, 3};

// A picture with a pattern and, when `holes`, magenta pixels on a diagonal grid.
platform::Surface Picture(int w, int h, uint32_t base, bool holes) {
    platform::Surface s;
    s.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.SetPixel(x, y, holes && (x + 2 * y) % 7 == 0 ? kKey : base + static_cast<uint32_t>((x * 3 + y) & 0x3F));
    return s;
}

// Tile code of a cell: layer 1 opaque static tiles, layers 2 and 3 a mix of keyed
// static tiles and animated tiles.
int16_t CodeOf(int L, int c, int r) {
    if (L == 1) return static_cast<int16_t>((c + r) % 4);                      // opaque pictures 0..3
    if ((c + r + L) % 3 == 0) return static_cast<int16_t>(1000 + (c + L) % 4); // animated 1..4
    return static_cast<int16_t>(4 + (c * 7 + r + L) % 4);                      // keyed pictures 4..7
}

struct BusyScene {
    explicit BusyScene(int T) : T(T), F(T * 20), backend(Options()), form(backend) {
        platform::SetCurrent(&backend);
        Form1 = &form;
        ResetWorld();
        TileSize = static_cast<uint8_t>(T);
        form.Anim = kAnimFrames;
        form.SpriteAnim = 2;
        form.AnimFrame = 1;
        backend.OpenWindow(F + 230, F + 40, F);
        for (int i = 0; i < 8; ++i) {
            platform::ImageListItem item;
            item.Picture = Picture(T, T, 0x103000u + 0x1000u * static_cast<uint32_t>(i), i >= 4);
            item.Transparent = i >= 4;
            form.Tileset.Items.push_back(item);
        }
        for (int n = 1; n <= 4; ++n) form.AnimTiles[n] = Picture(T * kAnimFrames, T, 0x000060u * n, true);
        for (int L = 1; L <= 3; ++L) {
            form.LayerSurfaces[L].SetSize(F, F);
            form.LayerSurfaces[L].Fill(kKey);
        }
        form.HudSurface.SetSize(F, F);
        form.HudSurface.Fill(kKey);
        form.Gauges[1] = Picture(96, 13, 0x0000C0u, true);
        form.Gauges[2] = Picture(96, 13, 0xC00000u, true);
        form.BalloonSurface = Picture(kBalloonWidth, kBalloonHeight, 0xE0E0E0u, true);
        for (int n = 1; n <= kMaxSprites; ++n)
            form.SpriteSheets[n] = Picture(128 + 8 * T, T, 0x400000u + 0x10u * static_cast<uint32_t>(n), true);

        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) MapBlock.SetLayer(L, c, r, CodeOf(L, c, r));
        for (int i = 0; i < 400; ++i) {
            MapBlock.Bytes[TMapBlock::WalkGridOffset + i] = 1;
            MapBlock.Bytes[TMapBlock::VerticalGridOffset + i] = 1;
        }
        MapBlock.SetText(TMapBlock::MapTitleOffset, "Willowbrook Market");
        Spells[1].Name = "Fire Bolt";
        Spells[1].Cost = 12;
        MessageText = "The bells ring at noon.";

        for (int n = 1; n <= kMaxSprites; ++n) {
            Sprite& s = Sprites[n];
            s.Active = 1;
            s.Picture = static_cast<int16_t>(n);
            s.HP = 80;
            s.X = static_cast<int16_t>((n % 16) * T + T);
            s.Y = static_cast<int16_t>((n / 16) * 4 * T + T);
            s.Direction = static_cast<int16_t>(n % 4);
        }
        Sprites[1].SP = 60;
        for (int n : kTalkers) {
            Sprites[n].Talking = 1;
            Sprites[n].TalkText = n == 2 ? "Fine weather today!" : "Have you seen the miller?";
        }
        KeepBusy();
    }
    ~BusyScene() {
        Form1 = nullptr;
        platform::SetCurrent(nullptr);
    }
    static platform::Options Options() {
        platform::Options o;
        o.Headless = true;
        return o;
    }
    // Before each frame: stats shown, the message running, every sprite walking inside
    // the field, and the player's cell in layer 3 empty so the over-layer is drawn.
    void KeepBusy() {
        form.StatsShown = true;
        form.StatsCountdown = 100;
        MessageTime = 1000;
        for (int n = 1; n <= kMaxSprites; ++n) {
            Sprite& s = Sprites[n];
            if (s.Direction == 5) s.Direction = static_cast<int16_t>((n + s.X / 7 + s.Y / 5) % 4);
            s.X = static_cast<int16_t>(std::clamp<int>(s.X, T, F - 2 * T));
            s.Y = static_cast<int16_t>(std::clamp<int>(s.Y, T, F - 2 * T));
        }
        // Only the player's present cell is empty: the one emptied before gets its tile back.
        MapBlock.SetLayer(3, emptyC, emptyR, CodeOf(3, emptyC, emptyR));
        emptyC = Sprites[1].X / T;
        emptyR = Sprites[1].Y / T;
        MapBlock.SetLayer(3, emptyC, emptyR, EmptyTile);
    }
    int emptyC = 0, emptyR = 0;
    void Frame() {
        KeepBusy();
        form.DXTimer1Timer();
    }

    const int T, F;
    platform::HeadlessBackend backend;
    TForm1 form;
};

// The plain loops of the bare pixel work. They are built like the engine's own pixel
// code: for AVX2 as well as the baseline, the processor picking the widest at start
// (bench/CMakeLists.txt also lets the vectoriser take loops of any length in this file),
// so the floor uses the same instruction set as the frame it is compared with.
#if defined(__x86_64__) && defined(__linux__)
#define BENCH_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define BENCH_WIDE_VECTORS
#endif

BENCH_WIDE_VECTORS
void PlainFill(uint32_t* d, size_t n, uint32_t value) {
    for (size_t i = 0; i < n; ++i) d[i] = value;
}
BENCH_WIDE_VECTORS
void PlainCopy(uint32_t* d, int dStride, const uint32_t* s, int sStride, int w, int h) {
    for (int y = 0; y < h; ++y) std::memcpy(d + y * dStride, s + y * sStride, size_t(w) * sizeof(uint32_t));
}
// A branch-free select per pixel, the way a plain colour-keyed copy is written.
BENCH_WIDE_VECTORS
void PlainKeyed(uint32_t* d, int dStride, const uint32_t* s, int sStride, int w, int h) {
    for (int y = 0; y < h; ++y) {
        uint32_t* dr = d + y * dStride;
        const uint32_t* sr = s + y * sStride;
        for (int x = 0; x < w; ++x) dr[x] = sr[x] == kKey ? dr[x] : sr[x];
    }
}
// Nearest-neighbour stretch of a 96 x 13 gauge into w x 12 at (x0, y0) of a F-wide picture.
BENCH_WIDE_VECTORS
void PlainBar(uint32_t* back, int F, const uint32_t* gauge, int x0, int y0, int w) {
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t p = gauge[(y * 13 / 12) * 96 + x * 96 / w];
            if (p != kKey) back[(y0 + y) * F + x0 + x] = p;
        }
}

// The frame's blits as plain loops over pixel arrays of the same sizes.
struct PixelWork {
    explicit PixelWork(const BusyScene& scene) : T(scene.T), F(scene.F) {
        const auto take = [](const platform::Surface& s) { return s.Pixels(); };
        for (const auto& item : scene.form.Tileset.Items) tiles.push_back(take(item.Picture));
        anim = take(scene.form.AnimTiles[1]);
        sheet = take(scene.form.SpriteSheets[1]);
        sheetW = scene.form.SpriteSheets[1].Width();
        gauge = take(scene.form.Gauges[1]);
        balloon = take(scene.form.BalloonSurface);
        for (auto* a : {&layer1, &layer2, &layer3, &hud, &back}) a->assign(size_t(F) * F, kKey);
    }

    static void Copy(uint32_t* d, int dStride, const uint32_t* s, int sStride, int w, int h) {
        PlainCopy(d, dStride, s, sStride, w, h);
    }
    static void Keyed(uint32_t* d, int dStride, const uint32_t* s, int sStride, int w, int h) {
        PlainKeyed(d, dStride, s, sStride, w, h);
    }
    void Bar(int x0, int y0, int w) { PlainBar(back.data(), F, gauge.data(), x0, y0, w); }

    void Run(int frame) {
        PlainFill(hud.data(), hud.size(), kKey);
        std::vector<uint32_t>* layers[] = {nullptr, &layer1, &layer2, &layer3};
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) {
                    uint32_t* d = layers[L]->data() + r * T * F + c * T;
                    const int16_t code = CodeOf(L, c, r);
                    if (code < 4) Copy(d, F, tiles[code].data(), T, T, T);
                    else if (code < 1000) Keyed(d, F, tiles[code].data(), T, T, T);
                    else Keyed(d, F, anim.data() + T, T * kAnimFrames, T, T);
                }
        Copy(back.data(), F, layer1.data(), F, F, F);
        for (int n = 1; n <= kMaxSprites; ++n) {
            const int x = T + (n * 5 + frame) % (F - 3 * T), y = T + (n * 11) % (F - 3 * T);
            Keyed(back.data() + y * F + x, F, sheet.data() + (n % 4) * T, sheetW, T, T);
        }
        Keyed(back.data(), F, layer2.data(), F, F, F);
        Keyed(back.data(), F, layer3.data(), F, F, F);
        Bar(120, F - 12, 60);
        Bar(0, F - 12, 80);
        Keyed(back.data(), F, hud.data(), F, F, F);
        const int band = std::min(kBalloonWidth, F);
        for (int i = 0; i < 2; ++i) {
            Keyed(balloon.data(), kBalloonWidth, sheet.data() + 96, sheetW, 16, std::min(T, kBalloonHeight));
            Keyed(back.data() + 244 * F, F, balloon.data(), kBalloonWidth, band, std::min(kBalloonHeight, F - 244));
        }
    }

    const int T, F;
    std::vector<std::vector<uint32_t>> tiles;
    std::vector<uint32_t> anim, sheet, gauge, balloon, layer1, layer2, layer3, hud, back;
    int sheetW = 0;
};

// The same blits once more, through the platform's own surface operations: the frame
// against this shows what the frame's logic (text, sprite rules, script) adds.
struct BlitWork {
    explicit BlitWork(const BusyScene& scene) : T(scene.T), F(scene.F), scene(scene) {
        for (auto* s : {&layer1, &layer2, &layer3, &hud, &back}) {
            s->SetSize(F, F);
            s->Fill(kKey);
        }
        balloon = scene.form.BalloonSurface;
    }
    void Run(int frame) {
        const TForm1& f = scene.form;
        hud.Fill(kKey);
        platform::Surface* layers[] = {nullptr, &layer1, &layer2, &layer3};
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) {
                    const int16_t code = CodeOf(L, c, r);
                    if (code < 1000) f.Tileset.Draw(*layers[L], code, c * T, r * T);
                    else layers[L]->Draw(c * T, r * T, f.AnimTiles[1], {T, 0, 2 * T, T}, true);
                }
        const platform::Rect field{0, 0, F, F};
        back.Draw(0, 0, layer1, field, false);
        for (int n = 1; n <= kMaxSprites; ++n) {
            const int x = T + (n * 5 + frame) % (F - 3 * T), y = T + (n * 11) % (F - 3 * T);
            back.Draw(x, y, f.SpriteSheets[1], {(n % 4) * T, 0, (n % 4) * T + T, T}, true);
        }
        back.Draw(0, 0, layer2, field, true);
        back.Draw(0, 0, layer3, field, true);
        back.StretchDraw({120, F - 12, 180, F}, f.Gauges[1], {0, 0, 96, 13});
        back.StretchDraw({0, F - 12, 80, F}, f.Gauges[2], {0, 0, 96, 13});
        back.Draw(0, 0, hud, field, true);
        for (int i = 0; i < 2; ++i) {
            balloon.Draw(0, 0, f.SpriteSheets[1], {96, 0, 112, T}, true);
            back.Draw(0, 244, balloon, {0, 0, std::min(kBalloonWidth, F), kBalloonHeight}, true);
        }
    }
    const int T, F;
    const BusyScene& scene;
    platform::Surface layer1, layer2, layer3, hud, back, balloon;
};

void BM_BusyFrame(benchmark::State& state) {
    BusyScene scene(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        scene.Frame();
        benchmark::DoNotOptimize(scene.backend.BackBuffer().Pixels().data());
    }
}
BENCHMARK(BM_BusyFrame)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

void BM_BarePixelWork(benchmark::State& state) {
    BusyScene scene(static_cast<int>(state.range(0)));
    PixelWork work(scene);
    int frame = 0;
    for (auto _ : state) {
        work.Run(++frame);
        benchmark::DoNotOptimize(work.back.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BarePixelWork)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// This thread's processor time in microseconds: other programs on a shared machine
// then slow neither side.
double ThreadMicros() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

// All three, interleaved: counters frame_us, pixels_us, blits_us (processor time per
// frame), ratio = frame / plain loops (aim: <= 2) and over_blits = frame / platform blits.
void BM_FrameVsPixelWork(benchmark::State& state) {
    BusyScene scene(static_cast<int>(state.range(0)));
    PixelWork work(scene);
    BlitWork blits(scene);
    double frameTime = 0, pixelTime = 0, blitTime = 0;
    int frame = 0;
    for (auto _ : state) {
        const double t0 = ThreadMicros();
        scene.Frame();
        benchmark::DoNotOptimize(scene.backend.BackBuffer().Pixels().data());
        const double t1 = ThreadMicros();
        work.Run(++frame);
        benchmark::DoNotOptimize(work.back.data());
        benchmark::ClobberMemory();
        const double t2 = ThreadMicros();
        blits.Run(frame);
        benchmark::DoNotOptimize(blits.back.Pixels().data());
        benchmark::ClobberMemory();
        const double t3 = ThreadMicros();
        frameTime += t1 - t0;
        pixelTime += t2 - t1;
        blitTime += t3 - t2;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_us"] = frameTime / n;
    state.counters["pixels_us"] = pixelTime / n;
    state.counters["blits_us"] = blitTime / n;
    state.counters["ratio"] = frameTime / pixelTime;
    state.counters["over_blits"] = frameTime / blitTime;
}
BENCHMARK(BM_FrameVsPixelWork)->Arg(16)->Arg(32)->Unit(benchmark::kMicrosecond);

// ---- A map load beside the frame ----------------------------------------------------

// A scratch game folder with one map and its script.
std::string MapFolder() {
    const std::string dir = (std::filesystem::temp_directory_path() / "tolvek-bench-map").string() + "/";
    std::filesystem::create_directories(dir + "maps");
    std::filesystem::create_directories(dir + "scripts");
    TMapBlock block;
    for (int L = 1; L <= 3; ++L)
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r) block.SetLayer(L, c, r, L == 1 ? int16_t((c + r) % 4) : EmptyTile);
    block.SetText(TMapBlock::MapTitleOffset, "Bench Field");
    std::ofstream(dir + "maps/map.txt", std::ios::binary)
        .write(reinterpret_cast<const char*>(block.Bytes.data()), TMapBlock::Size);
    std::ofstream script(dir + "scripts/map.txt");
    script << "onEnter()\nbegin_script\n";
    script << "call create_new_sprite(2,\"Miller\",96,192,2,30,0,0,\"\")\n";
    script << "call create_new_sprite(3,\"Weaver\",160,80,2,30,0,0,\"\")\n";
    for (int k = 0; k < 5; ++k) script << "w" << k << " = " << k << "\n";
    script << "end_script\n";
    return dir;
}

// One LoadMap of a 6080-byte map whose onEnter creates two sprites.
void BM_LoadMap(benchmark::State& state) {
    BusyScene scene(16);
    DataDir = MapFolder();
    for (auto _ : state) scene.form.LoadMap("map.txt");
    state.counters["maps_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoadMap)->Unit(benchmark::kMicrosecond);

// The bare input work of a map load: reading the 6080 bytes and the script file.
void BM_ReadMapFiles(benchmark::State& state) {
    const std::string dir = MapFolder();
    std::vector<char> block(TMapBlock::Size);
    for (auto _ : state) {
        std::ifstream(dir + "maps/map.txt", std::ios::binary).read(block.data(), TMapBlock::Size);
        std::ifstream script(dir + "scripts/map.txt");
        std::string line;
        int lines = 0;
        while (std::getline(script, line)) ++lines;
        benchmark::DoNotOptimize(block.data());
        benchmark::DoNotOptimize(lines);
    }
}
BENCHMARK(BM_ReadMapFiles)->Unit(benchmark::kMicrosecond);

} // namespace

// ---- Instruction counts ------------------------------------------------------------------
// `bench_frame --count T` runs the busy frame and its floor a fixed number of times, each
// inside a function of its own, for callgrind to count: bench/run reads the inclusive
// counts of BenchCountFrames and BenchCountFloor from one run.

constexpr int kCountedFrames = 40;

__attribute__((noinline)) void BenchCountFrames(BusyScene& scene) {
    for (int i = 0; i < kCountedFrames; ++i) scene.Frame();
}

__attribute__((noinline)) void BenchCountFloor(PixelWork& work) {
    for (int i = 0; i < kCountedFrames; ++i) {
        work.Run(i);
        benchmark::DoNotOptimize(work.back.data());
        benchmark::ClobberMemory();
    }
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--count") {
        BusyScene scene(std::atoi(argv[2]));
        PixelWork work(scene);
        // One frame first: what a frame leaves for the next is in place, as in a game.
        scene.Frame();
        work.Run(0);
        BenchCountFrames(scene);
        BenchCountFloor(work);
        std::printf("frames %d\n", kCountedFrames);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
