// The engine's random generator and its rounding.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "platform/Random.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

// Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4, and negatives mirror that.
// 0.49999999999999994 is the largest double under 0.5 and must give 0; 4503599627370497 is 2^52+1,
// past which doubles hold no fraction. NaN gives 0 and values beyond int64 clamp to its limits.
TEST(Rounding, HalfToEven) {
    const std::vector<std::pair<double, int64_t>> cases = {
        {0.0, 0},
        {0.5, 0},
        {1.5, 2},
        {2.5, 2},
        {3.5, 4},
        {-0.5, 0},
        {-1.5, -2},
        {-2.5, -2},
        {0.49999999999999994, 0},
        {0.5000000000000001, 1},
        {2.4, 2},
        {2.6, 3},
        {-2.6, -3},
        {-0.4, 0},
        {1e15 + 0.5, 1000000000000000},
        {4503599627370497.0, 4503599627370497},
        {NAN, 0},
        {1e300, INT64_MAX},
        {-1e300, INT64_MIN},
    };
    for (const auto& [v, want] : cases) EXPECT_EQ(platform::RoundHalfEven(v), want) << v;
}

TEST(Random, SeedFixesTheSequenceAndFractionsStayBelowOne) {
    platform::SeedRandom(1234);
    std::vector<double> first;
    for (int i = 0; i < 1000; ++i) {
        double x = platform::RandomFraction();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        first.push_back(x);
    }
    // The same seed repeats all 1000 draws exactly.
    platform::SeedRandom(1234);
    for (double x : first) ASSERT_EQ(platform::RandomFraction(), x);
    // Neighbouring seeds (re-seeds a millisecond apart) start differently.
    platform::SeedRandom(1235);
    EXPECT_NE(platform::RandomFraction(), first[0]);
}

TEST(Random, RoundedDrawsFollowTheirShares) {
    // k = 3: 0 for x <= 1/6, 1 up to 1/2, 2 up to 5/6, 3 above: shares 1:2:2:1.
    platform::SeedRandom(42);
    std::array<int, 4> counts{};
    const int n = 60000;
    for (int i = 0; i < n; ++i) {
        int r = platform::RandomRound(3);
        ASSERT_GE(r, 0);
        ASSERT_LE(r, 3);
        ++counts[size_t(r)];
    }
    const std::array<double, 4> share = {1 / 6.0, 2 / 6.0, 2 / 6.0, 1 / 6.0};
    for (size_t v = 0; v < 4; ++v) EXPECT_NEAR(counts[v] / double(n), share[v], 0.01) << v;
    // For zero, one and a negative argument, the result never goes past k in size.
    for (int k : {0, 1, -5}) {
        int r = platform::RandomRound(k);
        EXPECT_LE(std::abs(r), std::abs(k));
    }
}

TEST(Random, RandomizeSeedsFromTheBackendsTimeOfDay) {
    platform::Options options;
    options.Headless = true;
    options.Seed = 36000123;
    platform::HeadlessBackend backend(options);
    platform::SetCurrent(&backend);
    // a equals c, drawn after seeding with backend.TimeOfDayMs() directly, so Randomize takes its
    // seed from the current back end's time of day.
    platform::Randomize();
    double a = platform::RandomFraction();
    platform::Randomize(); // same millisecond: same draws
    double b = platform::RandomFraction();
    platform::SeedRandom(backend.TimeOfDayMs());
    double c = platform::RandomFraction();
    // The local back end is unhooked before the checks and before the draw with no back end.
    platform::SetCurrent(nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a, c);
    platform::Randomize(); // no back end: the wall clock
    double d = platform::RandomFraction();
    EXPECT_GE(d, 0.0);
    EXPECT_LT(d, 1.0);
}

} // namespace
