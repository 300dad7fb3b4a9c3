// Drawing speed: the copies a frame makes of 320 x 320 layers, next to a plain memcpy
// of the same bytes (the speed of memory), a stretched bar and a cached text.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/Surface.h"

namespace {

constexpr int kField = 320; // a 20 x 20 field of 16-pixel tiles

platform::Surface Layer(bool holes) {
    platform::Surface s;
    s.SetSize(kField, kField);
    for (int y = 0; y < kField; ++y)
        for (int x = 0; x < kField; ++x)
            s.SetPixel(x, y, (holes && ((x / 16 + y / 16) % 3 == 0)) ? platform::kMagenta : 0x203040 + x + y);
    return s;
}

void BM_MemcpyField(benchmark::State& state) {
    std::vector<uint32_t> src(kField * kField, 0x203040), dst(kField * kField);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), src.size() * sizeof(uint32_t));
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kField * kField * 4);
}
BENCHMARK(BM_MemcpyField);

void BM_DrawOpaque(benchmark::State& state) {
    platform::Surface from = Layer(false), to = Layer(false);
    for (auto _ : state) {
        to.Draw(0, 0, from, {0, 0, kField, kField}, false);
        benchmark::DoNotOptimize(to.Pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kField * kField * 4);
}
BENCHMARK(BM_DrawOpaque);

void BM_DrawKeyed(benchmark::State& state) {
    platform::Surface from = Layer(true), to = Layer(false);
    for (auto _ : state) {
        to.Draw(0, 0, from, {0, 0, kField, kField}, true);
        benchmark::DoNotOptimize(to.Pixels().data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kField * kField * 4);
}
BENCHMARK(BM_DrawKeyed);

void BM_StretchBar(benchmark::State& state) {
    // A 96 x 13 gauge stretched to a 100-point bar, as the status display draws it.
    platform::Surface gauge = Layer(true), to = Layer(false);
    for (auto _ : state) {
        to.StretchDraw({0, kField - 12, 100, kField}, gauge, {0, 0, 96, 13});
        benchmark::DoNotOptimize(to.Pixels().data());
    }
}
BENCHMARK(BM_StretchBar);

void BM_StretchField(benchmark::State& state) {
    // A whole field scaled by 3/2, the worst a spell strip could ask.
    platform::Surface from = Layer(true), to = Layer(false);
    for (auto _ : state) {
        to.StretchDraw({0, 0, kField, kField}, from, {0, 0, kField * 2 / 3, kField * 2 / 3});
        benchmark::DoNotOptimize(to.Pixels().data());
    }
}
BENCHMARK(BM_StretchField);

void BM_TextOutCached(benchmark::State& state) {
    platform::Surface to = Layer(false);
    to.TextOut(0, 0, "Current Spell: Fireball - 46", platform::FontFace::Window, 0xFFFFFF); // fills the cache
    for (auto _ : state) {
        to.TextOut(0, 50, "Current Spell: Fireball - 46", platform::FontFace::Window, 0xFFFFFF);
        benchmark::DoNotOptimize(to.Pixels().data());
    }
}
BENCHMARK(BM_TextOutCached);

} // namespace

BENCHMARK_MAIN();
