#pragma once
// Fuzz targets: each takes one input of arbitrary bytes, feeds it to one reader or
// evaluator of the engine and returns 0. A target catches the errors the engine raises
// on purpose (EngineError and its kinds); anything else that escapes, and every
// sanitizer report, is a fault.
//
// Each target is a plain function, so the replay driver can call all of them in one
// process; a libFuzzer build compiles one target file with TOLVEK_LIBFUZZER defined,
// which adds the libFuzzer entry forwarding to it.

#include <cstddef>
#include <cstdint>
#include <vector>

using FuzzEntry = int (*)(const uint8_t* data, size_t size);

int FuzzMapLoader(const uint8_t* data, size_t size);
int FuzzSettings(const uint8_t* data, size_t size);
int FuzzTileSet(const uint8_t* data, size_t size);
int FuzzSoundSet(const uint8_t* data, size_t size);
int FuzzPicture(const uint8_t* data, size_t size);
int FuzzExpression(const uint8_t* data, size_t size);
int FuzzScript(const uint8_t* data, size_t size);
int FuzzTmx(const uint8_t* data, size_t size);

// A target's name (its corpus folder under fuzz/corpus/) and entry.
struct FuzzTarget {
    const char* Name;
    FuzzEntry Entry;
};
// Every target, in a fixed order.
const std::vector<FuzzTarget>& AllFuzzTargets();

#ifdef TOLVEK_LIBFUZZER
#define TOLVEK_FUZZ_ENTRY(fn)                                                                                          \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return fn(data, size); }
#else
#define TOLVEK_FUZZ_ENTRY(fn)
#endif
