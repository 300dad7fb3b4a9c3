// The kit's map commands: the text form, Tiled maps and tilesets, run as a program.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "engine/World.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::Run;
using testsupport::ToolBinary;
using testsupport::WriteFile;

namespace {

// Joins the quoted tool path and the raw argument string into one command line, so callers must
// quote any path they pass in `args` themselves.
testsupport::RunResult Tool(const std::string& args) { return Run(Quote(ToolBinary()) + " " + args); }

std::string GameDir() { return testsupport::TestsDir() + "/../games/main"; }
std::string Fixture(const std::string& name) { return testsupport::TestsDir() + "/tools/fixtures/" + name; }

// Sorted so that `BundledMaps().front()` names the same file on every call; the build test below
// relies on that when it dumps the first map and later compares against it.
std::vector<std::string> BundledMaps() {
    std::vector<std::string> maps;
    for (const auto& e : fs::directory_iterator(GameDir() + "/maps"))
        if (e.path().extension() == ".txt") maps.push_back(e.path().string());
    std::sort(maps.begin(), maps.end());
    return maps;
}

// Copies the block's bytes into a string so they can be written with WriteFile and compared with
// ReadFile results byte for byte.
std::string Bytes(const TMapBlock& b) { return std::string(b.Bytes.begin(), b.Bytes.end()); }

// A map of random bytes: every field, every text length byte, every byte after a text.
std::string RandomMap(std::mt19937& rng) {
    // Exactly one map's worth of bytes, so map-dump accepts it; each byte takes the low 8 bits of
    // one generator output.
    std::string s(TMapBlock::Size, '\0');
    for (char& c : s) c = static_cast<char>(rng() & 0xFF);
    return s;
}

class MapKit : public ::testing::Test {
protected:
    // Each test gets a new folder, and `out` is created up front because the TMX helpers write
    // `out/map.tmx` without creating it.
    void SetUp() override {
        dir_ = testsupport::FreshDir("map-kit");
        fs::create_directories(Path("out"));
    }
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }

    // map-dump, then map-build of its output; returns the rebuilt bytes.
    std::string TextRoundTrip(const std::string& mapPath) {
        // The dump is written to the same `map.text` and rebuilt into the same `rebuilt` file on
        // every call, so each call overwrites the last one's files.
        auto dump = Tool("map-dump " + Quote(mapPath));
        EXPECT_EQ(dump.ExitCode, 0) << dump.Err;
        WriteFile(Path("map.text"), dump.Out);
        auto build = Tool("map-build " + Quote(Path("map.text")) + " " + Quote(Path("rebuilt")));
        EXPECT_EQ(build.ExitCode, 0) << build.Err;
        return ReadFile(Path("rebuilt"));
    }

    // The bundled game's tileset in dir_/tiles/game.tsx.
    std::string ExportBundledTiles() {
        // Besides the .tsx, tiles-export also writes `game.png` and the `tolvek-grids` files
        // beside it; TilesExportWritesEveryTileWithItsCode checks for them.
        auto r = Tool("tiles-export " + Quote(GameDir()) + " " + Quote(Path("tiles/game.tsx")));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return Path("tiles/game.tsx");
    }

    // Exports the map to TMX against the given tileset, imports it back, and returns the imported
    // bytes; an exact match means the TMX form lost nothing.
    std::string TmxRoundTrip(const std::string& mapPath, const std::string& tsx) {
        auto ex =
            Tool("map-export-tmx " + Quote(mapPath) + " " + Quote(Path("out/map.tmx")) + " --tileset " + Quote(tsx));
        EXPECT_EQ(ex.ExitCode, 0) << ex.Err;
        auto im = Tool("map-import-tmx " + Quote(Path("out/map.tmx")) + " " + Quote(Path("back")));
        EXPECT_EQ(im.ExitCode, 0) << im.Err;
        return ReadFile(Path("back"));
    }

    std::string dir_;
};

