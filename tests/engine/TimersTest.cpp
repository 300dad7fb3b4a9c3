// The animation tick and the wandering tick.

#include "engine/EngineFixture.h"

class Timers : public EngineFixture {};

TEST_F(Timers, AnimFrameCyclesThroughAnimFrames) {
    struct Case {
        int anim;
        std::vector<int> frames; // AnimFrame after each tick
    };
    const std::vector<Case> cases = {
        {1, {0, 0, 0}},
        {4, {1, 2, 3, 0, 1}},
        {0, {1, 2, 3, 4}}, // never returns to 0
    };
    for (const Case& c : cases) {
        form->Anim = c.anim;
        form->AnimFrame = 0;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            form->Timer1Timer();
            EXPECT_EQ(form->AnimFrame, c.frames[i]) << "Anim " << c.anim << " tick " << i + 1;
        }
    }
}

TEST_F(Timers, AnimationTickShowsSpriteTwoHpAndTheFrameRate) {
    Sprites[2].HP = 37;
    form->Timer1Timer();
    EXPECT_EQ(form->Label3, "37");
    EXPECT_EQ(form->Caption, "Tolvek Engine v1.0 - 0");
}

TEST_F(Timers, SpRegenerationBands) {
    struct Case {
        int16_t magic, sp, after;
    };
    for (const Case c : {Case{5, 99, 100}, Case{10, 0, 1}, Case{11, 0, 5}, Case{49, 0, 5}, Case{50, 0, 5},
                         Case{51, 0, 25}, Case{60, 90, 115}, Case{60, 100, 100}, Case{60, 115, 140},
                         Case{60, 32767, -32744}}) {
        Sprites[1].Magic = c.magic;
        Sprites[1].SP = c.sp;
        form->Timer2Timer();
        EXPECT_EQ(Sprites[1].SP, c.after) << "Magic " << c.magic << " SP " << c.sp;
    }
}

TEST_F(Timers, LateTimersFireOnceAndNeverReenter) {
    int ticks = 0;
    platform::Timer t;
    t.Interval = 100;
    t.Enabled = true;
    t.OnTimer = [&] {
        ++ticks;
        // A nested loop (as while a box is open) finds the timer due but busy.
        backend->Sleep(500);
        backend->RunFrames(1);
    };
    backend->AddTimer(&t);
    backend->RunFrames(1); // 16 ms: not due yet
    EXPECT_EQ(ticks, 0);
    backend->Sleep(1000); // ten intervals missed
    backend->RunFrames(1);
    EXPECT_EQ(ticks, 1); // once, and not again from the nested loop
    backend->RunFrames(1);
    EXPECT_EQ(ticks, 1);
}
