// RandomWalk's choice of direction and CreateChar's character rolls.

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "world/WorldFixture.h"

namespace {

using worldtest::HeadlessOptions;
using worldtest::WorldFixture;

class RandomWalkTest : public WorldFixture {};

// With the generator fixed, each call takes one draw d = nearest integer to 4x (ties
// to even): 4 leaves the sprite alone, 0..3 start a step that way.
TEST_F(RandomWalkTest, EachCallFollowsOneDrawOfTheGenerator) {
    constexpr int kCalls = 400;
    platform::SeedRandom(77);
    std::vector<int> draws;
    for (int i = 0; i < kCalls; ++i) draws.push_back(platform::RandomRound(4));
    ASSERT_NE(std::find(draws.begin(), draws.end(), 4), draws.end());

    platform::SeedRandom(77);
    Sprite& s = Sprites[12];
    for (int i = 0; i < kCalls; ++i) {
        s.Active = 1;
        s.Direction = 5;
        s.Moving = 0;
        s.StepX = 7;
        s.StepY = -3;
        s.Facing = 2;
        s.FrameX = 48;

        form->RandomWalk(12);

        SCOPED_TRACE("call " + std::to_string(i) + ", draw " + std::to_string(draws[i]));
        if (draws[i] == 4) {
            EXPECT_EQ(s.Direction, 5);
            EXPECT_EQ(s.Moving, 0);
            EXPECT_EQ(s.StepX, 7);
            EXPECT_EQ(s.Facing, 2);
        } else {
            EXPECT_EQ(s.Direction, draws[i]);
            EXPECT_EQ(s.Moving, 1);
            EXPECT_EQ(s.StepX, 0); // a sprite still stepping starts over from its cell
            EXPECT_EQ(s.StepY, 0);
            EXPECT_EQ(s.Facing, 0);
        }
        EXPECT_EQ(s.FrameX, 48); // the animation runs on from the old frame
    }
}

TEST_F(RandomWalkTest, DrawsAreSpreadAsTheRoundingGivesThem) {
    constexpr int kCalls = 16000;
    std::array<int, 5> counts{}; // left, right, up, down, stayed
    Sprite& s = Sprites[2];
    for (int i = 0; i < kCalls; ++i) {
        s.Direction = 5;
        form->RandomWalk(2);
        ++counts[s.Direction == 5 ? 4 : s.Direction];
    }
    // d = 0 (left) and d = 4 (stay) take an eighth each: ties at 0.5 and 3.5 go to 0 and 4.
    const std::array<double, 5> share = {0.125, 0.25, 0.25, 0.25, 0.125};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE("outcome " + std::to_string(i));
        EXPECT_NEAR(counts[i] / double(kCalls), share[i], 0.02);
    }
}

// --- CreateChar ---------------------------------------------------------------------

enum class Outcome { Warrior, Archer, Magician, TieOfTwo, TieOfThree };

struct Scores {
    int a, b, c;
    Outcome outcome() const {
        if (a > b && a > c) return Outcome::Warrior;
        if (b > a && b > c) return Outcome::Archer;
        if (c > a && c > b) return Outcome::Magician;
        return a == b && b == c ? Outcome::TieOfThree : Outcome::TieOfTwo;
    }
};

// The three scores a re-seed from the current clock gives, and the draws after them.
Scores ScoresNow(std::vector<int>* after = nullptr, int afterRange = 0) {
    platform::Randomize();
    Scores s{platform::RandomRound(25), platform::RandomRound(25), platform::RandomRound(25)};
    if (after)
        for (int i = 0; i < 2; ++i) after->push_back(platform::RandomRound(afterRange));
    return s;
}

class CreateCharTest : public WorldFixture {
protected:
    // Moves the simulated clock on until a re-seed gives `want`; returns its scores.
    Scores ClockFor(Outcome want) {
        for (int i = 0; i < 200000; ++i) {
            const Scores s = ScoresNow();
            if (s.outcome() == want) return s;
            backend->Sleep(1);
        }
        ADD_FAILURE() << "no clock value gives the outcome";
        return {};
    }
    static Sprite Rolled() {
        Sprite s;
        s.CharClass = "Old";
        s.Strength = 77;
        s.Dexterity = 66;
        s.Magic = -9;
        return s;
    }
};

