// Drawing on surfaces: clipping and colour keys of Draw, scaling, the wave draw, text,
// and reading and writing picture files.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/Codec.h"
#include "support/TestSupport.h"

using platform::kMagenta;
using platform::Rect;
using platform::Surface;

namespace {

// Fill of every target, so an untouched pixel differs from a drawn one; at the sizes used here
// Pattern could only produce this value at column 85 of row 17.
constexpr uint32_t kBackground = 0x123456;

// A w x h picture whose every pixel is distinct, with colour-key pixels on a diagonal.
Surface Pattern(int w, int h) {
    Surface s;
    s.SetSize(w, h);
    // Pixel (x, y) is 0x010000*(y+1) + (x+1), so (2, 0) is 0x010003; with both sizes under 255 the
    // two counts never carry into each other, and every off-diagonal pixel stays distinct.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) s.SetPixel(x, y, (x == y) ? kMagenta : 0x010000 * (y + 1) + (x + 1));
    return s;
}

Surface Filled(int w, int h, uint32_t color = kBackground) {
    Surface s;
    s.SetSize(w, h);
    s.Fill(color);
    return s;
}

// Pixel-by-pixel meaning of a draw: each source pixel inside both src and the source
// surface lands at its offset from (x, y), if that is inside the target.
Surface ModelDraw(Surface to, int x, int y, const Surface& from, Rect src, bool transparent) {
    // to arrives as a copy and out is a further copy, while from is only read, so modelling a
    // surface drawn onto itself reads the source as it was before any write.
    Surface out = to;
    for (int sy = 0; sy < from.Height(); ++sy)
        for (int sx = 0; sx < from.Width(); ++sx) {
            // Pixels outside src are skipped, and pixels outside the source surface are never
            // visited, so a src reaching past the surface does not move the rest: with x = y = 4
            // and src {-2, -3, 3, 2}, source (0, 0) lands at (6, 7). An inverted src passes
            // nothing.
            if (sx < src.Left || sy < src.Top || sx >= src.Right || sy >= src.Bottom) continue;
            // Summed in 64 bits because the huge case's coordinates overflow int; there dx =
            // -2000000000 + 0 + 2000000000 = 0, so the source lands at the target's origin.
            int64_t dx = int64_t(x) + sx - src.Left, dy = int64_t(y) + sy - src.Top;
            if (dx < 0 || dy < 0 || dx >= to.Width() || dy >= to.Height()) continue;
            uint32_t p = from.Pixel(sx, sy);
            // Both the pixel and the key are cut to their low 24 bits before comparing.
            if (transparent && (p & 0xFFFFFF) == (from.TransparentColor & 0xFFFFFF)) continue;
            out.SetPixel(int(dx), int(dy), p);
        }
    return out;
}

struct DrawCase {
    const char* Name;
    int X, Y;
    Rect Src;
};

// Rectangles are Left, Top, Right, Bottom, with Right and Bottom exclusive, drawn from a 6 x 5
// source onto a 10 x 8 target.
const DrawCase kDrawCases[] = {
    {"whole inside", 2, 3, {0, 0, 6, 5}},
    {"part of source", 1, 1, {2, 1, 5, 4}},
    {"negative position", -3, -2, {0, 0, 6, 5}},
    {"past right and bottom", 8, 6, {0, 0, 6, 5}},
    {"source starts before the source surface", 4, 4, {-2, -3, 3, 2}},
    {"source ends past the source surface", 0, 0, {3, 2, 20, 30}},
    {"both outside at once", -1, -1, {-2, -2, 9, 9}},
    {"entirely left of target", -10, 0, {0, 0, 6, 5}},
    {"entirely below target", 0, 20, {0, 0, 6, 5}},
    {"source entirely outside source", 0, 0, {7, 0, 9, 5}},
    {"empty source rectangle", 0, 0, {3, 3, 3, 5}},
    {"inverted source rectangle", 0, 0, {5, 4, 1, 1}},
    {"huge rectangle", -2000000000, -2000000000, {-2000000000, -2000000000, 2000000000, 2000000000}},
};

TEST(SurfaceDraw, ClipsLikeThePixelModel) {
    const Surface from = Pattern(6, 5);
    for (bool transparent : {false, true})
        for (const DrawCase& c : kDrawCases) {
            Surface to = Filled(10, 8);
            Surface expected = ModelDraw(to, c.X, c.Y, from, c.Src, transparent);
            to.Draw(c.X, c.Y, from, c.Src, transparent);
            EXPECT_EQ(to.Pixels(), expected.Pixels()) << c.Name << (transparent ? " (keyed)" : " (opaque)");
        }
}

TEST(SurfaceDraw, ColourKeyComparesLow24BitsOfTheSourceKey) {
    Surface from;
    from.SetSize(4, 1);
    from.TransparentColor = 0xFF00FF00; // only 0x00FF00 counts
    // Pixels 0 and 3 match the key and keep the background; 0x00FF01 differs in its lowest bit,
    // and kMagenta is drawn because the key comes from from.TransparentColor, not a fixed colour.
    from.Pixels() = {0x00FF00, 0x00FF01, kMagenta, 0x00FF00};
    Surface to = Filled(4, 1);
    to.Draw(0, 0, from, {0, 0, 4, 1}, true);
    EXPECT_EQ(to.Pixels(), (std::vector<uint32_t>{kBackground, 0x00FF01, kMagenta, kBackground}));
    // An opaque draw ignores the key, and as both surfaces are 4 x 1 at offset 0 the target ends
    // equal to the source.
    to.Draw(0, 0, from, {0, 0, 4, 1}, false);
    EXPECT_EQ(to.Pixels(), from.Pixels());
}

TEST(SurfaceDraw, KeyedRowsLongerThanAVectorBlock) {
    // Rows of odd lengths exercise the vector part and the tail of the keyed copy.
    for (int w : {1, 7, 8, 9, 17, 33}) {
        Surface from = Pattern(w, 3);
        Surface to = Filled(w, 3);
        Surface expected = ModelDraw(to, 0, 0, from, {0, 0, w, 3}, true);
        to.Draw(0, 0, from, {0, 0, w, 3}, true);
        EXPECT_EQ(to.Pixels(), expected.Pixels()) << "width " << w;
    }
}

TEST(SurfaceDraw, OntoItselfWithOverlapReadsTheOriginal) {
    for (bool transparent : {false, true}) {
        Surface s = Pattern(8, 6);
        Surface expected = ModelDraw(s, 2, 1, s, {0, 0, 6, 5}, transparent);
        // The copy lands one row down and two columns right of where it reads; copying in place
        // from the top would read rows it had already overwritten.
        s.Draw(2, 1, s, {0, 0, 6, 5}, transparent);
        EXPECT_EQ(s.Pixels(), expected.Pixels());
    }
}

TEST(SurfaceDraw, EmptySurfacesDrawAndReceiveNothing) {
    Surface empty;
    Surface to = Filled(4, 4);
    to.Draw(0, 0, empty, {0, 0, 4, 4}, false);
    to.StretchDraw({0, 0, 4, 4}, empty, {0, 0, 4, 4});
    EXPECT_EQ(to.Pixels(), Filled(4, 4).Pixels());
    // As a target, an empty surface takes every kind of draw without throwing and stays empty.
    empty.Draw(0, 0, to, {0, 0, 4, 4}, false);
    empty.StretchDraw({0, 0, 4, 4}, to, {0, 0, 4, 4});
    empty.WaveDraw({0, 0, 4, 4}, to, {0, 0, 4, 4}, 2, 80, 0);
    empty.TextOut(0, 0, "x", platform::FontFace::Window, 0xFFFFFF);
    EXPECT_TRUE(empty.Empty());
    // Reading outside the size, here any pixel of an empty surface, gives 0.
    EXPECT_EQ(empty.Pixel(0, 0), 0u);
}

TEST(SurfaceBasics, SizeFillAndPixelBounds) {
    Surface s;
    s.SetSize(3, 2);
    EXPECT_EQ(s.Pixels(), std::vector<uint32_t>(6, 0));
    s.Fill(0xFFABCDEF); // stored as 0x00RRGGBB
    EXPECT_EQ(s.Pixel(2, 1), 0xABCDEFu);
    // Writes outside 3 x 2 are dropped, so all six pixels keep the fill.
    s.SetPixel(-1, 0, 1);
    s.SetPixel(3, 0, 1);
    s.SetPixel(0, 2, 1);
    EXPECT_EQ(s.Pixels(), std::vector<uint32_t>(6, 0xABCDEF));
    EXPECT_EQ(s.Pixel(-1, 0), 0u);
    EXPECT_EQ(s.Pixel(0, 5), 0u);
    s.SetSize(0, 5);
    EXPECT_TRUE(s.Empty());
    // 100000 x 100000 is 10^10 pixels; SetSize refuses it with EngineError.
    EXPECT_THROW(s.SetSize(100000, 100000), platform::EngineError);
}

// Nearest-neighbour meaning of a stretch: destination pixel (i, j) of dst shows source
// (src.Left + i*sw/dw, src.Top + j*sh/dh), keyed, and only if that lies in the source.
Surface ModelStretch(Surface to, Rect dst, const Surface& from, Rect src, const std::vector<int>& shift = {}) {
    Surface out = to;
    int dw = dst.Width(), dh = dst.Height(), sw = src.Width(), sh = src.Height();
    // Any rectangle without area, inverted ones included, draws nothing.
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return out;
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
            // Floor of i*sw/dw in 64 bits; with dw = 10 and sw = 7, column 9 takes 63 / 10 = 6,
            // that is source column src.Left + 6.
            int sx = src.Left + int(int64_t(i) * sw / dw), sy = src.Top + int(int64_t(j) * sh / dh);
            if (sx < 0 || sy < 0 || sx >= from.Width() || sy >= from.Height()) continue;
            uint32_t p = from.Pixel(sx, sy);
            // The stretch model always applies the key; StretchDraw takes no flag for it.
            if ((p & 0xFFFFFF) == from.TransparentColor) continue;
            // shift moves row j sideways as WaveDraw does; pixels pushed off the target are
            // dropped by SetPixel.
            out.SetPixel(dst.Left + i + (shift.empty() ? 0 : shift[j]), dst.Top + j, p);
        }
    return out;
}

