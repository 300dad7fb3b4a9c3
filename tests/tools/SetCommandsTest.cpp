// list and unpack: a set's entries come out as files that pack back into the same set.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::ToolBinary;

namespace {

// The same launcher as the packing tests: arguments are joined after the quoted binary and must
// carry their own quoting.
testsupport::RunResult Tool(const std::string& args) { return testsupport::Run(Quote(ToolBinary()) + " " + args); }

class SetCommands : public ::testing::Test {
protected:
    void SetUp() override { dir_ = testsupport::FreshDir("set-commands"); }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::string dir_;
};

TEST_F(SetCommands, TileSetUnpacksToPicturesThatPackBackIdentically) {
    platform::ImageList set;
    // The sizes include a thin column and a one-pixel row, so swapped width and height show up.
    const int sizes[][2] = {{16, 16}, {3, 7}, {40, 1}};
    for (int i = 0; i < 3; ++i) {
        platform::ImageListItem item;
        item.Picture.SetSize(sizes[i][0], sizes[i][1]);
        // Every channel stays within a byte: red peaks at 39*5+2 = 197 and green at 15*9 = 135, so
        // no value spills into its neighbour.
        for (int y = 0; y < sizes[i][1]; ++y)
            for (int x = 0; x < sizes[i][0]; ++x)
                item.Picture.SetPixel(x, y, uint32_t(x * 5 + i) << 16 | uint32_t(y * 9) << 8 | 0x42);
        item.Picture.SetPixel(0, 0, platform::kMagenta);
        set.Items.push_back(std::move(item));
    }
    set.SaveToFile(Path("graf.dxg"));

    // The listing gives the kind and count, then the index, size and transparency of each picture.
    auto list = Tool("list " + Quote(Path("graf.dxg")));
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    EXPECT_NE(list.Out.find("tile set, 3 pictures\n0: 16x16, transparent\n1: 3x7, transparent\n2: 40x1, transparent\n"),
              std::string::npos)
        << list.Out;

    // Unpack numbers its files from 0000; packing them back in that order has to rebuild the set
    // byte for byte.
    auto unpack = Tool("unpack " + Quote(Path("graf.dxg")) + " " + Quote(Path("pics")));
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
    auto pack = Tool("pack-tiles " + Quote(Path("again.dxg")) + " " + Quote(Path("pics/0000.bmp")) + " " +
                     Quote(Path("pics/0001.bmp")) + " " + Quote(Path("pics/0002.bmp")));
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    EXPECT_EQ(ReadFile(Path("again.dxg")), ReadFile(Path("graf.dxg")));
    // Three pictures give exactly three files.
    EXPECT_FALSE(fs::exists(Path("pics/0003.bmp")));
}

TEST_F(SetCommands, SoundSetUnpacksToWavesThatPackBackIdentically) {
    platform::WaveList set;
    struct Form {
        uint32_t Rate;
        uint16_t Channels, Bits;
        size_t Bytes;
    };
    const Form forms[] = {{22050, 1, 8, 301}, {44100, 2, 16, 4000}, {8000, 1, 16, 0}}; // odd length, stereo, empty
    for (const Form& f : forms) {
        platform::Wave w;
        w.SampleRate = f.Rate;
        w.Channels = f.Channels;
        w.BitsPerSample = f.Bits;
        // Byte i holds the low byte of i*37+11, so the data varies from byte to byte.
        for (size_t i = 0; i < f.Bytes; ++i) w.Data.push_back(static_cast<uint8_t>(i * 37 + 11));
        set.Items.push_back(w);
    }
    set.SaveToFile(Path("snd.dxw"));

    auto list = Tool("list " + Quote(Path("snd.dxw")));
    ASSERT_EQ(list.ExitCode, 0) << list.Err;
    // The listing gives rate, bit depth, channel layout and byte count for each sound.
    EXPECT_NE(list.Out.find("sound set, 3 sounds\n0: 22050 Hz, 8 bit, mono, 301 bytes"), std::string::npos) << list.Out;
    EXPECT_NE(list.Out.find("1: 44100 Hz, 16 bit, stereo, 4000 bytes"), std::string::npos) << list.Out;

    auto unpack = Tool("unpack " + Quote(Path("snd.dxw")) + " " + Quote(Path("waves")));
    ASSERT_EQ(unpack.ExitCode, 0) << unpack.Err;
    auto pack = Tool("pack-sounds " + Quote(Path("again.dxw")) + " " + Quote(Path("waves/0000.wav")) + " " +
                     Quote(Path("waves/0001.wav")) + " " + Quote(Path("waves/0002.wav")));
    ASSERT_EQ(pack.ExitCode, 0) << pack.Err;
    // Identical bytes include the empty third sound, which must come back through a 0002.wav with
    // no samples.
    EXPECT_EQ(ReadFile(Path("again.dxw")), ReadFile(Path("snd.dxw")));
}

TEST_F(SetCommands, BadArgumentsAndInputsFailWithAMessage) {
    testsupport::WriteFile(Path("junk.dxg"), "not a set at all");
    // Twelve bytes that stop short. The error must name the file rather than call it neither kind
    // of set.
    testsupport::WriteFile(Path("cut.dxg"), std::string("TVKIMG\x01\x00\x05\x00\x00\x00", 12));
    // A plain file, given where unpack expects a folder.
    testsupport::WriteFile(Path("file"), "x");
    // An empty set is valid, so both unpack failures come from the arguments or the target.
    platform::ImageList empty;
    empty.SaveToFile(Path("empty.dxg"));
    struct Case {
        std::string Args;
        int Exit;
        std::string Message;
    };
    const Case cases[] = {
        {"list", 2, "expected one SET"},
        {"list " + Quote(Path("none.dxg")), 1, "no such file"},
        {"list " + Quote(Path("junk.dxg")), 1, "neither a tile set"},
        {"list " + Quote(Path("cut.dxg")), 1, "cut.dxg"},
        {"unpack " + Quote(Path("empty.dxg")), 2, "expected SET and DIR"},
        {"unpack " + Quote(Path("empty.dxg")) + " " + Quote(Path("file")), 1, "is not a folder"},
    };
    for (const Case& c : cases) {
        auto r = Tool(c.Args);
        EXPECT_EQ(r.ExitCode, c.Exit) << c.Args << "\n" << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << "\n" << r.Err;
    }
}

} // namespace
