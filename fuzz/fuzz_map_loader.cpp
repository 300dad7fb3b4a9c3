// The map loader: the bytes as a map file, loaded over a drawn map, then frames with
// the player pushing at the west edge (so the fuzzed link fields are followed) and
// the timers.

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Errors.h"

int FuzzMapLoader(const uint8_t* data, size_t size) {
    FuzzWorld world;
    FuzzWorld::Write("maps/fuzz.map", data, size);
    world.Frame();
    try {
        world.Form->LoadMap("fuzz.map");
    } catch (const platform::EngineError&) {
        // A short file: the error a short map raises; the frame still runs below.
    }
    world.Frame();
    platform::InputStates left;
    left.set(platform::isLeft);
    world.Backend->SetInput(left);
    world.Frame();
    world.Backend->SetInput(platform::InputStates{});
    world.Frame();
    world.Ticks();
    world.Frame();
    return 0;
}

TOLVEK_FUZZ_ENTRY(FuzzMapLoader)
