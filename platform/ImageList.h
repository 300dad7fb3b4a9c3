#pragma once
// The tile set (graf.dxg) and the sound set (snd.dxw): numbered lists of pictures and
// wave sounds. docs/formats.md describes both file formats.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace platform {

struct ImageListItem {
    Surface Picture;
    bool Transparent = true; // drawn without TransparentColor pixels
};

class ImageList {
public:
    // Throws EngineError naming the file and what is wrong.
    void LoadFromFile(const std::string& path);
    void SaveToFile(const std::string& path) const;
    int Count() const { return static_cast<int>(Items.size()); }
    // Draws picture n (its first pattern) at (x, y), with its own transparency.
    // Returns false and draws nothing when there is no picture n.
    bool Draw(Surface& dst, int n, int x, int y) const;
    std::vector<ImageListItem> Items;
};

// The mixer plays 16-bit stereo at 44100 Hz; every sound is converted to that before
// it plays. A sound whose converted form would pass kMaxMixerSoundBytes (six minutes)
// is refused when its set is loaded, before anything is converted.
constexpr uint32_t kMixerRate = 44100;
constexpr uint64_t kMaxMixerSoundBytes = 64ull << 20;
// Sample rates a sound may have.
constexpr uint32_t kMinSampleRate = 8000;
constexpr uint32_t kMaxSampleRate = 96000;

struct Wave {
    uint32_t SampleRate = 22050;
    uint16_t Channels = 1;
    uint16_t BitsPerSample = 16; // 8 (unsigned) or 16 (signed little-endian)
    std::vector<uint8_t> Data;   // interleaved PCM
    // Reads a RIFF WAVE file of PCM data. Throws EngineError.
    static Wave LoadWav(const std::string& path);
    // Bytes of the sound once converted to the mixer's format (worked out in 64 bits).
    uint64_t MixerBytes() const;
};

class WaveList {
public:
    void LoadFromFile(const std::string& path); // throws EngineError
    void SaveToFile(const std::string& path) const;
    int Count() const { return static_cast<int>(Items.size()); }
    std::vector<Wave> Items;
};

} // namespace platform
