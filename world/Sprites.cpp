// Sprite movement, drawing, wandering and character rolls.
//
// All sprite fields are signed 16-bit and wrap, so every store into one goes through a
// cast. Positions and grid offsets are computed in int, as the engine always did.

#include "engine/Form1.h"
#include "platform/Random.h"

namespace {

// The hurt version of every frame lies 128 pixels right of the walking frame; the
// sheets were drawn that way, so it does not follow the tile size or the frame count.
constexpr int kHurtFrameOffset = 128;

// Direction values of a sprite.
constexpr int16_t kLeft = 0, kRight = 1, kUp = 2, kDown = 3, kStanding = 5;

// RandomWalk draws 0..4; 4 means "stay", so standing is half as likely as each
// direction (ties to even give 0 and 4 an eighth each).
constexpr int kWalkChoices = 4;

// CreateChar's rolls: three scores 0..25, then the secondary attribute.
constexpr int kScoreRange = 25;
constexpr int kWarriorArcherSecondary = 10;
constexpr int kMagicianAttribute = 5;
constexpr int kMagicBase = 50;

inline int16_t Wrap16(int v) { return static_cast<int16_t>(v); }

// Ends the step a sprite was taking: it stands at its cell, the offset of the step's
// axis back to 0.
void EndStep(Sprite& s, bool horizontal) {
    s.Moving = 0;
    s.Direction = kStanding;
    if (horizontal) s.StepX = 0;
    else s.StepY = 0;
}

// One frame of a step along one axis: `open` says whether the target cell may be
// entered. The offset runs one pixel a frame up to +-T; the frame after that moves the
// position on by T and ends the step, so a step takes T + 1 frames.
void StepFrame(Sprite& s, bool open, bool horizontal, int sign, int T) {
    if (!open) {
        EndStep(s, horizontal);
        return;
    }
    int16_t& offset = horizontal ? s.StepX : s.StepY;
    int16_t& position = horizontal ? s.X : s.Y;
    if (offset == sign * T) {
        position = Wrap16(position + sign * T);
        EndStep(s, horizontal);
    } else {
        offset = Wrap16(offset + sign);
        s.Moving = 1;
    }
}

// Moves the animation frame on by one within the direction's band [lo, hi); past the
// band it wraps to the band's first frame.
void NextFrame(Sprite& s, int T, int lo, int hi) {
    s.FrameX = Wrap16(s.FrameX + T);
    if (s.FrameX >= hi) s.FrameX = Wrap16(lo);
}

} // namespace

void TForm1::DrawSprites() {
    const int T = TileSize;
    // A tile size of 0 leaves no field to walk on (and no cell to divide into).
    if (T == 0) return;
    const int A = SpriteAnim;
    const int TA = T * A;
    platform::Surface& backBuffer = Platform.BackBuffer();
    constexpr int walk = TMapBlock::WalkGridOffset;
    constexpr int vertical = TMapBlock::VerticalGridOffset;

    for (int n = 1; n <= kMaxSprites; ++n) {
        Sprite& s = Sprites[n];
        if (s.Active == 0) continue;

        // The sprite's cell, truncating toward zero: Y = -10 at T = 16 is row 0.
        const int c = s.X / T;
        const int r = s.Y / T;

        // The frame moves on before the grid test, also when the step is refused.
        switch (s.Direction) {
        case kLeft:
            NextFrame(s, T, TA, 2 * TA);
            StepFrame(s, MapBlock.Grid(walk, c - 1, r) != 0, true, -1, T);
            break;
        case kRight:
            NextFrame(s, T, 0, TA);
            StepFrame(s, MapBlock.Grid(walk, c + 1, r) != 0, true, +1, T);
            break;
        case kUp:
            // One VerticalGrid byte opens the edge below its cell both ways.
            NextFrame(s, T, 2 * TA, 3 * TA);
            StepFrame(s, MapBlock.Grid(vertical, c, r - 1) != 0 && MapBlock.Grid(walk, c, r - 1) != 0, false, -1, T);
            break;
        case kDown:
            NextFrame(s, T, 3 * TA, 4 * TA);
            StepFrame(s, MapBlock.Grid(vertical, c, r) != 0 && MapBlock.Grid(walk, c, r + 1) != 0, false, +1, T);
            break;
        default: break; // standing: nothing moves, the frame stays
        }

        // A picture number with no sheet behind it draws nothing.
        if (s.Picture < 1 || s.Picture > kMaxSprites) continue;
        const platform::Surface& sheet = SpriteSheets[s.Picture];
        if (sheet.Empty()) continue;
        const int left = s.FrameX + (s.Hurt != 0 ? kHurtFrameOffset : 0);
        backBuffer.Draw(s.X + s.StepX, s.Y + s.StepY, sheet, {left, 0, left + T, T}, true);
    }
}

void TForm1::RandomWalk(uint8_t n) {
    if (n < 1 || n > kMaxSprites) return;
    const int d = platform::RandomRound(kWalkChoices);
    if (d == kWalkChoices) return;
    Sprite& s = Sprites[n];
    // A sprite still stepping starts over from its cell; the frame runs on.
    s.Direction = static_cast<int16_t>(d);
    s.StepX = 0;
    s.StepY = 0;
    s.Moving = 1;
    s.Facing = 0;
}

void TForm1::CreateChar(Sprite& sprite) {
    int c = 0;
    for (bool first = true;; first = false) {
        // Three equal scores start over from a fresh seed. The seed is the clock's
        // millisecond, so a retry waits for the clock to move on; otherwise it would
        // draw the same three scores for ever on a clock that stands still.
        if (!first) Platform.Sleep(1);
        platform::Randomize();
        const int a = platform::RandomRound(kScoreRange);
        const int b = platform::RandomRound(kScoreRange);
        c = platform::RandomRound(kScoreRange);
        if (a > b && a > c) {
            sprite.CharClass = "Warrior";
            sprite.Strength = Wrap16(a);
            sprite.Dexterity = Wrap16(platform::RandomRound(kWarriorArcherSecondary));
        }
        if (b > a && b > c) {
            sprite.CharClass = "Archer";
            sprite.Dexterity = Wrap16(b);
            sprite.Strength = Wrap16(platform::RandomRound(kWarriorArcherSecondary));
        }
        if (c > a && c > b) {
            sprite.CharClass = "Magician";
            sprite.Dexterity = Wrap16(platform::RandomRound(kMagicianAttribute));
            sprite.Strength = Wrap16(platform::RandomRound(kMagicianAttribute));
        }
        // Two equal highest scores assign no class: only Magic changes below.
        if (!(a == b && b == c)) break;
    }
    sprite.Magic = Wrap16(c + kMagicBase);
}

void TForm1::Button1Click() { CreateChar(Sprites[1]); }
