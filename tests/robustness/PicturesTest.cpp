// Bad picture files: sizes that overflow, zero sizes, palette indexes past the palette,
// truncated data, other formats. Each is refused with an EngineError naming the file,
// or (where the decoder may repair it) loads with its stated size.

#include <gtest/gtest.h>

#include <string>

#include "platform/Errors.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

namespace {

void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void Put32Be(std::string& s, uint32_t v) {
    for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// A BMP with a 40-byte info header; `palette` holds 4 bytes per colour.
std::string Bmp(int32_t w, int32_t h, uint16_t bpp, const std::string& pixels, const std::string& palette = "",
                uint32_t compression = 0) {
    std::string info;
    Put32(info, 40);
    Put32(info, uint32_t(w));
    Put32(info, uint32_t(h));
    Put16(info, 1);
    Put16(info, bpp);
    Put32(info, compression);
    Put32(info, uint32_t(pixels.size()));
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, uint32_t(palette.size() / 4));
    Put32(info, 0);
    std::string s = "BM";
    Put32(s, uint32_t(14 + info.size() + palette.size() + pixels.size()));
    Put32(s, 0);
    Put32(s, uint32_t(14 + info.size() + palette.size()));
    return s + info + palette + pixels;
}

// The start of a PNG: signature and IHDR (no image data follows).
std::string PngHead(uint32_t w, uint32_t h) {
    std::string s("\x89PNG\r\n\x1A\n", 8);
    Put32Be(s, 13);
    s += "IHDR";
    Put32Be(s, w);
    Put32Be(s, h);
    s += std::string("\x08\x02\x00\x00\x00", 5);
    Put32Be(s, 0); // checksum, wrong on purpose: the decoder must refuse, not trust
    return s;
}

// Chunks appended to a PNG: the stated length, the type and the bytes (which may be
// fewer than stated); checksums of zero.
std::string PngChunks(std::string png, uint32_t length, const std::string& type, const std::string& data) {
    Put32Be(png, length);
    png += type + data;
    if (data.size() == length) Put32Be(png, 0);
    return png;
}

const std::string kFourColours = std::string("\x00\x00\xFF\x00\x00\xFF\x00\x00\xFF\x00\x00\x00\xFF\x00\xFF\x00", 16);

} // namespace

