#include "platform/Random.h"

#include <cmath>
#include <ctime>
#include <limits>

#include "platform/Platform.h"

namespace platform {

namespace {

// PCG32 (permuted congruential generator, XSH-RR output): a 64-bit linear congruential
// state whose top bits are shuffled into each 32-bit output. Seeding runs the state
// through two steps, so neighbouring seeds (two re-seeds a millisecond apart) still
// give unrelated draws.
class Pcg32 {
public:
    void Seed(uint32_t seed) {
        state_ = 0;
        Next();
        state_ += seed;
        Next();
    }
    uint32_t Next() {
        uint64_t old = state_;
        state_ = old * kMultiplier + kIncrement;
        uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
        uint32_t rot = static_cast<uint32_t>(old >> 59u);
        return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
    }

private:
    static constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    static constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t state_ = 0x853C49E6748FEA9BULL;
};

Pcg32& Generator() {
    static Pcg32 g;
    return g;
}

// Milliseconds since local midnight by the wall clock, for runs without a back end.
uint32_t WallClockTimeOfDayMs() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t secs = ts.tv_sec;
    tm local{};
    localtime_r(&secs, &local);
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 +
                                 ts.tv_nsec / 1000000);
}

} // namespace

double RandomFraction() {
    // One 32-bit draw scaled by 2^-32: exactly representable, always below 1.
    return Generator().Next() * (1.0 / 4294967296.0);
}

int RandomRound(int k) { return static_cast<int>(RoundHalfEven(k * RandomFraction())); }

int64_t RoundHalfEven(double v) {
    if (std::isnan(v)) return 0;
    // Values beyond the 64-bit range have no integer to round to; they saturate.
    if (v >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    double floor = std::floor(v);
    double diff = v - floor; // exact for doubles: both lie within one binade step
    int64_t n = static_cast<int64_t>(floor);
    if (diff > 0.5) return n + 1;
    if (diff < 0.5) return n;
    return (n % 2 == 0) ? n : n + 1;
}

void SeedRandom(uint32_t seed) { Generator().Seed(seed); }

void Randomize() { SeedRandom(HasCurrent() ? Current().TimeOfDayMs() : WallClockTimeOfDayMs()); }

} // namespace platform
