// The frame's steps: the over-layer rule, the stats countdown, the message line,
// deaths, balloons and the SP cut.

#include <filesystem>

#include "engine/EngineFixture.h"
#include "platform/Codec.h"

using platform::ButtonIndex;

namespace {
constexpr uint32_t kLayer3Colour = 0xAA0000; // tile-set picture 2
}

class FrameLoop : public EngineFixture {};

TEST_F(FrameLoop, OverLayerVanishesWhileThePlayerStandsUnderIt) {
    // Layer 3 holds a roof at cell (5, 5); a second roof far away shows the whole layer.
    MapBlock.SetLayer(3, 5, 5, 2);
    MapBlock.SetLayer(3, 15, 15, 2);
    const auto roofShown = [&] { return backend->BackBuffer().Pixel(15 * T + 3, 15 * T + 3) == kLayer3Colour; };
    struct Case {
        int x, y;
        bool shown;
    };
    // The cell is the player's position alone; (5*16+15, 5*16) is still cell (5, 5).
    for (const Case c :
         {Case{0, 0, true}, Case{5 * T, 5 * T, false}, Case{5 * T + 15, 5 * T, false}, Case{6 * T, 5 * T, true}}) {
        Sprites[1].X = static_cast<int16_t>(c.x);
        Sprites[1].Y = static_cast<int16_t>(c.y);
        Frame();
        EXPECT_EQ(roofShown(), c.shown) << c.x << "," << c.y;
    }
}

TEST_F(FrameLoop, OverLayerTestReadsNeighbouringDataJustOutsideTheField) {
    MapBlock.SetLayer(3, 15, 15, 2);
    // Right of the field the test reads the walk grid: two zero bytes are code 0, not
    // empty, so layer 3 is hidden; and far outside the block it reads 0 without harm.
    Sprites[1].X = static_cast<int16_t>(F);
    Sprites[1].Y = 0;
    Frame();
    EXPECT_NE(backend->BackBuffer().Pixel(15 * T + 3, 15 * T + 3), kLayer3Colour);
    Sprites[1].X = 30000;
    Sprites[1].Y = 30000;
    Frame();
    EXPECT_EQ(backend->Flips(), 2);
}

TEST_F(FrameLoop, StatsCountdownRunsOutAndStartsOver) {
    Frame(); // the first frame takes the reset branch
    EXPECT_EQ(form->StatsCountdown, 100);
    EXPECT_FALSE(form->StatsShown);
    Hold({ButtonIndex(2)});
    Frame();
    EXPECT_TRUE(form->StatsShown);
    EXPECT_EQ(form->StatsCountdown, 99);
    Hold({});
    Frames(98);
    EXPECT_EQ(form->StatsCountdown, 1);
    EXPECT_TRUE(form->StatsShown);
    Frame(); // reaches 0: the overlay is cleared and it starts over
    EXPECT_FALSE(form->StatsShown);
    EXPECT_EQ(form->StatsCountdown, 100);
    EXPECT_EQ(form->Label1, "100");
}

TEST_F(FrameLoop, MessageLastsItsNumberOfFrames) {
    MessageText = "Welcome";
    MessageTime = 3;
    Frames(2);
    EXPECT_EQ(MessageTime, 1);
    Frames(2);
    EXPECT_EQ(MessageTime, 0);
}

TEST_F(FrameLoop, DeathRunsOnDieOnceAndDeactivates) {
    WriteScript("ghost.txt", "onDie()\nbegin_script\ncall showmsg(\"gone\",5)\nend_script\n");
    Sprites[2].Active = 1;
    Sprites[2].HP = 0;
    Sprites[2].Script = "ghost.txt";
    Frame();
    EXPECT_EQ(Sprites[2].Active, 0);
    EXPECT_EQ(MessageText, "gone");
    MessageText.clear();
    Frame();
    EXPECT_EQ(MessageText, "");
}

TEST_F(FrameLoop, FailingOnDieIsShownOnceAndTheSpriteStillDies) {
    // The piece raises a conversion error: the frame ends with the error box.
    WriteScript("bad.txt", "onDie()\nbegin_script\nspx[abc] = 1\nend_script\n");
    Sprites[3].Active = 1;
    Sprites[3].HP = -4;
    Sprites[3].Script = "bad.txt";
    Frames(3);
    EXPECT_EQ(Sprites[3].Active, 0);
    ASSERT_EQ(backend->Boxes().size(), 1u);
    EXPECT_EQ(backend->Boxes()[0].Kind, platform::BoxKind::Error);
    // The failing frame skipped its flip; the two after it flipped.
    EXPECT_EQ(backend->Flips(), 2);
}