TEST(SurfaceStretch, DoublesEachPixel) {
    Surface from;
    from.SetSize(2, 2);
    from.Pixels() = {1, 2, 3, kMagenta};
    Surface to = Filled(4, 4);
    // Each source pixel covers a 2 x 2 block since i*2/4 gives 0, 0, 1, 1; the bottom-right block
    // keeps the background, so a new surface's key matches kMagenta.
    to.StretchDraw({0, 0, 4, 4}, from, {0, 0, 2, 2});
    const uint32_t B = kBackground;
    EXPECT_EQ(to.Pixels(), (std::vector<uint32_t>{1, 1, 2, 2, 1, 1, 2, 2, 3, 3, B, B, 3, 3, B, B}));
}

TEST(SurfaceStretch, HalvesByTakingEverySecondPixel) {
    Surface from = Pattern(4, 4);
    Surface to = Filled(2, 2);
    // i*4/2 = 2i, so target (1, 0) shows source (2, 0) and (0, 1) shows (0, 2).
    to.StretchDraw({0, 0, 2, 2}, from, {0, 0, 4, 4});
    // (0,0) is the key on the diagonal; (2,2) too.
    EXPECT_EQ(to.Pixels(), (std::vector<uint32_t>{kBackground, from.Pixel(2, 0), from.Pixel(0, 2), kBackground}));
}