TEST_F(MapKit, TextFormRebuildsEveryByteOfRandomAndBundledMaps) {
    // A fixed seed makes the eight random maps the same on every run, so a failure names a map
    // that can be reproduced.
    std::mt19937 rng(20240611);
    for (int i = 0; i < 8; ++i) {
        std::string bytes = RandomMap(rng);
        if (i == 0) bytes.assign(TMapBlock::Size, '\0'); // all zero: no spare grids written
        // Writes 0xFF into five bytes spaced 256 apart; the existing comment calls these the text
        // lengths, so each text is as long as its slot allows.
        if (i == 1)
            for (int k = 0; k < 5; ++k) bytes[3600 + 256 * k] = char(0xFF); // full-length texts
        WriteFile(Path("random.map"), bytes);
        EXPECT_EQ(TextRoundTrip(Path("random.map")), bytes) << "random map " << i;
    }
    const auto maps = BundledMaps();
    ASSERT_FALSE(maps.empty());
    // Every bundled map must survive dump and build unchanged, not only the generated ones.
    for (const std::string& m : maps) EXPECT_EQ(TextRoundTrip(m), ReadFile(m)) << m;
}

TEST_F(MapKit, TextFormShowsFieldsReadably) {
    TMapBlock b;
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 20; ++r) {
            // Column 3, row 1 gets -7 and every other cell 12, so the dump's row 1 reads "12 12 12
            // -7 12 ..." from column 0; this checks that rows are printed across columns and that
            // negative codes survive.
            b.SetLayer(1, c, r, static_cast<int16_t>(c == 3 && r == 1 ? -7 : 12));
            b.SetLayer(2, c, r, EmptyTile);
            b.SetLayer(3, c, r, EmptyTile);
            // The walk grid is indexed column-major (c * 20 + r), so setting 1 where r is 0 makes
            // the dump's first walk row all ones and its second all zeros.
            b.Bytes[TMapBlock::WalkGridOffset + c * 20 + r] = r == 0 ? 1 : 0;
        }
    b.SetText(TMapBlock::MapTitleOffset, "Say \"hi\" \\ \xFE");
    b.SetText(TMapBlock::EastMapOffset, "east.txt");
    // "east.txt" fills the eight bytes after the slot's first byte, so offsets 9 to 11 stay zero
    // and 12 holds 'z'; the dump shows them as tail "\x00\x00\x00z".
    b.Bytes[TMapBlock::EastMapOffset + 12] = 'z'; // left over after the text
    WriteFile(Path("m.map"), Bytes(b));
    auto dump = Tool("map-dump " + Quote(Path("m.map")));
    ASSERT_EQ(dump.ExitCode, 0) << dump.Err;
    const std::string& t = dump.Out;
    EXPECT_NE(t.find("title \"Say \\\"hi\\\" \\\\ \\xFE\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("east \"east.txt\" tail \"\\x00\\x00\\x00z\"\n"), std::string::npos) << t;
    EXPECT_NE(t.find("\nlayer 2\n. . . . . . . . . . . . . . . . . . . .\n"), std::string::npos) << t;
    EXPECT_NE(t.find("12 12 12 -7 12"), std::string::npos) << t; // row 1 read left to right
    EXPECT_NE(
        t.find("\nwalk\n# non-zero: a sprite may step into the cell\n11111111111111111111\n00000000000000000000\n"),
        std::string::npos)
        << t;
    // The block's spare grids are left at zero, and the dump must then omit them entirely.
    EXPECT_EQ(t.find("spare"), std::string::npos) << "zero spare grids are left out";
}

