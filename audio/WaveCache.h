#pragma once
// Wave sounds converted once to the mixer's format and kept as mixer chunks, so the
// spell sound, played every few seconds, is not converted again at every cast.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/ImageList.h"

struct Mix_Chunk;

namespace audio {

class WaveCache {
public:
    // The chunk of `wave` in 16-bit samples at outRate with outChannels; null when the
    // wave has no whole sample frame or a format that cannot be converted. Entries are
    // found by the wave's address and checked against its size, format and contents,
    // so a sound set loaded again at the same address is converted afresh.
    Mix_Chunk* Get(const platform::Wave& wave, int outRate, int outChannels);
    // Frees every chunk (stopping those playing). Call while the mixer is open.
    void Clear();
    size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        const platform::Wave* Source = nullptr;
        size_t Bytes = 0;
        uint32_t SampleRate = 0;
        uint16_t Channels = 0, BitsPerSample = 0;
        uint64_t Fingerprint = 0;
        int OutRate = 0, OutChannels = 0;
        std::vector<uint8_t> Pcm;      // the chunk's samples; the chunk does not own them
        Mix_Chunk* Chunk = nullptr;
    };
    static constexpr size_t kMaxEntries = 32;   // a sound set's worth; the oldest goes first
    std::list<Entry> entries_;                  // most recently used first
};

} // namespace audio