TEST(SurfaceStretch, MatchesTheModelWhenClippedAndScaled) {
    const Surface from = Pattern(7, 5);
    // In the last case only target columns 0 to 9 are visible, at i = 100000 to 100009 of a
    // 200000-wide destination, and each shows source column i*7/200000 = 3.
    const std::vector<std::pair<Rect, Rect>> cases = {
        {{0, 0, 10, 8}, {0, 0, 7, 5}},  // up, uneven factors
        {{-5, -3, 9, 7}, {1, 1, 6, 4}}, // destination reaching out top-left
        {{4, 3, 40, 30}, {0, 0, 7, 5}}, // out bottom-right
        {{0, 0, 3, 2}, {0, 0, 7, 5}},   // down
        {{1, 1, 9, 7}, {-2, -1, 9, 8}}, // source reaching outside the source
        {{0, 0, 10, 8}, {3, 3, 4, 4}},  // one pixel spread over all
        {{-100000, 0, 100000, 8}, {0, 0, 7, 5}},
    };
    for (const auto& [dst, src] : cases) {
        Surface to = Filled(10, 8);
        Surface expected = ModelStretch(to, dst, from, src);
        to.StretchDraw(dst, from, src);
        EXPECT_EQ(to.Pixels(), expected.Pixels()) << dst.Left << "," << dst.Top << " " << src.Left << "," << src.Top;
    }
}

