// Colour arithmetic, noise and letter pictures for the kit's own drawings.

#include "tools/PixelArt.h"

#include <algorithm>

namespace tools::art {

namespace {
int Clamp255(int v) { return std::clamp(v, 0, 255); }
} // namespace

uint32_t Pack(Rgb c) {
    uint32_t p = (uint32_t(Clamp255(c.R)) << 16) | (uint32_t(Clamp255(c.G)) << 8) | uint32_t(Clamp255(c.B));
    // Only an exact match with the colour key changes: Pack clamps each channel first, so any
    // colour that lands on the key is drawn as 0xFE00FE instead.
    if (p == platform::kMagenta) p = 0xFE00FE;
    return p;
}

Rgb Unpack(uint32_t pixel) { return {int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)}; }

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

Rgb Mix(Rgb a, Rgb b, double t) {
    t = Clamp01(t);
    // Adds 0.5 before truncating so in-range results round to nearest: Mix of R 0 and 255 at t 0.5
    // gives int(128.0) = 128.
    auto lerp = [t](int x, int y) { return int(x + (y - x) * t + 0.5); };
    return {lerp(a.R, b.R), lerp(a.G, b.G), lerp(a.B, b.B)};
}

// Nothing is clamped here; Scale of R 200 by 1.5 gives 300, which Pack later clamps to 255.
Rgb Scale(Rgb c, double f) { return {int(c.R * f + 0.5), int(c.G * f + 0.5), int(c.B * f + 0.5)}; }

double Noise(int x, int y, uint32_t seed) {
    uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 24 bits are divided by 2^24, so the result is at most 0xFFFFFF/16777216 and never
    // reaches 1.
    return double(h & 0xFFFFFF) / 16777216.0;
}

void Put(platform::Surface& s, int x, int y, Rgb c) { s.SetPixel(x, y, Pack(c)); }

Rgb Get(const platform::Surface& s, int x, int y) { return Unpack(s.Pixel(x, y)); }

void DrawRows(platform::Surface& s, int x0, int y0, const std::vector<std::string>& rows,
              const std::map<char, Rgb>& palette, bool mirror) {
    for (size_t y = 0; y < rows.size(); ++y) {
        const std::string& row = rows[y];
        for (size_t x = 0; x < row.size(); ++x) {
            // With mirror, column x takes the letter x places from the row's end, so each row
            // flips within its own length.
            const char letter = mirror ? row[row.size() - 1 - x] : row[x];
            auto it = palette.find(letter);
            if (it != palette.end()) Put(s, x0 + int(x), y0 + int(y), it->second);
        }
    }
}

} // namespace tools::art
