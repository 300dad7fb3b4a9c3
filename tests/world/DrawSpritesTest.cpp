// DrawSprites: one pixel a frame, T + 1 frames a step, grid tests at computed byte
// offsets, and drawing from the sprite sheets onto the back buffer.

#include <string>
#include <vector>

#include "world/WorldFixture.h"

namespace {

using worldtest::WorldFixture;

constexpr int kWalk = TMapBlock::WalkGridOffset;
constexpr int kVertical = TMapBlock::VerticalGridOffset;

struct DirectionCase {
    const char* name;
    int16_t direction;
    int dc, dr;    // the target cell relative to the sprite's
    int bandIndex; // the direction's band of frames in the sheet
};
const std::vector<DirectionCase> kDirections = {
    {"left", 0, -1, 0, 1},
    {"right", 1, +1, 0, 0},
    {"up", 2, 0, -1, 2},
    {"down", 3, 0, +1, 3},
};

class DrawSpritesTest : public WorldFixture {
protected:
    // Sprite n at cell (c, r), starting a step in `direction` with its band's first frame.
    Sprite& Place(int n, int c, int r, int16_t direction, int16_t frameX) {
        const int T = TileSize;
        Sprite& s = Sprites[n];
        s.Active = 1;
        s.X = static_cast<int16_t>(c * T);
        s.Y = static_cast<int16_t>(r * T);
        s.Direction = direction;
        s.Moving = 1;
        s.StepX = s.StepY = 0;
        s.FrameX = frameX;
        return s;
    }
    // Opens the way from cell (c, r) into the neighbouring cell (c + dc, r + dr).
    static void Open(int c, int r, int dc, int dr) {
        SetGrid(kWalk, c + dc, r + dr, 1);
        if (dr < 0) SetGrid(kVertical, c, r - 1, 1);
        if (dr > 0) SetGrid(kVertical, c, r, 1);
    }
};

TEST_F(DrawSpritesTest, AStepTakesTPlusOneFramesAndEndsOnTheNextCell) {
    for (int T : {16, 32}) {
        for (const DirectionCase& d : kDirections) {
            SCOPED_TRACE(std::string(d.name) + " at T=" + std::to_string(T));
            SetUp();
            UseTileSize(T);
            form->SpriteAnim = 3;
            const int TA = T * 3;
            const int lo = d.bandIndex * TA;
            Sprite& s = Place(7, 5, 5, d.direction, static_cast<int16_t>(lo));
            Open(5, 5, d.dc, d.dr);

            for (int k = 1; k <= T; ++k) {
                form->DrawSprites();
                ASSERT_EQ(s.Moving, 1) << "frame " << k;
                EXPECT_EQ(s.X, 5 * T);
                EXPECT_EQ(s.Y, 5 * T);
                EXPECT_EQ(s.StepX, d.dc * k);
                EXPECT_EQ(s.StepY, d.dr * k);
                EXPECT_EQ(s.FrameX, lo + (k % 3) * T) << "frame " << k;
            }
            // Frame T + 1: the position takes the new value, the drawn place stays.
            form->DrawSprites();
            EXPECT_EQ(s.X, (5 + d.dc) * T);
            EXPECT_EQ(s.Y, (5 + d.dr) * T);
            EXPECT_EQ(s.StepX, 0);
            EXPECT_EQ(s.StepY, 0);
            EXPECT_EQ(s.Moving, 0);
            EXPECT_EQ(s.Direction, 5);
            EXPECT_EQ(s.FrameX, lo + ((T + 1) % 3) * T);

            // Standing: nothing moves and the frame stays.
            const int16_t frame = s.FrameX;
            form->DrawSprites();
            EXPECT_EQ(s.FrameX, frame);
            EXPECT_EQ(s.X, (5 + d.dc) * T);
        }
    }
}

TEST_F(DrawSpritesTest, ARefusedStepStillMovesTheFrameAndJumpsBackToTheCell) {
    for (const DirectionCase& d : kDirections) {
        SCOPED_TRACE(d.name);
        SetUp();
        const int T = 16, TA = 32;
        const int lo = d.bandIndex * TA;
        // Part-way through a step whose target has closed (say, a new map came).
        Sprite& s = Place(3, 6, 6, d.direction, static_cast<int16_t>(lo + T));
        s.StepX = static_cast<int16_t>(5 * d.dc);
        s.StepY = static_cast<int16_t>(5 * d.dr);

        form->DrawSprites();

        EXPECT_EQ(s.FrameX, lo); // lo + T + T wrapped to the band's start
        EXPECT_EQ(s.Moving, 0);
        EXPECT_EQ(s.Direction, 5);
        EXPECT_EQ(s.StepX, 0);
        EXPECT_EQ(s.StepY, 0);
        EXPECT_EQ(s.X, 6 * T);
        EXPECT_EQ(s.Y, 6 * T);
    }
}

TEST_F(DrawSpritesTest, OneVerticalGridByteOpensAnEdgeBothWays) {
    struct Case {
        uint8_t upperByte, lowerByte; // VerticalGrid at (4, 4) and at (4, 5)
        bool open;
    };
    for (const Case& c : std::vector<Case>{{1, 0, true}, {0, 1, false}, {0, 0, false}, {1, 1, true}}) {
        SCOPED_TRACE(std::to_string(c.upperByte) + "," + std::to_string(c.lowerByte));
        SetUp();
        SetGrid(kWalk, 4, 4, 1);
        SetGrid(kWalk, 4, 5, 1);
        SetGrid(kVertical, 4, 4, c.upperByte);
        SetGrid(kVertical, 4, 5, c.lowerByte);
        Sprite& down = Place(2, 4, 4, 3, 96);
        Sprite& up = Place(3, 4, 5, 2, 64);

        form->DrawSprites();

        EXPECT_EQ(down.Moving, c.open ? 1 : 0);
        EXPECT_EQ(down.StepY, c.open ? 1 : 0);
        EXPECT_EQ(up.Moving, c.open ? 1 : 0);
        EXPECT_EQ(up.StepY, c.open ? -1 : 0);
    }
}

// Each case sets one or two bytes of an otherwise zero block: the step starts exactly
// when the grid tests read those bytes. Cells truncate toward zero, and cells outside
// the field read the neighbouring data of the block.
TEST_F(DrawSpritesTest, GridTestsReadTheBytesAtComputedOffsets) {
    struct Case {
        const char* what;
        int x, y;
        int16_t direction;
        std::vector<int> bytes;
        bool moves;
    };
    const std::vector<Case> cases = {
        {"Y=-10 is row 0", 0, -10, 1, {kWalk + 20 * 1 + 0}, true},
        {"Y=-10 is not row -1", 0, -10, 1, {kWalk + 20 * 1 - 1}, false},
        {"Y=-16 is row -1: row 19 of column 0", 0, -16, 1, {kWalk + 20 * 1 - 1}, true},
        {"Y=-16 is not row 0", 0, -16, 1, {kWalk + 20 * 1 + 0}, false},
        {"X=-1 is column 0", -1, 0, 1, {kWalk + 20 * 1}, true},
        {"left of column 0: the last bytes of layer 3", 0, 5 * 16, 0, {kWalk - 20 + 5}, true},
        {"right of column 19: the first bytes of VerticalGrid", 19 * 16, 5 * 16, 1, {kVertical + 5}, true},
        {"above row 0", 3 * 16, 0, 2, {kVertical + 20 * 3 - 1, kWalk + 20 * 3 - 1}, true},
        {"above row 0 needs both grids", 3 * 16, 0, 2, {kWalk + 20 * 3 - 1}, false},
        {"below row 19", 3 * 16, 19 * 16, 3, {kVertical + 20 * 3 + 19, kWalk + 20 * 4}, true},
        {"south crossing position, down", 5 * 16, -10, 3, {kVertical + 20 * 5 + 0, kWalk + 20 * 5 + 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        for (int offset : c.bytes) MapBlock.Bytes.at(static_cast<size_t>(offset)) = 1;
        Sprite& s = Sprites[9];
        s.Active = 1;
        s.X = static_cast<int16_t>(c.x);
        s.Y = static_cast<int16_t>(c.y);
        s.Direction = c.direction;

        form->DrawSprites();

        EXPECT_EQ(s.Moving, c.moves ? 1 : 0);
        EXPECT_EQ(s.Direction, c.moves ? c.direction : 5);
    }
}

TEST_F(DrawSpritesTest, FarOutsideTheBlockReadsZero) {
    MapBlock.Bytes.fill(1); // every byte of the block would let it walk
    // Columns far outside: 20 bytes a column take every read beyond the block.
    const std::vector<std::pair<int16_t, int16_t>> places = {
        {32000, 0}, {-32000, 0}, {32000, -32000}, {32767, 32767}, {-32768, -32768}};
    for (auto [x, y] : places) {
        for (int16_t dir : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y) + " dir " + std::to_string(dir));
            Sprite& s = Sprites[4];
            s = Sprite{};
            s.Active = 1;
            s.Picture = 1;
            s.X = x;
            s.Y = y;
            s.Direction = dir;
            form->DrawSprites();
            EXPECT_EQ(s.Moving, 0);
            EXPECT_EQ(s.Direction, 5);
        }
    }
}

// Drawing: each 16-pixel column band of the sheet has its own colour, so the colour on
// the back buffer tells which frame was drawn.
class SpriteDrawingTest : public DrawSpritesTest {
protected:
    static uint32_t FrameColour(int frame) { return 0x080000u * static_cast<uint32_t>(frame + 1) + 0x40u; }
    static constexpr uint32_t kBackground = 0x000000;