TEST(SurfaceStretch, RectanglesWithoutAreaDrawNothing) {
    const Surface from = Pattern(4, 4);
    const std::vector<std::pair<Rect, Rect>> cases = {
        {{0, 0, 0, 4}, {0, 0, 4, 4}}, {{0, 0, 4, 0}, {0, 0, 4, 4}}, {{3, 0, 1, 4}, {0, 0, 4, 4}},
        {{0, 0, 4, 4}, {0, 0, 0, 4}}, {{0, 0, 4, 4}, {0, 2, 4, 2}}, {{0, 0, 4, 4}, {4, 0, 2, 4}},
    };
    for (const auto& [dst, src] : cases) {
        Surface to = Filled(4, 4);
        to.StretchDraw(dst, from, src);
        to.WaveDraw(dst, from, src, 2, 80, 0);
        EXPECT_EQ(to.Pixels(), Filled(4, 4).Pixels());
    }
}

TEST(SurfaceWave, AmplitudeZeroIsAStretch) {
    const Surface from = Pattern(6, 6);
    Surface a = Filled(12, 12), b = Filled(12, 12);
    // With amplitude 0 neither the wave length 80 nor the phase 37 has any effect.
    a.WaveDraw({1, 1, 11, 12}, from, {0, 0, 6, 6}, 0, 80, 37);
    b.StretchDraw({1, 1, 11, 12}, from, {0, 0, 6, 6});
    EXPECT_EQ(a.Pixels(), b.Pixels());
}

TEST(SurfaceWave, RowsFollowTheSineFromTheDestinationTop) {
    // Wave length 8, phase 64 (a quarter turn): shifts by row are round(3*sin(2pi*(j/8 + 1/4)))
    // = 3, 2, 0, -2, -3, -2, 0, 2.
    const Surface from = Pattern(6, 8);
    const std::vector<int> shift = {3, 2, 0, -2, -3, -2, 0, 2};
    Surface to = Filled(12, 10);
    // Destination and source are both 6 x 8, so the scale is 1 and only the shift moves pixels;
    // row j counts from the destination top at y = 1.
    Surface expected = ModelStretch(to, {3, 1, 9, 9}, from, {0, 0, 6, 8}, shift);
    to.WaveDraw({3, 1, 9, 9}, from, {0, 0, 6, 8}, 3, 8, 64);
    EXPECT_EQ(to.Pixels(), expected.Pixels());
    // A shifted row lands shifted, also where it leaves the surface on the left.
    Surface edge = Filled(6, 8);
    edge.WaveDraw({0, 0, 6, 8}, from, {0, 0, 6, 8}, 3, 8, 64);
    // Row 0 shifts by 3, so x = 3 shows source (0, 0); that pixel is on Pattern's diagonal, so the
    // key leaves the background.
    EXPECT_EQ(edge.Pixel(3, 0), from.Pixel(0, 0) == kMagenta ? kBackground : from.Pixel(0, 0));
    // Row 4 shifts by -3: x = 0 shows source (3, 4), and source columns 0 to 2 of that row fall
    // off the left edge.
    EXPECT_EQ(edge.Pixel(0, 4), from.Pixel(3, 4));
}