TEST_F(MapKit, MapBuildAcceptsHandWrittenFormsAndNamesTheLineOfEachMistake) {
    auto dump = Tool("map-dump " + Quote(BundledMaps().front()));
    ASSERT_EQ(dump.ExitCode, 0);
    const std::string good = dump.Out;
    auto replaceFirst = [](std::string s, const std::string& from, const std::string& to) {
        size_t p = s.find(from);
        return p == std::string::npos ? s : s.replace(p, from.size(), to);
    };
    // Skipping 7 characters passes "\nwalk\n#", so the search finds the end of the comment line;
    // one past that is the first grid row.
    const size_t walkRow = good.find('\n', good.find("\nwalk\n# ") + 7) + 1; // first row of the walk grid
    const std::string walkRowText = good.substr(walkRow, 20);
    std::string spaced;
    // Puts a space between the row's digits, so "1011..." becomes "1 0 1 1 ..."; the builder must
    // accept both forms.
    for (char ch : walkRowText) spaced += std::string(spaced.empty() ? "" : " ") + ch;

    // Forms a designer may write instead of the dump's own.
    struct Same {
        std::string From, To;
    };
    // Each substitution must build to the very same bytes as the bundled map: 9999 in place of the
    // first '.', a spaced walk row, and a comment, a blank line and indentation before `title`.
    for (const Same& s : std::vector<Same>{{"\nlayer 2\n. ", "\nlayer 2\n9999 "},
                                           {walkRowText, spaced},
                                           {"\ntitle ", "\n# a comment\n\n   title "}}) {
        WriteFile(Path("t.text"), replaceFirst(good, s.From, s.To));
        auto r = Tool("map-build " + Quote(Path("t.text")) + " " + Quote(Path("t.map")));
        EXPECT_EQ(r.ExitCode, 0) << s.To << r.Err;
        EXPECT_EQ(ReadFile(Path("t.map")), ReadFile(BundledMaps().front())) << s.To;
    }

    // Each mistake replaces From; the message names the line `Down` lines below From's start.
    struct Bad {
        std::string From, To;
        int Down;
        std::string Message;
    };
    const std::vector<Bad> cases = {
        {"\nlayer 2\n. ", "\nlayer 2\nx ", 2, "'x' is not a tile code"},
        {"\nlayer 2\n. ", "\nlayer 2\n40000 ", 2, "'40000' is not a tile code"},
        {"\nlayer 2\n. ", "\nlayer 2\n", 2, "has 19 codes; it needs 20"},
        {walkRowText, "256" + spaced.substr(1), 0, "'256' is not a grid value"},
        {"\nnorth \"", "\nnorth \"a\\q", 1, "unknown escape '\\q'"},
        {"\nnorth \"", "\nnorth \"" + std::string(300, 'a'), 1, "at most 255 fit"},
        {"\nsouth ", "\nsouth \"x\" extra\nsouth ", 1, "unexpected 'extra'"},
        {"\nlayer 3\n", "\nlayer 2\n", 1, "'layer 2' appears twice"},
        {"\nspell\n", "\nspel\n", 1, "unknown line 'spel'"},
    };
    for (const Bad& c : cases) {
        const std::string text = replaceFirst(good, c.From, c.To);
        // Guards against a `From` that is not in the dump, which would leave the text unchanged
        // and make the case pass without testing anything.
        ASSERT_NE(text, good) << c.From;
        const size_t at = good.find(c.From);
        const long line = std::count(good.begin(), good.begin() + static_cast<long>(at), '\n') + 1 + c.Down;
        WriteFile(Path("bad.text"), text);
        auto r = Tool("map-build " + Quote(Path("bad.text")) + " " + Quote(Path("bad.map")));
        // Exit code 1 marks bad input; the argument cases further down expect 2 for usage
        // mistakes.
        EXPECT_EQ(r.ExitCode, 1) << c.Message;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
        // Each error message must begin with "file:line: " so an editor can jump to it.
        EXPECT_NE(r.Err.find("bad.text:" + std::to_string(line) + ": "), std::string::npos) << line << " " << r.Err;
    }
    // A section cut short, or missing, is named.
    WriteFile(Path("cut.text"), good.substr(0, good.find("\nspell\n")));
    // The text is cut just before the spell section, so the builder reaches the end of the file
    // without seeing one.
    auto r = Tool("map-build " + Quote(Path("cut.text")) + " " + Quote(Path("cut.map")));
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("no 'spell' section"), std::string::npos) << r.Err;
}

