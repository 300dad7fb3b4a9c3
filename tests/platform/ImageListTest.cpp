// The tile set and sound set files, and reading RIFF WAVE sounds: round trips, and
// every kind of damaged file refused with an error that names the file.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "platform/ImageList.h"
#include "support/TestSupport.h"

using platform::ImageList;
using platform::Wave;
using platform::WaveList;

namespace {

// Little-endian encoders for building files by hand: Le16 keeps the low 16 bits as two bytes, low
// byte first, and Le32 joins two Le16 halves, so Le32(0x11223344) is the bytes 44 33 22 11.
std::string Le16(uint32_t v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string Le32(uint32_t v) { return Le16(v & 0xFFFF) + Le16(v >> 16); }

// Covers both shapes and both flag values: item 0 keeps its default flag and key, which the Draw
// test expects to skip its 0xFF00FF pixel; item 1 is transparent with a green key; item 2 is
// opaque though its one pixel is magenta.
ImageList SmallTileSet() {
    ImageList list;
    list.Items.resize(3);
    list.Items[0].Picture.SetSize(2, 1);
    list.Items[0].Picture.Pixels() = {0xFF00FF, 0x112233};
    list.Items[1].Picture.SetSize(1, 2);
    list.Items[1].Picture.Pixels() = {0x00FF00, 0xABCDEF};
    list.Items[1].Picture.TransparentColor = 0x00FF00;
    list.Items[1].Transparent = true;
    list.Items[2].Picture.SetSize(1, 1);
    list.Items[2].Picture.Pixels() = {0xFF00FF};
    list.Items[2].Transparent = false;
    return list;
}

// Item 1 holds 8 bytes, exactly two 4-byte frames of 16-bit stereo, which the write test below
// cuts to 7 to make a length that is not whole frames.
WaveList SmallSoundSet() {
    WaveList list;
    list.Items.resize(2);
    list.Items[0].SampleRate = 22050;
    list.Items[0].Channels = 1;
    list.Items[0].BitsPerSample = 8;
    list.Items[0].Data = {0x80, 0x90, 0x70};
    list.Items[1].SampleRate = 44100;
    list.Items[1].Channels = 2;
    list.Items[1].BitsPerSample = 16;
    list.Items[1].Data = {1, 2, 3, 4, 5, 6, 7, 8};
    return list;
}

// Expects loading `path` to fail with an EngineError whose message names the file.
void ExpectRefused(const std::function<void(const std::string&)>& load, const std::string& path,
                   const std::string& why) {
    // The loader must throw; if load returns, the damaged file was accepted. Only EngineError is
    // caught, so any other exception escapes and fails the test instead of counting as a refusal.
    try {
        load(path);
        ADD_FAILURE() << why << ": loaded";
    } catch (const platform::EngineError& e) {
        // The message must contain the path verbatim, which is why each case writes its own file:
        // the path tells which one was refused.
        EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << why << ": " << e.what();
    }
}

TEST(ImageListFile, RoundTripKeepsPixelsFlagsAndKeys) {
    std::string dir = testsupport::FreshDir("imagelist-roundtrip");
    SmallTileSet().SaveToFile(dir + "/graf.dxg");
    ImageList back;
    back.LoadFromFile(dir + "/graf.dxg");
    ImageList want = SmallTileSet();
    ASSERT_EQ(back.Count(), 3);
    for (int n = 0; n < 3; ++n) {
        EXPECT_EQ(back.Items[n].Picture.Width(), want.Items[n].Picture.Width());
        EXPECT_EQ(back.Items[n].Picture.Pixels(), want.Items[n].Picture.Pixels());
        EXPECT_EQ(back.Items[n].Picture.TransparentColor, want.Items[n].Picture.TransparentColor);
        EXPECT_EQ(back.Items[n].Transparent, want.Items[n].Transparent);
    }
    // An empty list is a valid file too.
    ImageList().SaveToFile(dir + "/none.dxg");
    // Loading into a list that already holds three items and getting zero shows a load replaces
    // the list rather than appending to it.
    back.LoadFromFile(dir + "/none.dxg");
    EXPECT_EQ(back.Count(), 0);
}

TEST(ImageListFile, DrawUsesEachPicturesOwnTransparency) {
    ImageList list = SmallTileSet();
    platform::Surface to;
    to.SetSize(3, 3);
    // Background 0x000001 is a colour none of the pictures uses, so every pixel left untouched is
    // recognisable; the surface is read row by row, index y*3+x.
    to.Fill(0x000001);
    EXPECT_TRUE(list.Draw(to, 0, 0, 0)); // magenta key left out
    EXPECT_TRUE(list.Draw(to, 1, 2, 1)); // its own key, green, left out
    EXPECT_TRUE(list.Draw(to, 2, 0, 2)); // opaque: magenta drawn
    // Draw takes the picture index, then x and y: item 0 at (0,0) leaves index 0 and writes
    // 0x112233 at 1; item 1 (1x2) at (2,1) skips its green at index 5 and writes 0xABCDEF at 8;
    // item 2 at (0,2) writes magenta at 6.
    EXPECT_EQ(to.Pixels(), (std::vector<uint32_t>{0x000001, 0x112233, 0x000001, 0x000001, 0x000001, 0x000001, 0xFF00FF,
                                                  0x000001, 0xABCDEF}));
    for (int n : {-1, 3, 1000}) EXPECT_FALSE(list.Draw(to, n, 0, 0)) << n;
}

TEST(ImageListFile, TruncationAtEveryByteIsRefused) {
    std::string dir = testsupport::FreshDir("imagelist-cut");
    SmallTileSet().SaveToFile(dir + "/full.dxg");
    const std::string full = testsupport::ReadFile(dir + "/full.dxg");
    auto load = [](const std::string& p) { ImageList().LoadFromFile(p); };
    // Every proper prefix, from the empty file up to one byte short, must be refused.
    for (size_t len = 0; len < full.size(); ++len) {
        std::string path = dir + "/cut" + std::to_string(len) + ".dxg";
        testsupport::WriteFile(path, full.substr(0, len));
        ExpectRefused(load, path, "cut at " + std::to_string(len));
    }
    // A full file plus one byte is refused too, so the loader must consume exactly the file's
    // length; a file that does not exist fails with the same error type.
    testsupport::WriteFile(dir + "/long.dxg", full + "x");
    ExpectRefused(load, dir + "/long.dxg", "trailing byte");
    ExpectRefused(load, dir + "/missing.dxg", "missing file");
}

TEST(ImageListFile, CorruptHeadersAreRefused) {
    std::string dir = testsupport::FreshDir("imagelist-corrupt");
    // Header: a six-byte magic, a 16-bit version 1, then a 32-bit count.
    const std::string head = "TVKIMG" + Le16(1);
    // Entry layout: 32-bit width and height, a flag byte padded to four bytes, a 32-bit key, then
    // the pixels, four bytes each.
    auto entry = [](uint32_t w, uint32_t h, uint8_t flag) {
        return Le32(w) + Le32(h) + std::string{char(flag), 0, 0, 0} + Le32(0xFF00FF);
    };
    // Worked sizes: 0xFFFFFFFF entries with one present; 0x10000 by 0x10000 is 2^32 pixels; 0x8000
    // by 0x8000 is 2^30 pixels whose 4-byte size, 2^32 bytes, overflows 32 bits; a 2x2 picture
    // needs 16 pixel bytes but gets 15.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bad magic", "TVKSND" + Le16(1) + Le32(0)},
        {"unknown version", "TVKIMG" + Le16(2) + Le32(0)},
        {"huge count", head + Le32(0xFFFFFFFF) + entry(1, 1, 1) + std::string(4, '\0')},
        {"huge picture", head + Le32(1) + entry(0x10000, 0x10000, 1) + std::string(64, '\0')},
        {"size overflowing 32 bits", head + Le32(1) + entry(0x8000, 0x8000, 1) + std::string(64, '\0')},
        {"zero width", head + Le32(1) + entry(0, 5, 1)},
        {"zero height", head + Le32(1) + entry(5, 0, 1)},
        {"flag not 0 or 1", head + Le32(1) + entry(1, 1, 7) + std::string(4, '\0')},
        {"pixels short", head + Le32(1) + entry(2, 2, 1) + std::string(15, '\0')},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string path = dir + "/case" + std::to_string(i) + ".dxg";
        testsupport::WriteFile(path, cases[i].second);
        ExpectRefused([](const std::string& p) { ImageList().LoadFromFile(p); }, path, cases[i].first);
    }
}

TEST(ImageListFile, FailedLoadKeepsThePreviousList) {
    std::string dir = testsupport::FreshDir("imagelist-keep");
    ImageList list = SmallTileSet();
    // A file holding only the magic fails partway; the count of three afterwards shows a failed
    // load leaves the list as it was.
    testsupport::WriteFile(dir + "/bad.dxg", "TVKIMG");
    EXPECT_THROW(list.LoadFromFile(dir + "/bad.dxg"), platform::EngineError);
    EXPECT_EQ(list.Count(), 3);
}

TEST(WaveListFile, RoundTripAndTruncation) {
    std::string dir = testsupport::FreshDir("wavelist");
    SmallSoundSet().SaveToFile(dir + "/snd.dxw");
    WaveList back;
    back.LoadFromFile(dir + "/snd.dxw");
    WaveList want = SmallSoundSet();
    ASSERT_EQ(back.Count(), 2);
    for (int n = 0; n < 2; ++n) {
        EXPECT_EQ(back.Items[n].SampleRate, want.Items[n].SampleRate);
        EXPECT_EQ(back.Items[n].Channels, want.Items[n].Channels);
        EXPECT_EQ(back.Items[n].BitsPerSample, want.Items[n].BitsPerSample);
        EXPECT_EQ(back.Items[n].Data, want.Items[n].Data);
    }
    const std::string full = testsupport::ReadFile(dir + "/snd.dxw");
    auto load = [](const std::string& p) { WaveList().LoadFromFile(p); };
    for (size_t len = 0; len < full.size(); ++len) {
        std::string path = dir + "/cut" + std::to_string(len) + ".dxw";
        testsupport::WriteFile(path, full.substr(0, len));
        ExpectRefused(load, path, "cut at " + std::to_string(len));
    }
}

TEST(WaveListFile, WrongParametersAreRefusedOnReadAndWrite) {
    std::string dir = testsupport::FreshDir("wavelist-corrupt");
    const std::string head = "TVKSND" + Le16(1) + Le32(1);
    // Entry: 32-bit rate, 16-bit channels and bits, 32-bit byte length, then that many zero bytes
    // only when the length is under 64, so the huge length case claims 0xFFFFFFF0 bytes and
    // supplies none.
    auto entry = [](uint32_t rate, uint16_t ch, uint16_t bits, uint32_t len) {
        return Le32(rate) + Le16(ch) + Le16(bits) + Le32(len) + std::string(len < 64 ? len : 0, '\0');
    };
    // Half a frame: 16-bit stereo has 4-byte frames and 6 bytes is one and a half; huge count
    // claims 0x7FFFFFFF sounds and supplies one.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"bad magic", "TVKIMG" + Le16(1) + Le32(0)},
        {"huge count", "TVKSND" + Le16(1) + Le32(0x7FFFFFFF) + entry(22050, 1, 8, 2)},
        {"three channels", head + entry(22050, 3, 8, 3)},
        {"12-bit samples", head + entry(22050, 1, 12, 4)},
        {"zero rate", head + entry(0, 1, 8, 4)},
        {"half a frame", head + entry(22050, 2, 16, 6)},
        {"huge length", head + entry(22050, 1, 8, 0xFFFFFFF0)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string path = dir + "/case" + std::to_string(i) + ".dxw";
        testsupport::WriteFile(path, cases[i].second);
        ExpectRefused([](const std::string& p) { WaveList().LoadFromFile(p); }, path, cases[i].first);
    }
    WaveList bad = SmallSoundSet();
    bad.Items[1].Data.pop_back(); // 7 bytes of 16-bit stereo
    // Saving checks the same rule: 7 bytes are not whole 4-byte frames, so SaveToFile throws
    // instead of writing.
    EXPECT_THROW(bad.SaveToFile(dir + "/bad.dxw"), platform::EngineError);
}

// A RIFF WAVE file; `extra` chunks go between the format and data chunks.
std::string WavFile(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, const std::string& data,
                    const std::string& extra = "") {
    // Bytes per frame, channels times bits over 8, e.g. 2*16/8 = 4, giving a byte rate of 44100*4
    // = 176400 in the 16-byte format chunk.
    uint16_t align = uint16_t(channels * bits / 8);
    std::string fmt = Le16(tag) + Le16(channels) + Le32(rate) + Le32(rate * align) + Le16(align) + Le16(bits);
    std::string body = "WAVE" + std::string("fmt ") + Le32(uint32_t(fmt.size())) + fmt + extra + "data" +
                       Le32(uint32_t(data.size())) + data;
    // The RIFF size counts everything after its own 8-byte header; with no extra chunks the data
    // size field sits at offset 40 and the samples start at 44, offsets the damaged-file test
    // relies on.
    return "RIFF" + Le32(uint32_t(body.size())) + body;
}

TEST(WavFile, ReadsPcmFormats) {
    std::string dir = testsupport::FreshDir("wav-good");
    struct Case {
        const char* Name;
        std::string File;
        uint32_t Rate;
        uint16_t Channels, Bits;
        std::string Data;
    };
    const std::string pcm16 = std::string("\x01\x00\xFF\x7F\x00\x80\x10\x00", 8);
    // The LIST chunk says 3 bytes and carries a pad byte, as RIFF pads odd chunks to even length,
    // so the reader must skip 4 to reach data; 3 bytes of 16-bit mono hold one 2-byte frame, so
    // only ab is kept.
    const std::vector<Case> cases = {
        {"16-bit stereo", WavFile(1, 2, 44100, 16, pcm16), 44100, 2, 16, pcm16},
        {"8-bit mono", WavFile(1, 1, 11025, 8, "\x80\x81\x7F"), 11025, 1, 8, "\x80\x81\x7F"},
        {"odd chunk padded before data", WavFile(1, 1, 8000, 8, "ab", "LIST" + Le32(3) + "xyz" + '\0'), 8000, 1, 8,
         "ab"},
        {"partial last frame dropped", WavFile(1, 1, 22050, 16, "abc"), 22050, 1, 16, "ab"},
    };
    for (const Case& c : cases) {
        std::string path = dir + "/" + c.Name + ".wav";
        testsupport::WriteFile(path, c.File);
        Wave w = Wave::LoadWav(path);
        EXPECT_EQ(w.SampleRate, c.Rate) << c.Name;
        EXPECT_EQ(w.Channels, c.Channels) << c.Name;
        EXPECT_EQ(w.BitsPerSample, c.Bits) << c.Name;
        EXPECT_EQ(std::string(w.Data.begin(), w.Data.end()), c.Data) << c.Name;
    }
}

TEST(WavFile, RefusesDamagedOrForeignFiles) {
    std::string dir = testsupport::FreshDir("wav-bad");
    const std::string good = WavFile(1, 1, 22050, 8, std::string(100, '\x80'));
    std::string dataTooLong = good;
    dataTooLong.replace(40, 4, Le32(1000)); // data size field
    // Tag 2 is a non-PCM format; dataTooLong claims 1000 data bytes where 100 follow; substr(0,36)
    // stops just before the data tag; substr(0,60) keeps 16 of the 100 samples.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"empty", ""},
        {"not RIFF", "RIFX" + good.substr(4)},
        {"not WAVE", good.substr(0, 8) + "AVI " + good.substr(12)},
        {"compressed", WavFile(2, 1, 22050, 8, "ab")},
        {"24-bit", WavFile(1, 1, 22050, 24, "abc")},
        {"three channels", WavFile(1, 3, 22050, 8, "abc")},
        {"zero rate", WavFile(1, 1, 0, 8, "ab")},
        {"data past the end", dataTooLong},
        {"no data chunk", good.substr(0, 36)},
        {"cut inside data", good.substr(0, 60)},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        std::string path = dir + "/case" + std::to_string(i) + ".wav";
        testsupport::WriteFile(path, cases[i].second);
        ExpectRefused([](const std::string& p) { Wave::LoadWav(p); }, path, cases[i].first);
    }
}

} // namespace
