// Bad tile and sound sets: every defect is refused with an EngineError that names the
// file, before any count or size turns into a large allocation, and the list already
// loaded stays as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "platform/Errors.h"
#include "platform/ImageList.h"
#include "robustness/AllocationProbe.h"
#include "support/TestSupport.h"

namespace {

// Little-endian field writers.
void Put16(std::string& s, uint16_t v) { s.append({char(v & 0xFF), char(v >> 8)}); }
// Writes the four bytes lowest first, so 0x01020304 is stored as 04 03 02 01; Put16 does the same
// with two bytes.
void Put32(std::string& s, uint32_t v) {
    for (int i = 0; i < 4; ++i) s.push_back(char((v >> (8 * i)) & 0xFF));
}

// Builds the 12-byte set header: six bytes taken from `magic`, a 16-bit version of 1, then the
// 32-bit entry count. The "unknown version" case relies on the version's low byte being byte 6.
std::string Header(const char* magic, uint32_t count) {
    std::string s(magic, 6);
    Put16(s, 1);
    Put32(s, count);
    return s;
}

// Builds a 16-byte picture header (width, height, flag byte, three zero bytes, a 32-bit field) and
// then its pixels. By default that is w*h*4 bytes. An explicit `pixelBytes` lets a case supply
// fewer or more than the header claims: Picture(4, 4, 1, 63) promises 64 bytes and gives 63.
std::string Picture(uint32_t w, uint32_t h, uint8_t flag = 1, size_t pixelBytes = SIZE_MAX) {
    std::string s;
    Put32(s, w);
    Put32(s, h);
    s.push_back(char(flag));
    s.append(3, '\0');
    Put32(s, 0xFF00FF);
    s.append(pixelBytes == SIZE_MAX ? size_t(w) * h * 4 : pixelBytes, '\x11');
    return s;
}

// Builds a 12-byte sound header (rate, channels, bits, length) and then the data. By default
// exactly `length` bytes follow; `dataBytes` can make the file disagree with that length.
std::string Sound(uint32_t rate, uint16_t channels, uint16_t bits, uint32_t length, size_t dataBytes = SIZE_MAX) {
    std::string s;
    Put32(s, rate);
    Put16(s, channels);
    Put16(s, bits);
    Put32(s, length);
    s.append(dataBytes == SIZE_MAX ? length : dataBytes, '\x80');
    return s;
}

// 72 bytes in all: 12 for the header, 16 + 16 for the 2x2 picture and 16 + 12 for the 1x3 one. The
// second picture has flag 0, which GoodFilesLoad expects to read as not transparent. The sound set
// is 12 + 16 + 20 = 48 bytes.
const std::string kGoodTiles = Header("TVKIMG", 2) + Picture(2, 2) + Picture(1, 3, 0);
const std::string kGoodSounds = Header("TVKSND", 2) + Sound(22050, 1, 8, 4) + Sound(44100, 2, 16, 8);

// Anything above this for one allocation means a count or size was trusted.
constexpr size_t kAllocationCeiling = 1 << 20;

// Each test writes into its own folder named after the test. The lists start with one 5x5 picture
// and one 6-byte sound, so ExpectRefused can tell whether a refused load touched them.
class Sets : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshDir(std::string("robust-sets-") +
                                    ::testing::UnitTest::GetInstance()->current_test_info()->name()) +
              "/";
        tiles.Items.resize(1);
        tiles.Items[0].Picture.SetSize(5, 5);
        sounds.Items.resize(1);
        sounds.Items[0].Data.assign(6, 1);
    }

    // Loads `bytes` as both kinds (the wrong kind must be refused as well); expects a
    // refusal naming the file, no large allocation and the earlier lists kept.
    void ExpectRefused(const std::string& bytes, const std::string& what, bool asTiles) {
        // Tiles always go to graf.dxg and sounds to snd.dxw; `asTiles` picks both the name and the
        // loader used on the same bytes.
        const std::string path = dir + (asTiles ? "graf.dxg" : "snd.dxw");
        testsupport::WriteFile(path, bytes);
        // Reset just before the load, so Largest covers only the allocations made by this load.
        allocprobe::Reset();
        try {
            if (asTiles) tiles.LoadFromFile(path);
            else sounds.LoadFromFile(path);
            // Reached only when LoadFromFile returns; an exception other than EngineError is not
            // caught here and fails the test.
            ADD_FAILURE() << what << ": loaded";
        } catch (const platform::EngineError& e) {
            // The message must contain the full path, not only the file name.
            EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << what << ": " << e.what();
        }
        // The ceiling is 1 << 20 = 1,048,576 bytes. The 8192x8192 case would need 268,435,456
        // bytes for its pixels, so the loader must compare the claimed size with the bytes left
        // before allocating.
        EXPECT_LT(allocprobe::Largest(), kAllocationCeiling) << what;
        // ASSERT returns only from this helper, not from the test. It keeps the Items[0] reads
        // below from running when the count has changed.
        ASSERT_EQ(tiles.Count(), 1) << what;
        EXPECT_EQ(tiles.Items[0].Picture.Width(), 5) << what;
        ASSERT_EQ(sounds.Count(), 1) << what;
        EXPECT_EQ(sounds.Items[0].Data.size(), 6u) << what;
    }

    std::string dir;
    platform::ImageList tiles;
    platform::WaveList sounds;
};

