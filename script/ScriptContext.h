#pragma once
// What an interpreter reaches beyond the world tables: the game's window, the platform
// that shows its boxes and sleeps, the clock its date functions read, and the random
// generator of Random and "randomize". Whoever runs a piece may name its own; what it
// leaves unnamed is taken, at each use, from the engine's globals as the game has them.

#include "platform/Platform.h"

class TForm1;

// The date and time of day Time(), Date(), Year(), Month() and Day() read.
class ScriptClock {
public:
    virtual ~ScriptClock() = default;
    virtual platform::LocalDateTime Now() = 0;
};

// The generator Random draws from and "randomize" re-seeds.
class ScriptRandom {
public:
    virtual ~ScriptRandom() = default;
    virtual double Fraction() = 0; // in [0, 1)
    virtual void Randomize() = 0;  // re-seeds from the time of day
};

struct ScriptContext {
    // The window the commands act on (music, maps, labels, the cursor, new sprites);
    // unnamed: Form1. Without a window those commands do nothing.
    TForm1* Window = nullptr;
    // Boxes, sleeping and the cursor; unnamed: the window's platform, else the current
    // one. Without a platform no box shows and nothing sleeps.
    platform::Backend* Platform = nullptr;
    // Unnamed: the platform's clock, else the system clock.
    ScriptClock* Clock = nullptr;
    // Unnamed: the engine's one generator (platform/Random.h).
    ScriptRandom* Random = nullptr;

    // What each resolves to now.
    TForm1* WindowNow() const;
    platform::Backend* PlatformNow() const;
    platform::LocalDateTime Now() const;
    double RandomFraction() const;
    void Randomize() const;
};