    void SetUp() override {
        DrawSpritesTest::SetUp();
        platform::Surface& sheet = form->SpriteSheets[1];
        sheet.SetSize(256, 16); // 8 walking frames and their 8 hurt frames
        for (int x = 0; x < 256; ++x)
            for (int y = 0; y < 16; ++y) sheet.SetPixel(x, y, FrameColour(x / 16));
        for (int f = 0; f < 16; ++f) sheet.SetPixel(f * 16 + 3, 3, platform::kMagenta); // a hole
        backend->BackBuffer().Fill(kBackground);
    }
};

TEST_F(SpriteDrawingTest, DrawsTheFrameAtThePositionPlusTheStep) {
    struct Case {
        uint8_t hurt;
        int16_t frameX, stepX, stepY;
        int frame; // the band of the sheet expected on screen
    };
    const std::vector<Case> cases = {
        {0, 32, 0, 0, 2},  {1, 32, 0, 0, 10}, // hurt frames lie 128 pixels to the right
        {0, 112, 3, 0, 7}, {1, 112, 0, -5, 15}, {1, 0, 16, 16, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("hurt " + std::to_string(c.hurt) + " frameX " + std::to_string(c.frameX));
        SetUp();
        Sprite& s = Sprites[2];
        s.Active = 1;
        s.Picture = 1;
        s.Direction = 5; // standing: the frame and the offsets stay as they are
        s.X = 40;
        s.Y = 50;
        s.FrameX = c.frameX;
        s.StepX = c.stepX;
        s.StepY = c.stepY;
        s.Hurt = c.hurt;

        form->DrawSprites();

        const platform::Surface& bb = backend->BackBuffer();
        const int x = 40 + c.stepX, y = 50 + c.stepY;
        EXPECT_EQ(bb.Pixel(x, y), FrameColour(c.frame));
        EXPECT_EQ(bb.Pixel(x + 15, y + 15), FrameColour(c.frame));
        EXPECT_EQ(bb.Pixel(x + 3, y + 3), kBackground); // the transparent colour is left out
        EXPECT_EQ(bb.Pixel(x - 1, y), kBackground);
        EXPECT_EQ(bb.Pixel(x + 16, y), kBackground);
        EXPECT_EQ(bb.Pixel(x, y + 16), kBackground);
        EXPECT_EQ(bb.Pixel(x, y - 1), kBackground);
    }
}

TEST_F(SpriteDrawingTest, HigherSpritesAreDrawnOverLowerOnesAndInactiveOnesNotAtAll) {
    form->SpriteSheets[2] = form->SpriteSheets[1];
    for (int n : {1, 5, 6}) {
        Sprites[n].Active = 1;
        Sprites[n].Direction = 5;
        Sprites[n].X = 100;
        Sprites[n].Y = 100;
        Sprites[n].Picture = 1;
    }
    Sprites[5].FrameX = 16;
    Sprites[6].FrameX = 32;
    Sprites[6].Active = 0;
    Sprites[6].Picture = 2;

    form->DrawSprites();

    EXPECT_EQ(backend->BackBuffer().Pixel(100, 100), FrameColour(1)); // sprite 5 over the player
}

TEST_F(SpriteDrawingTest, APictureWithoutASheetDrawsNothingButStillMoves) {
    for (int16_t picture : {0, -1, 2, 64, 65, 32767}) {
        SCOPED_TRACE("picture " + std::to_string(picture));
        SetUp();
        SetGrid(kWalk, 3, 2, 1);
        Sprite& s = Place(2, 2, 2, 1, 0);
        s.Picture = picture;

        form->DrawSprites();

        EXPECT_EQ(s.FrameX, 16);
        EXPECT_EQ(s.StepX, 1);
        for (uint32_t p : backend->BackBuffer().Pixels()) ASSERT_EQ(p, kBackground);
    }
}

TEST_F(DrawSpritesTest, TileSizeZeroMovesAndDrawsNothing) {
    TileSize = 0;
    Sprite& s = Sprites[2];
    s.Active = 1;
    s.Direction = 1;
    s.FrameX = 16;
    form->DrawSprites();
    EXPECT_EQ(s.FrameX, 16);
    EXPECT_EQ(s.Direction, 1);
}

} // namespace