TEST_F(Sets, GoodFilesLoad) {
    testsupport::WriteFile(dir + "graf.dxg", kGoodTiles);
    tiles.LoadFromFile(dir + "graf.dxg");
    ASSERT_EQ(tiles.Count(), 2);
    EXPECT_EQ(tiles.Items[1].Picture.Height(), 3);
    EXPECT_FALSE(tiles.Items[1].Transparent);
    testsupport::WriteFile(dir + "snd.dxw", kGoodSounds);
    sounds.LoadFromFile(dir + "snd.dxw");
    ASSERT_EQ(sounds.Count(), 2);
    EXPECT_EQ(sounds.Items[1].Channels, 2);
}

// Every proper prefix is tried, from the empty file to one byte short: 72 tile files and 48 sound
// files. Each cut point, inside a header or inside data, must be refused.
TEST_F(Sets, TruncationAtEveryByteIsRefused) {
    for (size_t n = 0; n < kGoodTiles.size(); ++n)
        ExpectRefused(kGoodTiles.substr(0, n), "tiles cut at " + std::to_string(n), true);
    for (size_t n = 0; n < kGoodSounds.size(); ++n)
        ExpectRefused(kGoodSounds.substr(0, n), "sounds cut at " + std::to_string(n), false);
}

// Large claims carry few or no pixel bytes, so each file stays small. In the overflow case
// 0x80000000 * 0x80000000 * 4 does not fit in 32 bits.
TEST_F(Sets, BadTileSetsAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"count that would need gigabytes", Header("TVKIMG", 0xFFFFFFFF) + Picture(1, 1)},
        {"count past the end", Header("TVKIMG", 3) + Picture(1, 1) + Picture(1, 1)},
        {"largest picture, no pixels", Header("TVKIMG", 1) + Picture(8192, 8192, 1, 0)},
        {"pixels past the end", Header("TVKIMG", 1) + Picture(4, 4, 1, 63)},
        {"width too large", Header("TVKIMG", 1) + Picture(8193, 1, 1, 0)},
        {"size that overflows 32 bits", Header("TVKIMG", 1) + Picture(0x80000000, 0x80000000, 1, 0)},
        {"empty picture", Header("TVKIMG", 1) + Picture(0, 0)},
        {"zero width", Header("TVKIMG", 1) + Picture(0, 5)},
        {"bad transparency flag", Header("TVKIMG", 1) + Picture(1, 1, 2)},
        {"bytes after the last entry", kGoodTiles + "x"},
        {"unknown version", "TVKIMG\x02" + kGoodTiles.substr(7)},
        {"a sound set", kGoodSounds},
        {"empty file", ""},
    };
    for (const auto& c : cases) ExpectRefused(c.bytes, c.what, true);
}

// "partial frame": two channels of 16 bits make 4-byte frames, and 6 bytes is not a whole number
// of them. "length that would need gigabytes" claims 0xFFFFFFF0 bytes but supplies 16.
TEST_F(Sets, BadSoundSetsAreRefused) {
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"count that would need gigabytes", Header("TVKSND", 0x40000000) + Sound(8000, 1, 8, 0)},
        {"length that would need gigabytes", Header("TVKSND", 1) + Sound(8000, 1, 8, 0xFFFFFFF0, 16)},
        {"data past the end", Header("TVKSND", 1) + Sound(8000, 1, 16, 64, 63)},
        {"partial frame", Header("TVKSND", 1) + Sound(8000, 2, 16, 6)},
        {"rate 0", Header("TVKSND", 1) + Sound(0, 1, 8, 2)},
        {"three channels", Header("TVKSND", 1) + Sound(8000, 3, 8, 3)},
        {"no channels", Header("TVKSND", 1) + Sound(8000, 0, 8, 0)},
        {"twelve bits", Header("TVKSND", 1) + Sound(8000, 1, 12, 2)},
        {"bytes after the last entry", kGoodSounds + "x"},
        {"a tile set", kGoodTiles},
    };
    // Each case is loaded as sounds; the tile set must be refused by the sound loader too.
    for (const auto& c : cases) ExpectRefused(c.bytes, c.what, false);
}

// Empty lists and empty sounds are allowed: a sound of no samples plays nothing.
TEST_F(Sets, EmptyEntriesThatAreAllowed) {
    // The 12-byte header alone, with a count of 0, is a complete set.
    testsupport::WriteFile(dir + "graf.dxg", Header("TVKIMG", 0));
    tiles.LoadFromFile(dir + "graf.dxg");
    EXPECT_EQ(tiles.Count(), 0);
    platform::Surface field;
    field.SetSize(8, 8);
    // Drawing index 0 from the empty list reports false instead of raising.
    EXPECT_FALSE(tiles.Draw(field, 0, 0, 0));
    // A 16-bit sound whose length is 0 has no data bytes and still loads as one entry.
    testsupport::WriteFile(dir + "snd.dxw", Header("TVKSND", 1) + Sound(8000, 1, 16, 0));
    sounds.LoadFromFile(dir + "snd.dxw");
    ASSERT_EQ(sounds.Count(), 1);
    EXPECT_TRUE(sounds.Items[0].Data.empty());
}

} // namespace
