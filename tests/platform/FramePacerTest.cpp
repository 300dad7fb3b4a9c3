// Game frames at 60 per second whatever the display's rate, on a made-up clock: each
// pass of a simulated loop runs the frames due, then presents, which with vertical
// sync waits for the display's next refresh; without it the loop sleeps (in whole
// milliseconds) until the next frame is due.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/FramePacer.h"

namespace {

using platform::FramePacer;

struct Display {
    double hz;       // 0: no vertical sync
    uint64_t workUs; // the time one game frame takes
};

// Game frames run in `seconds` of a loop on this display; `largestPass` is the most
// frames one pass ran.
int FramesIn(const Display& d, int seconds, int* largestPass = nullptr) {
    FramePacer pacer;
    uint64_t now = 1234567; // any start
    const uint64_t end = now + static_cast<uint64_t>(seconds) * 1000000u;
    int frames = 0, largest = 0;
    while (now < end) {
        const int due = pacer.Due(now);
        frames += due;
        largest = std::max(largest, due);
        now += static_cast<uint64_t>(due) * d.workUs;
        if (d.hz > 0) {
            // Present waits for the next refresh.
            const double period = 1e6 / d.hz;
            uint64_t refresh = static_cast<uint64_t>(static_cast<double>(now) / period);
            while (static_cast<uint64_t>(static_cast<double>(refresh) * period) <= now) ++refresh;
            now = static_cast<uint64_t>(static_cast<double>(refresh) * period);
        } else {
            const uint64_t wait = pacer.UntilNext(now);
            now += wait >= 1000 ? wait / 1000 * 1000 : 1; // SDL_Delay in whole ms, else a spin
        }
    }
    if (largestPass) *largestPass = largest;
    return frames;
}

TEST(FramePacer, SixtyGameFramesASecondOnEveryDisplay) {
    for (const Display d :
         {Display{144, 2000}, Display{120, 500}, Display{75, 3000}, Display{60, 1000}, Display{59.94, 1000},
          Display{50, 4000}, Display{30, 1000}, Display{0, 1000}, Display{0, 12000}}) {
        SCOPED_TRACE(testing::Message() << d.hz << " Hz, " << d.workUs << " us a frame");
        int largest = 0;
        const int frames = FramesIn(d, 20, &largest);
        // 20 s are 1200 frames; the last pass may be early or late by a refresh.
        EXPECT_NEAR(frames, 1200, 3);
        // A fast display never runs two frames in one pass; a slow one runs two at most.
        EXPECT_LE(largest, d.hz >= 60 || d.hz == 0 ? 1 : 2);
    }
}

TEST(FramePacer, FramesAreDueEverySixtiethOfASecondWithoutDrift) {
    FramePacer pacer;
    const uint64_t start = 5000;
    EXPECT_EQ(pacer.Due(start), 1); // the first frame at once
    EXPECT_EQ(pacer.Due(start), 0);
    EXPECT_EQ(pacer.UntilNext(start), 16667u);
    EXPECT_EQ(pacer.Due(start + 16666), 0);
    EXPECT_EQ(pacer.Due(start + 16667), 1);
    // Frames 2 and 3 both due: a pass that came late runs both.
    EXPECT_EQ(pacer.Due(start + 3 * 16667), 2);
    // Frame 3600 is due exactly one minute after the first: nothing is lost to rounding.
    FramePacer steady;
    int frames = steady.Due(0);
    for (uint64_t t = 1000; t <= 60000000; t += 1000) frames += steady.Due(t);
    EXPECT_EQ(frames, 3601);
}

TEST(FramePacer, FallingFarBehindStartsOverInsteadOfABurst) {
    FramePacer pacer;
    pacer.Due(0);
    // A script held the loop for two seconds: one frame, then the steady rate again.
    EXPECT_EQ(pacer.Due(2000000), 1);
    EXPECT_EQ(pacer.Due(2000000 + 16667), 1);
    // Three frames late is caught up.
    EXPECT_EQ(pacer.Due(2000000 + 4 * 16667), 3);
    // A restart (the loop paused) runs a frame at once, whatever the time.
    pacer.Restart();
    EXPECT_EQ(pacer.Due(10), 1);
    EXPECT_EQ(pacer.UntilNext(10), 16667u);
}

} // namespace
