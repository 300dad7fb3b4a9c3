#pragma once
// Wave sounds converted once to the output's format and kept as sounds of the output,
// so the spell sound, played every few seconds, is not converted again at every cast.

#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "platform/Audio.h"
#include "platform/ImageList.h"

namespace audio {

class WaveCache {
public:
    // The sound of `wave` in 16-bit samples at outRate with outChannels; null when the
    // wave has no whole sample frame or a format that cannot be converted, or when the
    // output is not open (the conversion still runs). Entries are
    // found by the wave's address and checked against its size, format and contents,
    // so a sound set loaded again at the same address is converted afresh.
    platform::AudioSound* Get(const platform::Wave& wave, int outRate, int outChannels);
    // Frees every sound (stopping those playing). Call while the output is open.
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
        std::vector<uint8_t> Pcm; // the sound's samples; the sound does not own them
        platform::AudioSound* Sound = nullptr;
    };
    static constexpr size_t kMaxEntries = 32; // a sound set's worth; the oldest goes first
    std::list<Entry> entries_;                // most recently used first
};

} // namespace audio