TEST(SurfaceWave, NonPositiveWaveLengthLeavesRowsInPlace) {
    const Surface from = Pattern(5, 5);
    Surface a = Filled(8, 8), b = Filled(8, 8);
    // Wave length 0 with amplitude 2 and phase 10 still matches a plain stretch.
    a.WaveDraw({0, 0, 8, 8}, from, {0, 0, 5, 5}, 2, 0, 10);
    b.StretchDraw({0, 0, 8, 8}, from, {0, 0, 5, 5});
    EXPECT_EQ(a.Pixels(), b.Pixels());
}

// Text needs the font files; runs without them skip.
class SurfaceText : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP in SetUp skips the test body too, so every text test needs both font files.
        for (auto face : {platform::FontFace::Window, platform::FontFace::SmallFonts})
            if (!std::filesystem::exists(platform::codec::FontPath(face)))
                GTEST_SKIP() << "font missing: " << platform::codec::FontPath(face);
        // The code page is process-wide; 1254 makes 0xDD the dotted capital the baseline test
        // draws.
        platform::SetCodePage(1254);
    }
    // Rows that hold a pixel of `color`, first and last; -1 when none.
    static std::pair<int, int> InkRows(const Surface& s, uint32_t color) {
        int first = -1, last = -1;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.Pixel(x, y) == color) {
                    if (first < 0) first = y;
                    last = y;
                }
        return {first, last};
    }
};

TEST_F(SurfaceText, DrawsOnlyGlyphPixelsInExactlyTheColour) {
    for (auto face : {platform::FontFace::Window, platform::FontFace::SmallFonts}) {
        Surface s = Filled(60, 24);
        // Ink must start at or after (3, 4) and cover more than 20 pixels; any pixel that is
        // neither ink nor the background counts as other.
        s.TextOut(3, 4, "HP: 12", face, 0xFFFFFF);
        int ink = 0, other = 0;
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x) {
                uint32_t p = s.Pixel(x, y);
                if (p == 0xFFFFFF) {
                    ++ink;
                    EXPECT_GE(x, 3);
                    EXPECT_GE(y, 4);
                } else if (p != kBackground) ++other;
            }
        EXPECT_GT(ink, 20);
        EXPECT_EQ(other, 0); // no anti-aliasing, no background box
    }
}

TEST_F(SurfaceText, SameTextInAnotherColourAndPlace) {
    // The cache keeps the glyph shape; the colour and position come with each call.
    Surface a = Filled(50, 20), b = Filled(50, 20);
    a.TextOut(0, 0, "Magic: 5", platform::FontFace::Window, 0xFFFFFF);
    b.TextOut(2, 1, "Magic: 5", platform::FontFace::Window, 0x00FF00);
    // The repeat draws the same glyphs again in the same colour; as ink is set rather than
    // blended, the pixels stay as after one call.
    b.TextOut(2, 1, "Magic: 5", platform::FontFace::Window, 0x00FF00);
    // The 48 x 19 window keeps b's shifted reads inside its 50 x 20 size; ink in a and b must
    // agree pixel for pixel.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 48; ++x)
            EXPECT_EQ(a.Pixel(x, y) == 0xFFFFFF, b.Pixel(x + 2, y + 1) == 0x00FF00) << x << "," << y;
}

