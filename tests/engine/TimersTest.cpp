// The animation tick and the wandering tick.

#include <cstdint>

#include "engine/EngineFixture.h"

class Timers : public EngineFixture {};

TEST_F(Timers, AnimFrameCyclesThroughAnimFrames) {
    struct Case {
        int anim;
        std::vector<int> frames; // AnimFrame after each tick
    };
    const std::vector<Case> cases = {
        {1, {0, 0, 0}}, {4, {1, 2, 3, 0, 1}}, {0, {1, 2, 3, 4}}, // never returns to 0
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
    for (const Case c :
         {Case{5, 99, 100}, Case{10, 0, 1}, Case{11, 0, 5}, Case{49, 0, 5}, Case{50, 0, 5}, Case{51, 0, 25},
          Case{60, 90, 115}, Case{60, 100, 100}, Case{60, 115, 140}, Case{60, 32767, -32744}}) {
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

// The animation tick of a whole game run headless, by image.txt's AnimDelay: ordinary
// values tick every AnimDelay ms, 0 and 1 at every frame, and a negative value (which
// becomes an interval above the largest) never in a run. The window runs the same
// timer queue (tests/platform/TimerQueueTest.cpp) on its own clock.
TEST(AnimDelay, TicksOfAWholeGameRun) {
    using namespace testsupport;
    const std::string game = NewStarterGame("anim-delay");
    ASSERT_FALSE(HasFailure());
    const std::string ini = ReadFile(game + "/image.txt");
    // The value of `key` in the state line, a number.
    const auto number = [](const std::string& out, const std::string& key) {
        const size_t at = out.find("\"" + key + "\": ");
        return at == std::string::npos ? INT64_MIN : std::stoll(out.substr(at + key.size() + 4));
    };
    // image.txt with the line starting `key=` set to `value`.
    const auto setKey = [](std::string text, const std::string& key, const std::string& value) {
        const size_t at = text.find("\n" + key + "=");
        EXPECT_NE(at, std::string::npos) << key;
        if (at == std::string::npos) return text;
        const size_t end = text.find('\n', at + 1);
        return text.replace(at + 1, end - at - 1, key + "=" + value);
    };
    struct Case {
        const char* animDelay;
        int ticks; // in 90 frames, 1.5 s
    };
    for (const Case c : {Case{"500", 3}, Case{"250", 6}, Case{"1", 90}, Case{"0", 90}, Case{"2147483647", 0},
                         Case{"-500", 0}, Case{"-1", 0}, Case{"-2147483648", 0}}) {
        SCOPED_TRACE(std::string("AnimDelay=") + c.animDelay);
        // Anim large enough that AnimFrame counts the ticks.
        WriteFile(game + "/image.txt", setKey(setKey(ini, "AnimDelay", c.animDelay), "Anim", "1000000"));
        const RunResult r =
            testsupport::Run(Quote(EngineBinary()) + " --headless --frames 90 --dump-state - " + Quote(game));
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(number(r.Out, "Anim"), 1000000) << r.Out;
        EXPECT_EQ(number(r.Out, "AnimFrame"), c.ticks) << r.Out;
        // The caption shows the frame rate from the first tick on.
        const bool ticked = r.Out.find("\"Caption\": \"Tolvek Engine v1.0 - ") != std::string::npos;
        EXPECT_EQ(ticked, c.ticks > 0);
    }
}
