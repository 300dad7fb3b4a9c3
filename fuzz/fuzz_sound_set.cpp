// The sound-set reader: the bytes as snd.dxw, then every sound's samples walked and
// converted to the mixer's format, as a cast converts the spell sound.

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "audio/WaveCache.h"
#include "platform/Errors.h"
#include "platform/ImageList.h"

int FuzzSoundSet(const uint8_t* data, size_t size) {
    FuzzWorld::Write("snd.dxw", data, size);
    platform::WaveList list;
    try {
        list.LoadFromFile(FuzzWorld::Dir() + "snd.dxw");
    } catch (const platform::EngineError&) {
        return 0;
    }
    unsigned sum = 0;
    for (const platform::Wave& w : list.Items) {
        const size_t frame = size_t(w.Channels) * w.BitsPerSample / 8;
        if (frame == 0 || w.Data.size() % frame != 0) __builtin_trap(); // a sound must hold whole frames
        for (uint8_t b : w.Data) sum += b;
    }
    // Without an open mixer no chunk is made, but every conversion runs.
    audio::WaveCache cache;
    for (const platform::Wave& w : list.Items) cache.Get(w, int(platform::kMixerRate), 2);
    cache.Clear();
    return sum == 0xFFFFFFFFu ? 1 : 0;
}

TOLVEK_FUZZ_ENTRY(FuzzSoundSet)
