#pragma once
// Small drawing helpers for the pictures the designer kit draws itself: colours that
// mix and shade, repeatable noise, and pictures written as rows of letters.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace tools::art {

// A colour with 0..255 channels; arithmetic may leave the range, Pack clamps.
struct Rgb {
    int R = 0, G = 0, B = 0;
};

// The surface's 0x00RRGGBB form. A colour that would come out as the colour key is
// moved one step off it, so that drawn pixels never turn transparent by accident.
uint32_t Pack(Rgb c);
Rgb Unpack(uint32_t pixel);
// a at t = 0, b at t = 1 (t clamped to 0..1).
Rgb Mix(Rgb a, Rgb b, double t);
// Every channel times f.
Rgb Scale(Rgb c, double f);
double Clamp01(double v);

// Repeatable noise in [0, 1) for a cell (x, y) and a seed: the same picture every run.
double Noise(int x, int y, uint32_t seed);

// Sets a pixel of s to c (ignored outside the surface).
void Put(platform::Surface& s, int x, int y, Rgb c);
// The colour at (x, y) of s.
Rgb Get(const platform::Surface& s, int x, int y);

// Draws a picture given as rows of letters with its top-left at (x0, y0): each letter
// is looked up in the palette, '.' (or any letter missing from it) leaves the pixel as
// it is. With mirror the rows are read right to left.
void DrawRows(platform::Surface& s, int x0, int y0, const std::vector<std::string>& rows,
              const std::map<char, Rgb>& palette, bool mirror = false);

} // namespace tools::art