TEST_F(SurfaceText, AccentsAboveCapitalsDoNotMoveTheBaseline) {
    // 0xDD is İ in the Turkish code page: its dot reaches above the ascent.
    Surface plain = Filled(40, 30), dotted = Filled(40, 30);
    plain.TextOut(2, 10, "HH", platform::FontFace::Window, 0xFFFFFF);
    dotted.TextOut(2, 10, "HH\xDD", platform::FontFace::Window, 0xFFFFFF);
    // Columns 0 to 13 cover the two H's; the added letter must leave them where they were.
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 14; ++x) EXPECT_EQ(plain.Pixel(x, y), dotted.Pixel(x, y)) << x << "," << y;
    // A smaller first ink row means the dot reaches higher than any ink of HH.
    EXPECT_LT(InkRows(dotted, 0xFFFFFF).first, InkRows(plain, 0xFFFFFF).first);
}

TEST_F(SurfaceText, ClipsAtEveryEdgeAndIgnoresEmptyText) {
    Surface s = Filled(8, 6);
    // Text beginning above and left of the surface is clipped, not moved in.
    s.TextOut(-4, -5, "Current Spell: Fire - 46", platform::FontFace::Window, 0xFFFFFF);
    s.TextOut(5, 4, "Current Spell", platform::FontFace::SmallFonts, 0xFFFFFF);
    s.TextOut(0, 0, "", platform::FontFace::Window, 0xFFFFFF);
    s.TextOut(0, 0, std::string(10000, 'W'), platform::FontFace::Window, 0xFFFFFF);
    for (const char* odd : {" ", "a\nb\r\tc", "\x01\x81\xFF"})
        s.TextOut(0, 0, odd, platform::FontFace::SmallFonts, 0xFFFFFF);
    // Width stays 8 and the clipped calls still left some ink.
    EXPECT_EQ(s.Width(), 8);
    EXPECT_NE(InkRows(s, 0xFFFFFF).first, -1);
}

// --- picture files ---

std::string Scratch(const std::string& name) { return testsupport::FreshDir("surface-" + name); }

// A minimal PNG writer (RGBA, stored deflate blocks), independent of the engine's.
uint32_t Crc(const std::string& bytes) {
    // CRC-32 as PNG chunks use it, one bit at a time; 0 - (c & 1) is all ones when the low bit is
    // set, so the polynomial is applied only then.
    uint32_t c = 0xFFFFFFFF;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}
void Be32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
}
void Chunk(std::string& png, const char* type, const std::string& data) {
    // The length counts the data only, while the CRC covers the type and the data.
    Be32(png, uint32_t(data.size()));
    std::string body = std::string(type) + data;
    png += body;
    Be32(png, Crc(body));
}
std::string RgbaPng(int w, int h, const std::vector<uint32_t>& rgba) {
    std::string raw;
    for (int y = 0; y < h; ++y) {
        // Each scanline starts with filter type 0, so the bytes after it are the pixels unchanged.
        raw += '\0';
        // Written big-endian, so 0xRRGGBBAA becomes the R, G, B, A bytes an RGBA scanline expects.
        for (int x = 0; x < w; ++x) Be32(raw, rgba[size_t(y) * w + x]);
    }
    std::string z = "\x78\x01";
    z += '\x01'; // one final stored block
    // A stored block's LEN and its one's complement NLEN follow, each 16 bits little-endian, so
    // raw must stay under 65536 bytes; the 4 x 4 picture below needs 4 * (1 + 16) = 68.
    z += char(raw.size() & 0xFF);
    z += char(raw.size() >> 8);
    z += char(~raw.size() & 0xFF);
    z += char((~raw.size() >> 8) & 0xFF);
    z += raw;
    // Adler-32 of the uncompressed bytes, appended big-endian as zlib requires.
    uint32_t a = 1, b = 0;
    for (unsigned char c : raw) a = (a + c) % 65521, b = (b + a) % 65521;
    Be32(z, (b << 16) | a);
    std::string ihdr;
    Be32(ihdr, uint32_t(w));
    Be32(ihdr, uint32_t(h));
    // Bit depth 8, colour type 6 (RGBA), then compression, filter and interlace methods 0.
    ihdr += std::string("\x08\x06\x00\x00\x00", 5);
    std::string png = "\x89PNG\r\n\x1a\n";
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", "");
    return png;
}

