// The player's steps and the crossings into neighbouring maps.

#include "engine/EngineFixture.h"

using platform::isDown;
using platform::isLeft;
using platform::isRight;
using platform::isUp;

class Input : public EngineFixture {
protected:
    // A map whose links name the four given neighbours, every cell walkable.
    TMapBlock MapWithLinks(const std::string& north, const std::string& south, const std::string& east,
                           const std::string& west, const std::string& title = "") {
        TMapBlock b;
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) b.SetLayer(L, c, r, L == 1 ? 0 : EmptyTile);
        for (int i = 0; i < 400; ++i) {
            b.Bytes[TMapBlock::WalkGridOffset + i] = 1;
            b.Bytes[TMapBlock::VerticalGridOffset + i] = 1;
        }
        b.SetText(TMapBlock::NorthMapOffset, north);
        b.SetText(TMapBlock::SouthMapOffset, south);
        b.SetText(TMapBlock::EastMapOffset, east);
        b.SetText(TMapBlock::WestMapOffset, west);
        b.SetText(TMapBlock::MapTitleOffset, title);
        return b;
    }
    void Place(int x, int y) {
        Sprites[1].X = static_cast<int16_t>(x);
        Sprites[1].Y = static_cast<int16_t>(y);
    }
};

TEST_F(Input, StepRightTakesTilePlusOneFramesAndEndsOnTheNextCell) {
    WriteMap("a.txt", MapWithLinks("", "", "", ""));
    form->LoadMap("a.txt");
    Place(2 * T, 2 * T);
    Hold({isRight});
    Frame(); // the input step sets the step up
    Hold({});
    EXPECT_EQ(Sprites[1].Moving, 1);
    Frames(T);
    EXPECT_EQ(Sprites[1].X, 2 * T);
    EXPECT_EQ(Sprites[1].StepX, T);
    Frame();
    EXPECT_EQ(Sprites[1].X, 3 * T);
    EXPECT_EQ(Sprites[1].StepX, 0);
    EXPECT_EQ(Sprites[1].Moving, 0);
    EXPECT_EQ(Sprites[1].Direction, 5);
}

TEST_F(Input, EachEdgeCrossesIntoItsNeighbour) {
    struct Case {
        int state, x, y;
        const char* map;
        int afterX, afterY, direction, frameX;
    };
    const int A = 2;
    const std::vector<Case> cases = {
        {isLeft, 5, 3 * T, "w.txt", F, 3 * T, 0, A * T},
        {isRight, F - 9, 3 * T, "e.txt", 0, 3 * T, 1, 0},
        {isUp, 3 * T, -11, "n.txt", 3 * T, F, 2, 2 * A * T},
        {isDown, 3 * T, F + 11, "s.txt", 3 * T, -10, 3, 3 * A * T},
    };
    for (const char* name : {"w.txt", "e.txt", "n.txt", "s.txt"}) WriteMap(name, MapWithLinks("", "", "", "", name));
    WriteMap("a.txt", MapWithLinks("n.txt", "s.txt", "e.txt", "w.txt"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.map);
        form->LoadMap("a.txt");
        Sprites[1].Moving = 0;
        Sprites[1].Direction = 5; // standing
        Place(c.x, c.y);
        Hold({c.state});
        Frame();
        EXPECT_EQ(form->CurrentMap, c.map);
        EXPECT_EQ(Sprites[1].X, c.afterX);
        EXPECT_EQ(Sprites[1].Y, c.afterY);
        EXPECT_EQ(Sprites[1].Direction, c.direction);
        EXPECT_EQ(Sprites[1].Facing, c.direction);
        EXPECT_EQ(Sprites[1].FrameX, c.frameX);
        EXPECT_EQ(Sprites[1].Moving, 1);
    }
}