TEST_F(MapKit, TmxRoundTripIsExactForEveryBundledMapAndForRandomMaps) {
    const std::string tsx = ExportBundledTiles();
    for (const std::string& m : BundledMaps()) EXPECT_EQ(TmxRoundTrip(m, tsx), ReadFile(m)) << m;

    // Random texts (every byte value), tails and spare grids, layers from tiles the
    // tileset holds.
    std::mt19937 rng(77);
    // Only codes the bundled tileset holds are used, because export refuses a code with no tile.
    const int16_t codes[] = {0, 1, 1000, EmptyTile};
    for (int i = 0; i < 4; ++i) {
        std::string bytes = RandomMap(rng);
        TMapBlock b;
        // The random bytes fill the whole block, then the three layers are overwritten below, so
        // texts, tails and grids keep their random values.
        std::copy(bytes.begin(), bytes.end(), b.Bytes.begin());
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) b.SetLayer(L, c, r, codes[rng() % 4]);
        if (i == 0)
            for (int k = 0; k < 255; ++k) b.Bytes[TMapBlock::MapTitleOffset + 1 + k] = static_cast<uint8_t>(k + 1);
        if (i == 1) // backslashes that look like escapes
            b.SetText(TMapBlock::NorthMapOffset, "sub\\x41\\xZZ\\\\x4142\\");
        WriteFile(Path("random.map"), Bytes(b));
        const std::string back = TmxRoundTrip(Path("random.map"), tsx);
        // Checking the size first keeps the mismatch below within range of both strings.
        ASSERT_EQ(back.size(), bytes.size()) << "random map " << i;
        // The comparison is against the block `b`, not `bytes`, because the layers and texts were
        // changed after `bytes` was drawn.
        const auto diff = std::mismatch(back.begin(), back.end(), Bytes(b).begin());
        EXPECT_EQ(diff.first, back.end()) << "random map " << i << " differs at byte " << (diff.first - back.begin());
    }
}

TEST_F(MapKit, TilesExportWritesEveryTileWithItsCode) {
    const std::string tsx = ExportBundledTiles();
    const std::string text = ReadFile(tsx);
    EXPECT_NE(text.find("<image source=\"game.png\" trans=\"ff00ff\""), std::string::npos);
    EXPECT_NE(text.find("name=\"code\" type=\"int\" value=\"0\""), std::string::npos);
    EXPECT_NE(text.find("name=\"code\" type=\"int\" value=\"1000\""), std::string::npos);
    EXPECT_NE(text.find("<animation>"), std::string::npos);
    EXPECT_TRUE(fs::exists(Path("tiles/game.png")));
    EXPECT_TRUE(fs::exists(Path("tiles/tolvek-grids.tsx")));
    EXPECT_TRUE(fs::exists(Path("tiles/tolvek-grids.png")));
}

// The map every layers-*.tmx fixture holds, whatever its layer encoding.
TMapBlock FixtureMap() {
    TMapBlock b;
    const int16_t codes[] = {0, 1, 5};
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 20; ++r) {
            // (c + r) % 3 gives diagonal stripes of 0, 1 and 5; for example, cell 2,4 gets
            // codes[0] = 0.
            b.SetLayer(1, c, r, codes[(c + r) % 3]);
            b.SetLayer(2, c, r, c == r ? 1000 : EmptyTile);
            b.SetLayer(3, c, r, c == 0 && r == 19 ? 1 : EmptyTile);
            // Cells get 1 only where both column and row are odd: 3 * 5 = 15 is odd, so 1, but 2 *
            // 5 = 10 gives 0.
            b.Bytes[TMapBlock::WalkGridOffset + c * 20 + r] = static_cast<uint8_t>((c * r) % 2);
            b.Bytes[TMapBlock::VerticalGridOffset + c * 20 + r] = r < 10 ? 1 : 0;
        }
    b.Bytes[TMapBlock::SpellGridOffset + 3 * 20 + 4] = 2;
    b.SetText(TMapBlock::MapTitleOffset, "K\xF6y & \xFE"
                                         "ato"); // code page 1254
    b.SetText(TMapBlock::NorthMapOffset, "sub\\north.txt");
    b.SetText(TMapBlock::EastMapOffset, "east.txt");
    return b;
}