TEST_F(CreateCharTest, TheHighestScoreChoosesTheClass) {
    struct Case {
        Outcome outcome;
        const char* charClass;
        int secondaryRange;
    };
    const std::vector<Case> cases = {
        {Outcome::Warrior, "Warrior", 10},
        {Outcome::Archer, "Archer", 10},
        {Outcome::Magician, "Magician", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charClass);
        const Scores s = ClockFor(c.outcome);
        std::vector<int> after;
        ScoresNow(&after, c.secondaryRange);
        Sprite sprite = Rolled();

        form->CreateChar(sprite);

        EXPECT_EQ(sprite.CharClass, c.charClass);
        EXPECT_EQ(sprite.Magic, s.c + 50);
        switch (c.outcome) {
        case Outcome::Warrior:
            EXPECT_EQ(sprite.Strength, s.a);
            EXPECT_EQ(sprite.Dexterity, after[0]);
            break;
        case Outcome::Archer:
            EXPECT_EQ(sprite.Dexterity, s.b);
            EXPECT_EQ(sprite.Strength, after[0]);
            break;
        default: // Magician: Dexterity first, then Strength
            EXPECT_EQ(sprite.Dexterity, after[0]);
            EXPECT_EQ(sprite.Strength, after[1]);
            break;
        }
        backend->Sleep(1);
    }
}

TEST_F(CreateCharTest, TwoEqualHighestScoresAssignNoClass) {
    const Scores s = ClockFor(Outcome::TieOfTwo);
    Sprite sprite = Rolled();

    form->CreateChar(sprite);

    EXPECT_EQ(sprite.CharClass, "Old");
    EXPECT_EQ(sprite.Strength, 77);
    EXPECT_EQ(sprite.Dexterity, 66);
    EXPECT_EQ(sprite.Magic, s.c + 50);
}

// Three equal scores start over from a fresh seed; the clock has to move on first, or
// a re-seed would give the same three scores again.
TEST_F(CreateCharTest, ThreeEqualScoresRollAgainAMillisecondLater) {
    ClockFor(Outcome::TieOfThree);
    const uint64_t t = backend->ClockMs();
    // What a re-seed one millisecond later gives, read from a second clock.
    platform::HeadlessBackend later(HeadlessOptions(static_cast<uint32_t>(t + 1)));
    platform::SetCurrent(&later);
    const Scores next = ScoresNow();
    platform::SetCurrent(backend.get());
    ASSERT_NE(next.outcome(), Outcome::TieOfThree);
    Sprite sprite = Rolled();

    form->CreateChar(sprite);

    EXPECT_EQ(backend->ClockMs(), t + 1);
    EXPECT_EQ(sprite.Magic, next.c + 50);
    if (next.outcome() == Outcome::TieOfTwo) EXPECT_EQ(sprite.CharClass, "Old");
    else EXPECT_NE(sprite.CharClass, "Old");
}

TEST_F(CreateCharTest, AttributesStayInTheirRanges) {
    int seen[4] = {};
    for (int i = 0; i < 600; ++i) {
        Sprite sprite = Rolled();
        form->CreateChar(sprite);
        backend->Sleep(1);
        if (sprite.CharClass == "Warrior" || sprite.CharClass == "Archer") {
            ++seen[sprite.CharClass == "Warrior" ? 0 : 1];
            EXPECT_GE(sprite.Magic, 50);
            EXPECT_LE(sprite.Magic, 74);
            const int main = sprite.CharClass == "Warrior" ? sprite.Strength : sprite.Dexterity;
            const int other = sprite.CharClass == "Warrior" ? sprite.Dexterity : sprite.Strength;
            EXPECT_GE(main, 1);
            EXPECT_LE(main, 25);
            EXPECT_GE(other, 0);
            EXPECT_LE(other, 10);
        } else if (sprite.CharClass == "Magician") {
            ++seen[2];
            EXPECT_GE(sprite.Magic, 51);
            EXPECT_LE(sprite.Magic, 75);
            EXPECT_LE(sprite.Strength, 5);
            EXPECT_LE(sprite.Dexterity, 5);
        } else {
            ++seen[3];
            EXPECT_EQ(sprite.Strength, 77);
        }
    }
    for (int k = 0; k < 4; ++k) EXPECT_GT(seen[k], 0) << "outcome " << k;
}

TEST_F(CreateCharTest, Button1ClickRollsThePlayer) {
    const Scores s = ClockFor(Outcome::Magician);
    form->Button1Click();
    EXPECT_EQ(Sprites[1].CharClass, "Magician");
    EXPECT_EQ(Sprites[1].Magic, s.c + 50);
}

} // namespace
