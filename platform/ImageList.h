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
    bool Transparent = true;             // drawn without TransparentColor pixels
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

struct Wave {
    uint32_t SampleRate = 22050;
    uint16_t Channels = 1;
    uint16_t BitsPerSample = 16;          // 8 (unsigned) or 16 (signed little-endian)
    std::vector<uint8_t> Data;           // interleaved PCM
    // Reads a RIFF WAVE file of PCM data. Throws EngineError.
    static Wave LoadWav(const std::string& path);
};

class WaveList {
public:
    void LoadFromFile(const std::string& path);   // throws EngineError
    void SaveToFile(const std::string& path) const;
    int Count() const { return static_cast<int>(Items.size()); }
    std::vector<Wave> Items;
};

} // namespace platform