TEST_F(FrameLoop, PlayerSpAboveHundredIsCutAtTheEndOfTheFrame) {
    Sprites[1].SP = 115;
    Frame();
    EXPECT_EQ(Sprites[1].SP, 100);
}

TEST_F(FrameLoop, SpaceMakesThePlayerSayHelloAndTheBalloonStays) {
    Sprites[1].TalkText = "old words";
    form->BalloonPicture.SetSize(200, 64);
    form->BalloonPicture.Fill(0xFFFFFF);
    Hold({ButtonIndex(3)});
    Frame();
    EXPECT_EQ(Sprites[1].Talking, 1);
    EXPECT_EQ(Sprites[1].TalkText, "Hello World!");
    Hold({});
    Frame();
    // The balloon band is drawn at (0, 244), as wide as the balloon picture.
    EXPECT_EQ(backend->BackBuffer().Pixel(150, 244 + 40), 0xFFFFFFu);
    EXPECT_EQ(Sprites[1].Talking, 1);
}

TEST_F(FrameLoop, BalloonsOfTwoTalkersShareOnePlaceTheHigherOnTop) {
    // Each talker's portrait comes from the sheet numbered like the sprite.
    form->BalloonPicture.SetSize(200, 64);
    form->BalloonPicture.Fill(0xFFFFFF);
    // Sprite 3's portrait is one blue pixel on the transparent colour: around it, its
    // balloon must show the picture, not sprite 2's portrait drawn before.
    form->SpriteSheets[2].SetSize(256, T);
    form->SpriteSheets[2].Fill(0x00FF00);
    form->SpriteSheets[3].SetSize(256, T);
    form->SpriteSheets[3].Fill(platform::kMagenta);
    form->SpriteSheets[3].SetPixel(96 + 5, 5, 0x0000FF);
    for (int n : {2, 3}) {
        Sprites[n].Talking = 1;
        Sprites[n].TalkText = "Hi";
    }
    Frame();
    // The higher sprite number is drawn last: its portrait is on top, and the balloon
    // holds its portrait alone.
    EXPECT_EQ(backend->BackBuffer().Pixel(5, 244 + 5), 0x0000FFu);
    EXPECT_EQ(backend->BackBuffer().Pixel(6, 244 + 5), 0xFFFFFFu);
    EXPECT_EQ(form->BalloonSurface.Pixel(6, 5), 0xFFFFFFu);
    // A talker that stops being active still talks.
    Sprites[3].Talking = 0;
    Sprites[2].Active = 0;
    Frame();
    EXPECT_EQ(backend->BackBuffer().Pixel(5, 244 + 5), 0x00FF00u);
    EXPECT_EQ(form->BalloonSurface.Pixel(5, 5), 0x00FF00u);
}

TEST_F(FrameLoop, ANewTalkTextReplacesTheOldOneOnTheBalloon) {
    if (!std::filesystem::exists(platform::codec::FontPath(platform::FontFace::SmallFonts)))
        GTEST_SKIP() << "no balloon font";
    form->BalloonPicture.SetSize(300, 64);
    form->BalloonPicture.Fill(0xFFFFFF);
    const auto inkRightOf = [&](int x) {
        for (int y = 0; y < 20; ++y)
            for (int xx = x; xx < 300; ++xx)
                if (form->BalloonSurface.Pixel(xx, y) == 0x000000u) return true;
        return false;
    };
    Sprites[1].Talking = 1;
    Sprites[1].TalkText = "A long first line of talk";
    Frame();
    ASSERT_TRUE(inkRightOf(80));
    // The short text that follows leaves nothing of the long one, frame after frame.
    Sprites[1].TalkText = "Hi";
    Frames(2);
    EXPECT_FALSE(inkRightOf(80));
    EXPECT_TRUE(inkRightOf(33));
    // The picture as loaded is never written on.
    EXPECT_EQ(form->BalloonPicture.Pixel(40, 5), 0xFFFFFFu);
}