TEST_F(MapKit, ImportReadsEveryLayerEncoding) {
    const std::string expected = Bytes(FixtureMap());
    // All five encodings must import to the same bytes as FixtureMap builds.
    for (const char* enc : {"csv", "base64", "zlib", "gzip", "xml"}) {
        auto r =
            Tool("map-import-tmx " + Quote(Fixture(std::string("layers-") + enc + ".tmx")) + " " + Quote(Path("m")));
        ASSERT_EQ(r.ExitCode, 0) << enc << ": " << r.Err;
        EXPECT_EQ(ReadFile(Path("m")), expected) << enc;
    }
}

TEST_F(MapKit, ImportRejectsWhatTheEngineCannotShow) {
    struct Case {
        const char* File;
        const char* Message;
    };
    const Case cases[] = {
        {"reject-flipped.tmx", "layer 'Layer 2' at column 3, row 2: the tile is flipped or rotated"},
        {"reject-19x20.tmx", "the map is 19x20 tiles; the engine's maps are 20x20"},
        {"reject-tilesize.tmx", "the tileset's tiles are 16x16, the map's 32x32"},
        {"reject-isometric.tmx", "the map is isometric"},
        {"reject-infinite.tmx", "the map is infinite"},
        {"reject-unknown-gid.tmx", "column 6, row 5: tile 7 is no tile of the game's tileset"},
        {"reject-grid-in-tile-layer.tmx", "tile 12 is no tile of the game's tileset"},
        {"reject-missing-layer.tmx", "no tile layer named 'Vertical'"},
        {"reject-short-layer.tmx", "holds 380 cells; a 20x20 layer has 400"},
    };
    for (const Case& c : cases) {
        // The output is removed first, so the check that nothing is written sees only this case's
        // run.
        fs::remove(Path("m"));
        auto r = Tool("map-import-tmx " + Quote(Fixture(c.File)) + " " + Quote(Path("m")));
        EXPECT_EQ(r.ExitCode, 1) << c.File;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.File << ": " << r.Err;
        EXPECT_FALSE(fs::exists(Path("m"))) << c.File << ": nothing is written";
    }
}

TEST_F(MapKit, AMapSavedByTiledImports) {
    // Skips the test when `tiled` is not on the command search path.
    if (testsupport::Run("command -v tiled").ExitCode != 0) GTEST_SKIP() << "tiled is not installed";
    const std::string tsx = ExportBundledTiles();
    for (const std::string& m : BundledMaps()) {
        auto ex = Tool("map-export-tmx " + Quote(m) + " " + Quote(Path("out/map.tmx")) + " --tileset " + Quote(tsx));
        ASSERT_EQ(ex.ExitCode, 0) << ex.Err;
        auto saved = testsupport::Run("cd " + Quote(Path("out")) +
                                      " && QT_QPA_PLATFORM=offscreen tiled --export-map tmx map.tmx resaved.tmx");
        ASSERT_EQ(saved.ExitCode, 0) << saved.Err;
        auto im = Tool("map-import-tmx " + Quote(Path("out/resaved.tmx")) + " " + Quote(Path("back")));
        ASSERT_EQ(im.ExitCode, 0) << im.Err;
        EXPECT_EQ(ReadFile(Path("back")), ReadFile(m)) << m;
    }
    // Tiled's own zlib and gzip output too.
    for (const char* enc : {"zlib", "gzip"}) {
        // The fixture is copied into dir_ together with small.tsx and grids.tsx, and tiled runs in
        // that folder.
        fs::copy_file(Fixture(std::string("layers-") + enc + ".tmx"), Path("fx.tmx"),
                      fs::copy_options::overwrite_existing);
        fs::copy_file(Fixture("small.tsx"), Path("small.tsx"), fs::copy_options::overwrite_existing);
        fs::copy_file(Fixture("grids.tsx"), Path("grids.tsx"), fs::copy_options::overwrite_existing);
        auto saved = testsupport::Run("cd " + Quote(dir_) +
                                      " && QT_QPA_PLATFORM=offscreen tiled --export-map tmx fx.tmx fx2.tmx");
        ASSERT_EQ(saved.ExitCode, 0) << saved.Err;
        // Confirms that tiled kept the compression, so the import really reads tiled-written
        // compressed layers.
        EXPECT_NE(ReadFile(Path("fx2.tmx")).find(std::string("compression=\"") + enc), std::string::npos);
        auto im = Tool("map-import-tmx " + Quote(Path("fx2.tmx")) + " " + Quote(Path("m")));
        ASSERT_EQ(im.ExitCode, 0) << im.Err;
        EXPECT_EQ(ReadFile(Path("m")), Bytes(FixtureMap())) << enc;
    }
}

