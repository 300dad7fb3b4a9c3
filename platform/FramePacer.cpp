#include "platform/FramePacer.h"

namespace platform {

int FramePacer::Due(uint64_t nowUs) {
    if (!started_ || nowUs < startUs_) {
        started_ = true;
        startUs_ = nowUs;
        frames_ = 1;
        return 1;
    }
    // Frames 0 .. due-1 are due by now.
    const uint64_t due = (nowUs - startUs_) * kFramesPerSecond / 1000000u + 1;
    if (due <= frames_) return 0;
    const uint64_t behind = due - frames_;
    if (behind > static_cast<uint64_t>(kMaxCatchUp)) {
        // Too far behind to catch up smoothly: the game goes on from now.
        startUs_ = nowUs;
        frames_ = 1;
        return 1;
    }
    frames_ = due;
    return static_cast<int>(behind);
}

uint64_t FramePacer::UntilNext(uint64_t nowUs) const {
    if (!started_) return 0;
    const uint64_t next = DueTime(frames_);
    return next > nowUs ? next - nowUs : 0;
}

} // namespace platform
