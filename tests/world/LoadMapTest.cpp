// LoadMap: reading map files into the map block, and every way that can fail.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "support/TestSupport.h"
#include "world/MapFile.h"
#include "world/WorldFixture.h"

namespace {

using worldtest::WorldFixture;

// The exact warning LoadMap shows when the named map cannot be opened; the missing-file test
// compares the box text to it character for character, line breaks included.
constexpr const char* kMissingText = "Ooops!,\r\nThere is no map file serving for your direction.\r\n"
                                     "Either reinstall game or contact level designer...";
// The layer surfaces are filled with this colour before each load, so LayersAreMagenta can tell
// that LoadMap repainted them rather than leaving the earlier picture in place.
constexpr uint32_t kOldSurfaceColour = 0x123456;

// A block whose every byte depends on its position, so a shifted or partial read shows.
TMapBlock Pattern(int seed) {
    TMapBlock b;
    // Byte i is i * 7 + i / 251 + seed, cut to 8 bits. Since 7 * 256 is a multiple of 256, i * 7
    // alone would repeat every 256 bytes; the i / 251 term breaks that. With seed 1, byte 0 is 1
    // and byte 256 is 2, so a read shifted by 256 bytes still fails the comparison.
    for (size_t i = 0; i < b.Bytes.size(); ++i) b.Bytes[i] = static_cast<uint8_t>(i * 7 + i / 251 + seed);
    return b;
}

// The raw bytes of a block, which is exactly what a map file holds, followed by `extra` filler
// bytes of 0xA5 that a correct load must ignore.
std::string BlockText(const TMapBlock& b, size_t extra = 0) {
    std::string s(reinterpret_cast<const char*>(b.Bytes.data()), b.Bytes.size());
    for (size_t i = 0; i < extra; ++i) s += static_cast<char>(0xA5);
    return s;
}

class LoadMapTest : public WorldFixture {
protected:
    // Every looping test calls SetUp again for each case, so each case starts from a fresh
    // directory and the same old world built here.
    void SetUp() override {
        WorldFixture::SetUp();
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("world-loadmap-") + info->name();
        // A '/' in the test name would turn the directory name into a nested path.
        for (char& c : name)
            if (c == '/') c = '_';
        dir = testsupport::FreshDir(name);
        // DataDir ends with a separator; map files are looked for under its maps folder, and
        // maps/sub exists for the sub-folder cases.
        DataDir = dir + "/";
        std::filesystem::create_directories(dir + "/maps/sub");

        // The world as a previous map left it.
        MapBlock = Pattern(1);
        form->CurrentMap = "old.map";
        // Each sprite is active with X of n and Y of -n, so a load that cleared positions or
        // activity would show in the checks.
        for (int n = 1; n <= kMaxSprites; ++n) {
            Sprites[n].Active = 1;
            Sprites[n].X = static_cast<int16_t>(n);
            Sprites[n].Y = static_cast<int16_t>(-n);
        }
        for (int n = 1; n <= 3; ++n) form->LayerSurfaces[n].Fill(kOldSurfaceColour);
    }

    // The relative path is written with '/', as the file system wants; the name given to LoadMap
    // may use backslashes instead.
    void WriteMap(const std::string& relative, const std::string& bytes) {
        testsupport::WriteFile(dir + "/maps/" + relative, bytes);
    }

    // The world is exactly as SetUp left it.
    void ExpectWorldUnchanged() {
        EXPECT_EQ(MapBlock.Bytes, Pattern(1).Bytes);
        EXPECT_EQ(form->CurrentMap, "old.map");
        for (int n = 1; n <= kMaxSprites; ++n) EXPECT_EQ(Sprites[n].Active, 1) << "sprite " << n;
    }

    // True only when every pixel of layers 1 to 3 is magenta. A surface with no pixels adds
    // nothing to the check.
    bool LayersAreMagenta() const {
        for (int n = 1; n <= 3; ++n)
            for (uint32_t p : form->LayerSurfaces[n].Pixels())
                if (p != platform::kMagenta) return false;
        return true;
    }

