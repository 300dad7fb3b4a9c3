// The input step of a frame: the player's steps, crossings into neighbouring maps and
// the three action buttons.

#include "engine/Form1.h"

using platform::ButtonIndex;

namespace {

// Crossing thresholds: the player must stand this far beyond the field's edge.
constexpr int kEdgeSlack = 10;
constexpr const char* kHello = "Hello World!";

} // namespace

void TForm1::InputStep() {
    platform::InputStates& states = LastInput; // not updated while the player steps
    Sprite& p = Sprites[1];
    const int T = TileSize;
    const int F = T * 20;
    const int A = SpriteAnim;

    if (p.Moving == 0) {
        states = Platform.PollInput();
        // Left, right, up, down, in this order; each may cross its own edge, and the last
        // one held decides the step.
        struct DirectionRule {
            int state;
            int16_t direction;
            int16_t frameX;
        };
        const DirectionRule rules[4] = {
            {platform::isLeft, 0, static_cast<int16_t>(A * T)},
            {platform::isRight, 1, 0},
            {platform::isUp, 2, static_cast<int16_t>(2 * A * T)},
            {platform::isDown, 3, static_cast<int16_t>(3 * A * T)},
        };
        for (const DirectionRule& rule : rules) {
            if (!states[static_cast<size_t>(rule.state)]) continue;
            bool cross = false;
            switch (rule.direction) {
            case 0: cross = Sprites[1].X < kEdgeSlack; break;
            case 1: cross = Sprites[1].X > F - kEdgeSlack; break;
            case 2: cross = Sprites[1].Y < -kEdgeSlack; break;
            case 3: cross = Sprites[1].Y > F + kEdgeSlack; break;
            }
            if (cross) {
                RunEvent(CurrentMap, "onExit");
                // The link is read after the exit piece ran: it may have loaded another map.
                switch (rule.direction) {
                case 0:
                    LoadMap(MapBlock.WestMap());
                    Sprites[1].X = static_cast<int16_t>(F);
                    break;
                case 1:
                    LoadMap(MapBlock.EastMap());
                    Sprites[1].X = 0;
                    break;
                case 2:
                    LoadMap(MapBlock.NorthMap());
                    Sprites[1].Y = static_cast<int16_t>(F);
                    break;
                case 3:
                    LoadMap(MapBlock.SouthMap());
                    Sprites[1].Y = -kEdgeSlack;
                    break;
                }
            }
            Sprite& q = Sprites[1];
            q.Direction = rule.direction;
            q.Facing = rule.direction;
            q.StepX = 0;
            q.StepY = 0;
            q.Moving = 1;
            q.FrameX = rule.frameX;
        }
    }

    // The buttons act in every frame, on the states of the last update.
    if (states[static_cast<size_t>(ButtonIndex(1))] && Sprites[1].SP > Spells[1].Cost) CastMagic();
    if (states[static_cast<size_t>(ButtonIndex(2))]) {
        StatsCountdown = 100;
        StatsShown = true;
    }
    if (states[static_cast<size_t>(ButtonIndex(3))]) {
        Sprites[1].Talking = 1;
        Sprites[1].TalkText = kHello;
    }
}
