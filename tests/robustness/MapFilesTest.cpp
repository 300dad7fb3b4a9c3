// Bad map files: a short file raises an input/output error and changes nothing, a long
// one loads its first 6080 bytes, and any 6080 bytes make a map that draws.

#include <filesystem>

#include "platform/Errors.h"
#include "robustness/RobustFixture.h"

namespace {

// A map whose every byte is known, with one tile of the tile set in every cell.
TMapBlock PatternMap(uint8_t seed) {
    TMapBlock b;
    for (size_t i = 0; i < b.Bytes.size(); ++i) b.Bytes[i] = static_cast<uint8_t>(i * 7 + seed);
    for (int L = 1; L <= 3; ++L)
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r) b.SetLayer(L, c, r, static_cast<int16_t>((c + r + L) % 3));
    b.SetText(TMapBlock::MapTitleOffset, "Good map");
    return b;
}

} // namespace

class MapFiles : public RobustFixture {
protected:
    // The state every bad load must leave alone: map "good.map" loaded, sprite 2 active.
    void LoadGood() {
        Write("maps/good.map", Bytes(PatternMap(3)));
        form->LoadMap("good.map");
        Sprites[2].Active = 1;
        Sprites[2].HP = 10; // alive: a frame must not end it
        ASSERT_EQ(form->CurrentMap, "good.map");
    }
    void ExpectUnchanged(const std::string& what) {
        static const TMapBlock good = PatternMap(3);
        EXPECT_TRUE(MapBlock.Bytes == good.Bytes) << what;
        EXPECT_EQ(form->CurrentMap, "good.map") << what;
        EXPECT_EQ(Sprites[2].Active, 1) << what;
        EXPECT_EQ(MessageText, "") << what << ": the bad map's onEnter ran";
    }
};

TEST_F(MapFiles, EveryShortLengthRaisesAndChangesNothing) {
    LoadGood();
    // The bad map's piece would show that it ran.
    Write("scripts/bad.map", "onEnter()\nbegin_script\ncall showmsg(\"ran\", 5)\nend_script\n");
    const std::string path = DataDir + "maps/bad.map";
    Write("maps/bad.map", Bytes(PatternMap(9)));
    const int flipsBefore = backend->Flips();
    int frames = 0;
    for (int length = TMapBlock::Size - 1; length >= 0; --length) {
        std::filesystem::resize_file(path, static_cast<uintmax_t>(length));
        bool raised = false;
        try {
            form->LoadMap("bad.map");
        } catch (const platform::IOError&) {
            raised = true;
        }
        if (!raised) {
            ADD_FAILURE() << "length " << length << " loaded";
            break;
        }
        ExpectUnchanged("length " + std::to_string(length));
        // The state after every failed load is the same unchanged map, so a frame after
        // a spread of lengths (each field boundary among them) shows it still draws.
        if (length % 97 == 0 || length % 400 == 0 || length % 256 == 16 || length >= TMapBlock::Size - 2) {
            Frame();
            ++frames;
        }
    }
    ExpectUnchanged("after all lengths");
    EXPECT_EQ(backend->Flips() - flipsBefore, frames);
    EXPECT_EQ(ErrorBoxes(), 0);
    // The good map still draws: layer 2 holds picture 2 at cell (0, 0).
    EXPECT_EQ(backend->BackBuffer().Pixel(1, 1), kTileColours[2]);
}

TEST_F(MapFiles, LongerFileLoadsItsFirstBlock) {
    LoadGood();
    Write("maps/long.map", Bytes(PatternMap(5)) + std::string(70000, '\x7F'));
    form->LoadMap("long.map");
    EXPECT_TRUE(MapBlock.Bytes == PatternMap(5).Bytes);
    EXPECT_EQ(form->CurrentMap, "long.map");
    EXPECT_EQ(Sprites[2].Active, 0);
    Frame();
    EXPECT_EQ(ErrorBoxes(), 0);
}

// Whole files of one byte: zeros are tile 0 everywhere, 0xFF is code -1 (no picture)
// with 255-character links and title.
TEST_F(MapFiles, UniformFilesLoadAndDraw) {
    struct Case {
        char byte;
        uint32_t cellColour; // what the back buffer shows at cell (5, 5)
        size_t titleLength;
    };
    for (const Case& c : {Case{'\0', kTileColours[0], 0}, Case{'\xFF', platform::kMagenta, 255}}) {
        SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(c.byte)));
        Write("maps/uniform.map", std::string(TMapBlock::Size, c.byte));
        form->LoadMap("uniform.map");
        EXPECT_EQ(MapBlock.MapTitle().size(), c.titleLength);
        Frame();
        EXPECT_EQ(backend->BackBuffer().Pixel(5 * T + 3, 5 * T + 3), c.cellColour);
        // Walking off the west edge follows the link: a 255-byte name of no file gives
        // the missing-map box, the zero map's empty link too.
        Sprites[1].X = 0;
        Sprites[1].Y = 5 * T;
        platform::InputStates left;
        left.set(platform::isLeft);
        backend->SetInput(left);
        Frame();
        backend->SetInput({});
        Frame();
        EXPECT_EQ(ErrorBoxes(), 0);
    }
}

// Codes outside every range draw nothing; the valid ones around them still draw.
TEST_F(MapFiles, TileCodesOutsideEveryRangeDrawNothing) {
    struct Case {
        int16_t code;
        uint32_t colour; // back buffer at the cell: magenta is the cleared layer, nothing drawn
    };
    const Case cases[] = {
        {-32768, platform::kMagenta}, {-1, platform::kMagenta},    {0, kTileColours[0]},
        {2, kTileColours[2]},         {3, platform::kMagenta},     {999, platform::kMagenta},
        {1000, kAnimColour},          {1001, platform::kMagenta},  {1031, platform::kMagenta},
        {1032, platform::kMagenta},   {5000, platform::kMagenta},  {9998, platform::kMagenta},
        {10000, platform::kMagenta},  {32767, platform::kMagenta},
    };
    TMapBlock block;
    for (int L = 1; L <= 3; ++L)
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r)
                block.SetLayer(L, c, r, L == 1 ? cases[(c * 20 + r) % std::size(cases)].code : EmptyTile);
    Write("maps/codes.map", Bytes(block));
    form->LoadMap("codes.map");
    Sprites[1].X = 19 * T; // away from the cells checked
    Sprites[1].Y = 19 * T;
    Frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int c = static_cast<int>(i) / 20, r = static_cast<int>(i) % 20;
        EXPECT_EQ(backend->BackBuffer().Pixel(c * T + 8, r * T + 8), cases[i].colour) << "code " << cases[i].code;
    }
    // The same codes in the two upper layers, over a ground of tile 0.
    for (int L = 2; L <= 3; ++L)
        for (int c = 0; c < 20; ++c)
            for (int r = 0; r < 20; ++r) {
                block.SetLayer(1, c, r, 0);
                block.SetLayer(L, c, r, cases[(c * 20 + r) % std::size(cases)].code);
            }
    Write("maps/codes.map", Bytes(block));
    form->LoadMap("codes.map");
    Frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const int c = static_cast<int>(i) / 20, r = static_cast<int>(i) % 20;
        const uint32_t expected = cases[i].colour == platform::kMagenta ? kTileColours[0] : cases[i].colour;
        EXPECT_EQ(backend->BackBuffer().Pixel(c * T + 8, r * T + 8), expected) << "code " << cases[i].code;
    }
    EXPECT_EQ(ErrorBoxes(), 0);
}
