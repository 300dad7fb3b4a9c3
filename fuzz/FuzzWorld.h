#pragma once
// The world one fuzz input runs in: a headless back end whose boxes are recorded and
// answered at once, a main window in the state start-up leaves (TileSize 16, sized
// surfaces, three tile-set pictures, one animated tile, the player standing), the
// world tables zero-filled and a scratch game-data folder. Built afresh for every
// input, so no input sees another's state.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/Form1.h"
#include "platform/headless/HeadlessBackend.h"

// Statements (and loop passes) one input may run before the run ends with an error.
constexpr long long kFuzzStatementBudget = 4000;

class FuzzWorld {
public:
    FuzzWorld();
    ~FuzzWorld();
    FuzzWorld(const FuzzWorld&) = delete;
    FuzzWorld& operator=(const FuzzWorld&) = delete;

    // The scratch game-data folder of this process, ending with "/".
    static const std::string& Dir();
    // Writes the bytes as a file under Dir() (`relative` uses "/").
    static void Write(const std::string& relative, const uint8_t* data, size_t size);
    static void Write(const std::string& relative, const std::string& text);

    // One frame as the frame timer runs it; an EngineError ends it as the error box would.
    void Frame();
    // Both window timers once, as the message loop dispatches them.
    void Ticks();

    platform::Options Options;
    std::unique_ptr<platform::HeadlessBackend> Backend;
    std::unique_ptr<TForm1> Form;
};