TEST(SurfaceFiles, BmpAndPngRoundTrip) {
    std::string dir = Scratch("roundtrip");
    Surface s = Pattern(13, 7); // 13*3 bytes per row needs BMP row padding
    s.SaveToBmp(dir + "/p.bmp");
    s.SaveToPng(dir + "/p.png");
    for (const char* name : {"/p.bmp", "/p.png"}) {
        Surface back;
        back.LoadFromFile(dir + name);
        EXPECT_EQ(back.Width(), 13);
        EXPECT_EQ(back.Height(), 7);
        EXPECT_EQ(back.Pixels(), s.Pixels()) << name;
    }
}

TEST(SurfaceFiles, PngAlphaBecomesTheColourKey) {
    std::string dir = Scratch("alpha");
    // Red opaque, green with alpha 0 and blue with alpha 0x7F: only the fully opaque pixel keeps
    // its colour, and the half-transparent one becomes the key as well.
    testsupport::WriteFile(dir + "/a.png", RgbaPng(3, 1, {0xFF0000FF, 0x00FF0000, 0x0000FF7F}));
    Surface s;
    s.LoadFromFile(dir + "/a.png");
    EXPECT_EQ(s.Pixels(), (std::vector<uint32_t>{0xFF0000, kMagenta, kMagenta}));
}

TEST(SurfaceFiles, UnreadablePicturesThrowNamingTheFile) {
    std::string dir = Scratch("bad");
    std::string hugeBmp = "BM" + std::string(12, '\0') + std::string("\x28\0\0\0", 4) +
                          std::string("\xA0\x86\x01\0\xA0\x86\x01\0", 8) + std::string(40, '\0');
    std::string tallPng = RgbaPng(1, 1, {0xFFFFFFFF});
    // Byte 20 is the top byte of the IHDR height, after 8 signature bytes and the IHDR length,
    // type and width of 4 bytes each.
    tallPng[20] = '\x7F'; // height 0x7F000001, CRC no longer checked before the size
    // cut.png keeps 50 bytes, past the 33 of signature and IHDR, so it breaks off inside IDAT;
    // cut.bmp is cut from a file the engine wrote itself.
    const std::vector<std::pair<std::string, std::string>> files = {
        {"empty.bmp", ""},
        {"text.bmp", "this is not a picture"},
        {"huge.bmp", hugeBmp},
        {"tall.png", tallPng},
        {"cut.png", RgbaPng(4, 4, std::vector<uint32_t>(16, 0xFFFFFFFF)).substr(0, 50)},
        {"cut.bmp",
         [] {
             std::string dir2 = Scratch("cutsrc");
             Pattern(9, 9).SaveToBmp(dir2 + "/x.bmp");
             return testsupport::ReadFile(dir2 + "/x.bmp").substr(0, 100);
         }()},
    };
    for (const auto& [name, content] : files) {
        testsupport::WriteFile(dir + "/" + name, content);
        Surface s;
        try {
            s.LoadFromFile(dir + "/" + name);
            ADD_FAILURE() << name << " loaded";
        } catch (const platform::EngineError& e) {
            // The error message must name the file it failed on.
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    Surface s;
    // A missing file, saving an empty surface and saving into a directory that does not exist also
    // throw EngineError.
    EXPECT_THROW(s.LoadFromFile(dir + "/missing.bmp"), platform::EngineError);
    EXPECT_THROW(Surface().SaveToPng(dir + "/empty.png"), platform::EngineError);
    EXPECT_THROW(Pattern(2, 2).SaveToBmp(dir + "/no/such/dir/x.bmp"), platform::EngineError);
}

} // namespace
