// A whole script run: the bytes as the script file of a map, its "onEnter" piece run
// as loading the map runs it, then a frame and the timers (its "onLoop" and "onDie"
// pieces). The map of the same name is a zero-filled map, so "load_map" of it runs
// the piece again, nested.

#include <string>

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Errors.h"
#include "script/ScriptValue.h"

int FuzzScript(const uint8_t* data, size_t size) {
    FuzzWorld world;
    static const bool mapWritten = [] {
        FuzzWorld::Write("maps/s.txt", std::string(TMapBlock::Size, '\0'));
        return true;
    }();
    (void)mapWritten;
    FuzzWorld::Write("scripts/s.txt", data, size);
    world.Form->CurrentMap = "s.txt";
    try {
        world.Form->RunPiece("s.txt", "onEnter", ScriptValue::FromInt(0));
    } catch (const platform::EngineError&) {}
    Sprites[1].Script = "s.txt";
    world.Frame();
    world.Ticks();
    world.Frame();
    return 0;
}

TOLVEK_FUZZ_ENTRY(FuzzScript)