TEST_F(MapKit, BadArgumentsAndInputsFailWithAMessage) {
    // A 100-byte file triggers the length message, while the all-zero file has the full size but
    // is not text.
    WriteFile(Path("short.map"), std::string(100, '\0'));
    WriteFile(Path("zero.map"), std::string(TMapBlock::Size, '\0'));
    fs::copy_file(Fixture("small.tsx"), Path("small.tsx"));
    const std::string tsx = Quote(Path("small.tsx"));
    struct Case {
        std::string Args;
        int Exit;
        std::string Message;
    };
    // Usage mistakes end with exit 2 and unreadable or wrong input with 1; feeding the binary
    // zero.map to map-build fails as text with "unknown line".
    const std::vector<Case> cases = {
        {"map-dump", 2, "missing MAP"},
        {"map-dump " + Quote(Path("nothing.map")), 1, "no such file"},
        {"map-dump " + Quote(Path("short.map")), 1, "is 100 bytes long; a map file has 6080"},
        {"map-dump " + Quote(dir_), 1, "it is a folder"},
        {"map-build " + Quote(Path("zero.map")), 2, "expected TEXT and OUT"},
        {"map-build " + Quote(Path("zero.map")) + " " + Quote(Path("o")), 1, "unknown line"},
        {"map-export-tmx " + Quote(Path("zero.map")) + " " + Quote(Path("o.tmx")), 2, "missing --tileset"},
        {"map-export-tmx " + Quote(Path("zero.map")) + " " + Quote(Path("o.tmx")) + " --tileset", 2, "--tileset needs"},
        {"map-export-tmx " + Quote(Path("zero.map")) + " " + Quote(Path("o.tmx")) + " --tileset " +
             Quote(Path("no.tsx")),
         1, "no such file"},
        {"map-import-tmx " + Quote(Path("none.tmx")) + " " + Quote(Path("o")), 1, "no such file"},
        {"map-import-tmx " + Quote(Path("zero.map")) + " " + Quote(Path("o")), 1, "malformed XML"},
        {"tiles-export " + Quote(Path("nogame")) + " " + Quote(Path("t.tsx")), 1, "no such folder"},
        {"tiles-export " + Quote(GameDir()) + " " + Quote(Path("t.png")), 2, "OUT must end in .tsx"},
    };
    for (const Case& c : cases) {
        auto r = Tool(c.Args);
        EXPECT_EQ(r.ExitCode, c.Exit) << c.Args << "\n" << r.Err;
        EXPECT_NE(r.Err.find(c.Message), std::string::npos) << c.Args << "\n" << r.Err;
    }
    // A map whose codes the tileset has no tile for cannot be exported.
    TMapBlock b;
    // Column 4, row 2 of layer 1 gets code 777, which the expected message says small.tsx has no
    // tile for, so export must stop there.
    b.SetLayer(1, 4, 2, 777);
    WriteFile(Path("odd.map"), Bytes(b));
    auto r = Tool("map-export-tmx " + Quote(Path("odd.map")) + " " + Quote(Path("o.tmx")) + " --tileset " + tsx);
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_NE(r.Err.find("layer 1 at column 4, row 2 holds tile code 777, which the tileset has no tile for"),
              std::string::npos)
        << r.Err;
}

} // namespace