TEST(Pictures, BadFilesAreRefused) {
    const std::string dir = testsupport::FreshDir("robust-pictures") + "/";
    const struct {
        const char* what;
        std::string bytes;
        bool mayLoad; // the decoder may repair it; then the size must be the stated one
        int w, h;
    } cases[] = {
        {"empty file", "", false, 0, 0},
        {"BMP magic only", "BM", false, 0, 0},
        {"BMP header cut", Bmp(2, 2, 24, std::string(16, '\0')).substr(0, 30), false, 0, 0},
        {"BMP zero width", Bmp(0, 2, 24, std::string(16, '\0')), false, 0, 0},
        {"BMP zero height", Bmp(2, 0, 24, ""), false, 0, 0},
        {"BMP size that overflows", Bmp(0x7FFFFFFF, 0x7FFFFFFF, 32, std::string(16, '\0')), false, 0, 0},
        {"BMP negative width", Bmp(-4, 4, 32, std::string(64, '\0')), false, 0, 0},
        {"BMP minimum height", Bmp(4, INT32_MIN, 32, std::string(64, '\0')), false, 0, 0},
        {"BMP larger than any picture", Bmp(8193, 1, 32, std::string(4, '\0')), false, 0, 0},
        {"BMP pixel data cut", Bmp(64, 64, 24, std::string(100, '\x10')), true, 64, 64},
        {"BMP palette index past the palette", Bmp(4, 1, 8, std::string("\x00\x01\xC8\xFF", 4), kFourColours), true, 4,
         1},
        {"BMP RLE8 past the row", Bmp(4, 2, 8, std::string("\x40\x01\x00\x01", 4), kFourColours, 1), true, 4, 2},
        {"BMP 0 bits per pixel", Bmp(2, 2, 0, std::string(16, '\0')), false, 0, 0},
        {"PNG header cut", PngHead(2, 2).substr(0, 20), false, 0, 0},
        {"PNG zero size", PngHead(0, 0), false, 0, 0},
        {"PNG size that overflows", PngHead(0xFFFFFFFF, 0xFFFFFFFF), false, 0, 0},
        {"PNG without data", PngHead(2, 2), false, 0, 0},
        // Chunks are walked before the decoder sees them (a length past the end once made
        // a decoder warn for ever).
        {"PNG text chunk past the end", PngChunks(PngHead(2, 2), 0x7FFFFFF0, "tEXt", "Comment\0hi"), false, 0, 0},
        {"PNG text chunk of 70000 bytes",
         PngChunks(PngChunks(PngChunks(PngHead(2, 2), 70000, "tEXt", std::string(70000, 'a')), 1, "IDAT", "x"), 0,
                   "IEND", ""),
         false, 0, 0},
        {"PNG ancillary chunk of 2 MB",
         PngChunks(PngChunks(PngChunks(PngHead(2, 2), 2 << 20, "zzZz", std::string(2 << 20, 'a')), 1, "IDAT", "x"), 0,
                   "IEND", ""),
         false, 0, 0},
        {"PNG without its end chunk", PngChunks(PngHead(2, 2), 1, "IDAT", "x"), false, 0, 0},
        {"PNG with no image data", PngChunks(PngHead(2, 2), 0, "IEND", ""), false, 0, 0},
        {"BMP pixel data offset past the end",
         Bmp(2, 2, 24, std::string(16, '\0')).replace(10, 4, "\xFF\xFF\x00\x00", 4), false, 0, 0},
        {"BMP header size past the end", Bmp(2, 2, 24, std::string(16, '\0')).replace(14, 4, "\xFF\xFF\x00\x00", 4),
         false, 0, 0},
        {"vector picture", "<svg width=\"1\" height=\"1\"></svg>", false, 0, 0},
        {"GIF", "GIF89a\x01\x00\x01\x00\x00\x00\x00;", false, 0, 0},
        {"text", "not a picture", false, 0, 0},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "picture.bmp";
        testsupport::WriteFile(path, c.bytes);
        platform::Surface s;
        s.SetSize(3, 3);
        try {
            s.LoadFromFile(path);
            EXPECT_TRUE(c.mayLoad) << c.what << ": loaded";
            EXPECT_EQ(s.Width(), c.w) << c.what;
            EXPECT_EQ(s.Height(), c.h) << c.what;
            EXPECT_EQ(s.Pixels().size(), size_t(c.w) * size_t(c.h)) << c.what;
        } catch (const platform::EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << c.what << ": " << e.what();
            EXPECT_EQ(s.Width(), 3) << c.what << ": a refused file changed the surface";
        }
        platform::Surface field;
        field.SetSize(8, 8);
        field.Draw(0, 0, s, {0, 0, s.Width(), s.Height()}, true);
        field.StretchDraw({0, 0, 8, 8}, s, {0, 0, s.Width(), s.Height()});
    }
}

// A good BMP and a good PNG written by the engine itself still load.
TEST(Pictures, GoodFilesLoad) {
    const std::string dir = testsupport::FreshDir("robust-pictures-good") + "/";
    platform::Surface s;
    s.SetSize(3, 2);
    s.Fill(0x123456);
    s.SaveToBmp(dir + "a.bmp");
    s.SaveToPng(dir + "a.png");
    for (const char* name : {"a.bmp", "a.png"}) {
        platform::Surface t;
        t.LoadFromFile(dir + name);
        EXPECT_EQ(t.Width(), 3) << name;
        EXPECT_EQ(t.Pixel(2, 1), 0x123456u) << name;
    }
}