TEST_F(Input, NoCrossingBeforeTheThreshold) {
    WriteMap("a.txt", MapWithLinks("", "", "e.txt", ""));
    WriteMap("e.txt", MapWithLinks("", "", "", ""));
    form->LoadMap("a.txt");
    Place(F - 16, 0); // column 19: 304 is not above 310
    Hold({isRight});
    Frame();
    EXPECT_EQ(form->CurrentMap, "a.txt");
}

TEST_F(Input, LeftAndUpTogetherCrossTwiceAndTheStepGoesUp) {
    WriteMap("a.txt", MapWithLinks("", "", "", "w.txt"));
    WriteMap("w.txt", MapWithLinks("wn.txt", "", "", ""));
    WriteMap("wn.txt", MapWithLinks("", "", "", ""));
    form->LoadMap("a.txt");
    Place(3, -12);
    Hold({isLeft, isUp});
    Frame();
    EXPECT_EQ(form->CurrentMap, "wn.txt");
    EXPECT_EQ(Sprites[1].X, F);
    EXPECT_EQ(Sprites[1].Y, F);
    EXPECT_EQ(Sprites[1].Direction, 2);
}

TEST_F(Input, CrossingUsesTheLinkReadAfterTheExitPiece) {
    WriteMap("a.txt", MapWithLinks("", "", "e.txt", ""));
    WriteMap("other.txt", MapWithLinks("", "", "other-east.txt", ""));
    WriteMap("e.txt", MapWithLinks("", "", "", ""));
    WriteMap("other-east.txt", MapWithLinks("", "", "", ""));
    WriteScript("a.txt", "onExit()\nbegin_script\ncall load_map(\"other.txt\")\nend_script\n");
    form->LoadMap("a.txt");
    Place(F - 5, 0);
    Hold({isRight});
    Frame();
    EXPECT_EQ(form->CurrentMap, "other-east.txt");
}

TEST_F(Input, StatsButtonAndCastNeedsMoreSpThanTheCost) {
    Spells[1].Cost = 20;
    Sprites[1].SP = 20;
    Hold({platform::ButtonIndex(1), platform::ButtonIndex(2)});
    Frame();
    EXPECT_TRUE(form->StatsShown);
    EXPECT_EQ(form->EffectPhase, 0); // SP equal to the cost casts nothing
}

TEST_F(Input, HoldingCastWithSpJustAboveTheCostChargesOnce) {
    form->MagicImages[1].SetSize(192, 96);
    form->MagicImages[1].Fill(0xFF8800);
    Spells[1].Power = 5;
    Spells[1].Cost = 20;
    form->SoundLen[1] = 1;
    Sprites[1].SP = 21;
    Place(5 * T, 5 * T);
    Sprites[1].Facing = 1;
    backend->Sleep(1500); // past the first second after start-up
    Hold({platform::ButtonIndex(1)});
    Frames(5);
    EXPECT_EQ(Sprites[1].SP, 1);     // one charge, then SP are no longer above the cost
    EXPECT_EQ(form->EffectPhase, 1); // and no further cast
}

// While the player steps the states are not read: the buttons act on those of the last
// update. They belong to the window: another window starts with nothing held.
TEST_F(Input, ButtonsWhileSteppingActOnThisWindowsLastUpdate) {
    WriteMap("a.txt", MapWithLinks("", "", "", ""));
    form->LoadMap("a.txt");
    Place(2 * T, 2 * T);
    Hold({isRight, platform::ButtonIndex(3)});
    Frame(); // read: a step right and the talk
    ASSERT_EQ(Sprites[1].Moving, 1);
    Sprites[1].Talking = 0;
    Hold({});
    Frame(); // stepping: Space still counts as held
    EXPECT_EQ(Sprites[1].Talking, 1);

    Sprites[1].Talking = 0;
    TForm1 other(*backend);
    other.InputStep(); // the player still steps: nothing read, nothing held
    EXPECT_EQ(Sprites[1].Talking, 0);
    EXPECT_EQ(Sprites[1].Moving, 1);
}