    std::string dir;
};

TEST_F(LoadMapTest, ReadsTheFirst6080BytesAndDeactivatesTheOtherSprites) {
    // Files of exactly the block size, one byte over and 5000 bytes over must all load the same
    // block.
    for (size_t extra : {size_t{0}, size_t{1}, size_t{5000}}) {
        SCOPED_TRACE("bytes beyond the block: " + std::to_string(extra));
        SetUp();
        WriteMap("map.txt", BlockText(Pattern(9), extra));

        form->LoadMap("map.txt");

        EXPECT_EQ(MapBlock.Bytes, Pattern(9).Bytes);
        EXPECT_EQ(form->CurrentMap, "map.txt");
        EXPECT_TRUE(LayersAreMagenta());
        EXPECT_TRUE(backend->Boxes().empty());
        // The player keeps everything, its position included.
        EXPECT_EQ(Sprites[1].Active, 1);
        EXPECT_EQ(Sprites[1].X, 1);
        EXPECT_EQ(Sprites[1].Y, -1);
        // Sprites from 2 on lose only their activity; their positions stay as they were.
        for (int n = 2; n <= kMaxSprites; ++n) {
            EXPECT_EQ(Sprites[n].Active, 0) << "sprite " << n;
            EXPECT_EQ(Sprites[n].X, n) << "sprite " << n;
        }
    }
}

TEST_F(LoadMapTest, MissingFileShowsTheWarningAndKeepsTheMap) {
    // A missing file, an empty name, a folder, a folder with a trailing backslash and a missing
    // file inside a sub-folder. Each gives the same warning.
    const std::vector<std::string> names = {"nothere.map", "", "sub", "sub\\", "sub\\nothere.map"};
    for (const std::string& name : names) {
        SCOPED_TRACE("name \"" + name + "\"");
        SetUp();
        // Boxes are counted from this point, so only the box raised by this call is checked.
        const size_t before = backend->Boxes().size();

        form->LoadMap(name);

        ASSERT_EQ(backend->Boxes().size(), before + 1);
        const auto& box = backend->Boxes().back();
        EXPECT_EQ(box.Kind, platform::BoxKind::Map);
        EXPECT_EQ(box.Title, "Warning");
        EXPECT_EQ(box.Text, kMissingText);
        ExpectWorldUnchanged();
        // Only the layer surfaces were cleared, as for any load.
        EXPECT_TRUE(LayersAreMagenta());
    }
}

TEST_F(LoadMapTest, ShortFileRaisesAndChangesNothing) {
    // Every size up to one byte short of the block.
    for (size_t size : {size_t{0}, size_t{1}, size_t{3000}, size_t{6079}}) {
        SCOPED_TRACE("file of " + std::to_string(size) + " bytes");
        SetUp();
        WriteMap("short.map", BlockText(Pattern(9)).substr(0, size));
        try {
            form->LoadMap("short.map");
            // Reached only when LoadMap returned normally. Only IOError is caught, so any other
            // exception still fails the test.
            ADD_FAILURE() << "no error raised";
        } catch (const platform::IOError& e) {
            EXPECT_NE(std::string(e.what()).find("short.map"), std::string::npos) << e.what();
        }
        // A short file raises the error without a warning box, and the world keeps the old block
        // and sprites. The block is therefore left alone until a full read has succeeded.
        EXPECT_TRUE(backend->Boxes().empty());
        ExpectWorldUnchanged();
    }
}

TEST_F(LoadMapTest, NamesResolveSubFoldersAndLetterCase) {
    struct Case {
        std::string onDisk, name;
    };
    const std::vector<Case> cases = {
        {"sub/b.map", "sub\\b.map"}, // a link into a sub-folder, written with a backslash
        {"sub/b.map", "SUB\\B.MAP"}, // a game made on Windows names files in any case
        {"map.txt", "Map.Txt"},
        {"sub/b.map", "sub\\\\b.map"}, // doubled separators read as one
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        WriteMap(c.onDisk, BlockText(Pattern(5)));

        form->LoadMap(c.name);

        EXPECT_TRUE(backend->Boxes().empty());
        EXPECT_EQ(MapBlock.Bytes, Pattern(5).Bytes);
        EXPECT_EQ(form->CurrentMap, c.name); // the whole text, as given
    }
}

TEST_F(LoadMapTest, ReloadingTheCurrentMapRestoresItsTiles) {
    // The file's block holds 7 at this layer position, while the block in memory is changed to
    // 1005. The reload must read the file again to get 7 back.
    TMapBlock map = Pattern(0);
    map.SetLayer(2, 3, 4, 7);
    WriteMap("here.map", BlockText(map));
    form->LoadMap("here.map");

    // A spell changed a tile and new sprites came.
    MapBlock.SetLayer(2, 3, 4, 1005);
    for (int n = 2; n <= 5; ++n) Sprites[n].Active = 1;

    form->LoadMap("here.map");

    EXPECT_EQ(MapBlock.Layer(2, 3, 4), 7);
    EXPECT_EQ(MapBlock.Bytes, map.Bytes);
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(Sprites[n].Active, 0);
}

TEST_F(LoadMapTest, RunsOnEnterOnlyAfterASuccessfulLoad) {
    const std::string script = "onEnter()\r\nbegin_script\r\ncall showmsg(\"entered\", 5)\r\nend_script\r\n";
    // Each map's script sits under scripts with the map's own name. It is written for all three
    // maps, so only the load result decides whether onEnter runs.
    for (const char* name : {"good.map", "short.map", "missing.map"}) {
        testsupport::WriteFile(dir + "/scripts/" + name, script);
    }
    WriteMap("good.map", BlockText(Pattern(2)));
    WriteMap("short.map", "tiny");

    // Neither the missing map nor the short map may set the message. Only after good.map loads
    // does the script set the text and the time of 5.
    form->LoadMap("missing.map");
    EXPECT_EQ(MessageText, "");
    EXPECT_THROW(form->LoadMap("short.map"), platform::IOError);
    EXPECT_EQ(MessageText, "");
    form->LoadMap("good.map");
    EXPECT_EQ(MessageText, "entered");
    EXPECT_EQ(MessageTime, 5);
}

TEST(MapFileTest, WriteThenReadGivesTheSameBlock) {
    const std::string dir = testsupport::FreshDir("world-mapfile");
    const TMapBlock block = Pattern(3);
    MapFile::Write(dir + "/m.map", block);
    // The written file has exactly TMapBlock::Size bytes, with no header or trailer.
    EXPECT_EQ(std::filesystem::file_size(dir + "/m.map"), static_cast<uintmax_t>(TMapBlock::Size));
    EXPECT_EQ(MapFile::Read(dir + "/m.map").Bytes, block.Bytes);
    EXPECT_THROW(MapFile::Read(dir + "/none.map"), platform::IOError);
}

} // namespace
