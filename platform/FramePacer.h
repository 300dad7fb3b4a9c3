#pragma once
// Game frames at 60 per second, whatever rate the display or the loop runs at. Every
// game was made for one frame each 1/60 s: walking, animations and the message and
// stats countdowns count frames. The window's loop asks, each time round, how many
// frames are due by its clock; on a 144 Hz display most passes run none, on a 50 Hz
// one some passes run two. Frame k is due at start + k/60 s exactly, so no rounding
// builds up. A loop that has fallen far behind (a long script, a stopped machine)
// starts over from now instead of running a burst of frames.
//
// Times are microseconds on any steady clock; the pacer never reads a clock itself,
// so it is tested with a made-up one.

#include <cstdint>

namespace platform {

class FramePacer {
public:
    static constexpr uint64_t kFramesPerSecond = 60;
    // The most frames one pass may run to catch up (a display down to 15 Hz).
    static constexpr int kMaxCatchUp = 4;

    // Frames due at `nowUs` that have not run yet, counted as run (0 .. kMaxCatchUp).
    // The first call after construction or Restart runs one frame at once.
    int Due(uint64_t nowUs);
    // Microseconds from `nowUs` until the next frame is due (0: one is due now).
    uint64_t UntilNext(uint64_t nowUs) const;
    // The next call of Due starts counting afresh (the loop paused: no frames ran).
    void Restart() { started_ = false; }

private:
    // The first microsecond at which frame `frame` (from 0) is due.
    uint64_t DueTime(uint64_t frame) const {
        return startUs_ + (frame * 1000000u + kFramesPerSecond - 1) / kFramesPerSecond;
    }
    bool started_ = false;
    uint64_t startUs_ = 0;
    uint64_t frames_ = 0; // frames run since startUs_
};

} // namespace platform
