#pragma once
// The engine's one pseudo-random generator: wandering, character rolls, spell hits
// and the script function Random all draw from it.

#include <cstdint>

namespace platform {

// A fraction in [0, 1).
double RandomFraction();
// The nearest integer to k * RandomFraction(), a tie going to the even neighbour.
int RandomRound(int k);
// The nearest integer to v, ties to even (the rounding every part of the engine uses).
int64_t RoundHalfEven(double v);
// Sets the generator's state from a number (tests fix it this way).
void SeedRandom(uint32_t seed);
// Re-seeds from the time of day of the platform clock in milliseconds: two re-seeds in
// the same millisecond give the same following draws.
void Randomize();

} // namespace platform
