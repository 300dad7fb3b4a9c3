// tolvek-tool's packing commands and its handling of bad arguments, run as a program.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::Run;
using testsupport::ToolBinary;

namespace {

// Runs the built tool through the shell with args appended after one space, so every path inside
// args must already be quoted; the result carries the exit code and standard error.
testsupport::RunResult Tool(const std::string& args) { return Run(Quote(ToolBinary()) + " " + args); }

// A picture with a colour per pixel and a few magenta pixels.
platform::Surface Picture(int w, int h, uint32_t salt) {
    // Each pixel packs red from the low byte of x*13+salt, green from the low byte of y*29 and
    // blue from the salt: with salt 7, pixel (1,1) is 0x141D07. Magenta in two corners puts the
    // key colour in every picture.
    platform::Surface s;
    s.SetSize(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.SetPixel(x, y, ((x * 13 + salt) & 0xFF) << 16 | ((y * 29) & 0xFF) << 8 | (salt & 0xFF));
    s.SetPixel(0, 0, platform::kMagenta);
    s.SetPixel(w - 1, h - 1, platform::kMagenta);
    return s;
}

// Masks off the top byte, so pictures compare by their colour channels alone.
std::vector<uint32_t> Rgb24(const platform::Surface& s) {
    std::vector<uint32_t> p = s.Pixels();
    for (uint32_t& v : p) v &= 0xFFFFFF;
    return p;
}

// Little-endian, low byte first: 0x1234 appends 0x34 and then 0x12.
void Append16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
// Low half first, which gives four bytes in little-endian order.
void Append32(std::string& s, uint32_t v) {
    Append16(s, uint16_t(v & 0xFFFF));
    Append16(s, uint16_t(v >> 16));
}

// A RIFF WAVE file of PCM data, written byte by byte.
std::string WavFile(uint32_t rate, uint16_t channels, uint16_t bits, const std::string& pcm) {
    // The RIFF size counts everything after its own eight bytes: 4 for WAVE, 8+16 for the fmt
    // chunk and 8 for the data header, hence 36 plus the samples.
    std::string s = "RIFF";
    Append32(s, uint32_t(36 + pcm.size()));
    s += "WAVEfmt ";
    Append32(s, 16);
    // Format tag 1 is uncompressed PCM.
    Append16(s, 1);
    Append16(s, channels);
    Append32(s, rate);
    // Byte rate and block align: 22050 Hz mono 16 bit gives 44100 bytes a second and 2 bytes a
    // frame.
    Append32(s, rate * channels * bits / 8);
    Append16(s, uint16_t(channels * bits / 8));
    Append16(s, bits);
    s += "data";
    Append32(s, uint32_t(pcm.size()));
    return s + pcm;
}

class PackCommands : public ::testing::Test {
protected:
    // Each test gets an empty folder and two pictures that differ in size, salt and file format.
    void SetUp() override {
        dir_ = testsupport::FreshDir("pack-commands");
        a_ = Picture(16, 16, 7);
        b_ = Picture(20, 10, 99);
        a_.SaveToBmp(Path("a.bmp"));
        b_.SaveToPng(Path("b.png"));
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    std::string dir_;
    platform::Surface a_, b_;
};

TEST_F(PackCommands, TilesComeBackNumberedInArgumentOrderWithTheirPixels) {
    for (bool opaque : {false, true}) {
        SCOPED_TRACE(opaque ? "--opaque" : "transparent");
        const std::string out = Path(opaque ? "opaque.dxg" : "graf.dxg");
        // b.png is named before a.bmp, so item 0 must be b: the set follows the order of the
        // arguments, not the order of the names.
        const auto r = Tool(std::string(opaque ? "pack-tiles --opaque " : "pack-tiles ") + Quote(out) + " " +
                            Quote(Path("b.png")) + " " + Quote(Path("a.bmp")));
        ASSERT_EQ(r.ExitCode, 0) << r.Err;

        platform::ImageList list;
        list.LoadFromFile(out);
        ASSERT_EQ(list.Count(), 2);
        const platform::Surface* expected[2] = {&b_, &a_};
        for (int i = 0; i < 2; ++i) {
            const platform::ImageListItem& item = list.Items[i];
            EXPECT_EQ(item.Picture.Width(), expected[i]->Width()) << "picture " << i;
            EXPECT_EQ(item.Picture.Height(), expected[i]->Height()) << "picture " << i;
            EXPECT_EQ(Rgb24(item.Picture), Rgb24(*expected[i])) << "picture " << i;
            // The flag changes only Transparent; magenta is stored as the key colour in both
            // modes.
            EXPECT_EQ(item.Transparent, !opaque) << "picture " << i;
            EXPECT_EQ(item.Picture.TransparentColor & 0xFFFFFF, platform::kMagenta) << "picture " << i;
        }
    }
}

TEST_F(PackCommands, SoundsComeBackNumberedInArgumentOrderWithTheirSamples) {
    std::string pcm16, pcm8;
    // 200 samples from -30000 up to 29700, stored as two's-complement little-endian bytes, 400 in
    // all.
    for (int i = 0; i < 200; ++i) Append16(pcm16, uint16_t(int16_t(i * 300 - 30000)));
    for (int i = 0; i < 64; ++i) pcm8 += char(i * 4);
    testsupport::WriteFile(Path("one.wav"), WavFile(22050, 1, 16, pcm16));
    // The two files differ in rate, channels and bits, so a field taken from the wrong file shows
    // up.
    testsupport::WriteFile(Path("two.wav"), WavFile(11025, 2, 8, pcm8));

    const std::string out = Path("snd.dxw");
    const auto r = Tool("pack-sounds " + Quote(out) + " " + Quote(Path("one.wav")) + " " + Quote(Path("two.wav")));
    ASSERT_EQ(r.ExitCode, 0) << r.Err;

    platform::WaveList list;
    list.LoadFromFile(out);
    ASSERT_EQ(list.Count(), 2);
    const platform::Wave& one = list.Items[0];
    EXPECT_EQ(one.SampleRate, 22050u);
    EXPECT_EQ(one.Channels, 1);
    EXPECT_EQ(one.BitsPerSample, 16);
    EXPECT_EQ(std::string(one.Data.begin(), one.Data.end()), pcm16);
    const platform::Wave& two = list.Items[1];
    EXPECT_EQ(two.SampleRate, 11025u);
    EXPECT_EQ(two.Channels, 2);
    EXPECT_EQ(two.BitsPerSample, 8);
    EXPECT_EQ(std::string(two.Data.begin(), two.Data.end()), pcm8);
}

// Every mistake names itself on standard error, exits non-zero and leaves no output file.
TEST_F(PackCommands, BadArgumentsAndUnreadableInputsFailWithAMessage) {
    // The short WAV keeps 30 of its 48 bytes. That is the 12-byte RIFF header, the 8-byte fmt
    // header and 10 bytes of fmt body, so it ends inside the fmt chunk.
    testsupport::WriteFile(Path("notes.txt"), "not a picture and not a sound\n");
    testsupport::WriteFile(Path("short.wav"), WavFile(22050, 1, 16, "abcd").substr(0, 30));
    // Every case writes to this one path, checked after each run, so a failure on a later input
    // must not leave a partial file either.
    const std::string out = Path("out.set");
    struct Case {
        std::string Args;
        int ExitCode;
        std::string Mentions;
    };
    // Exit 2 marks misuse of the command line, and exit 1 an input or output that cannot be read
    // or written. one.wav is never written in this test, so the --opaque case must fail on the
    // flag alone.
    const std::vector<Case> cases = {
        {"", 2, "usage"},
        {"frobnicate", 2, "frobnicate"},
        {"pack-tiles", 2, "missing"},
        {"pack-tiles " + Quote(out), 2, "IMAGE"},
        {"pack-tiles --shiny " + Quote(out) + " " + Quote(Path("a.bmp")), 2, "--shiny"},
        {"pack-sounds --opaque " + Quote(out) + " " + Quote(Path("one.wav")), 2, "--opaque"},
        {"pack-sounds " + Quote(out), 2, "WAV"},
        {"pack-tiles " + Quote(out) + " " + Quote(Path("a.bmp")) + " " + Quote(Path("missing.bmp")), 1, "missing.bmp"},
        {"pack-tiles " + Quote(out) + " " + Quote(Path("notes.txt")), 1, "notes.txt"},
        {"pack-tiles " + Quote(out) + " " + Quote(dir_), 1, "pack-commands"},
        {"pack-sounds " + Quote(out) + " " + Quote(Path("missing.wav")), 1, "missing.wav"},
        {"pack-sounds " + Quote(out) + " " + Quote(Path("notes.txt")), 1, "notes.txt"},
        {"pack-sounds " + Quote(out) + " " + Quote(Path("short.wav")), 1, "short.wav"},
        {"pack-sounds " + Quote(out) + " " + Quote(Path("a.bmp")), 1, "a.bmp"},
        {"pack-tiles " + Quote(Path("a.bmp")) + " " + Quote(Path("a.bmp")), 2, "input"},
        {"pack-tiles " + Quote(Path("no/such/folder/graf.dxg")) + " " + Quote(Path("a.bmp")), 1, "graf.dxg"},
        {"new-game", 2, "DIR"},
        {"new-game " + Quote(Path("g1")) + " " + Quote(Path("g2")), 2, "too many"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const auto r = Tool(c.Args);
        EXPECT_EQ(r.ExitCode, c.ExitCode) << r.Err;
        // Each message must name the offending word, flag or path.
        EXPECT_NE(r.Err.find(c.Mentions), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(out));
    }
    // Giving a.bmp as both output and input must leave it a BMP, which starts with BM.
    EXPECT_EQ(testsupport::ReadFile(Path("a.bmp")).substr(0, 2), "BM");
}

} // namespace
