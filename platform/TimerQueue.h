#pragma once
// The window timers of the message loop (the animation and the wandering tick),
// scheduled one way for every back end. A back end keeps one queue and calls FireDue
// from its loop with its own clock: the window a 64-bit tick count in milliseconds,
// headless its simulated clock. The queue never reads a clock itself, so it is tested
// with a made-up one. The frame timer is not one of these: it runs at idle moments.
//
// The rules:
// - Timers fire in the order they were added.
// - A timer is due one interval after it was added or last came due. A late timer
//   fires once, however many intervals it missed; the next one is an interval later.
// - A handler is never entered again while it runs: a tick that comes due meanwhile
//   (a nested loop, as while a box is open) is skipped, not kept for later.
// - The interval: Timer::Interval is unsigned, and the engine stores a game's signed
//   setting in it (image.txt AnimDelay). 1 .. kMaxIntervalMs are taken as they are.
//   0 is taken as the shortest interval, 1 ms: the timer fires at every pass of the
//   loop (headless, before every frame). Above kMaxIntervalMs, which is what every
//   negative setting becomes, the interval is kMaxIntervalMs, about 24.8 days: such a
//   timer in practice never fires.

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct Timer;

class TimerQueue {
public:
    static constexpr uint32_t kMinIntervalMs = 1;
    // The largest interval a setting can give: the largest signed 32-bit number.
    static constexpr uint32_t kMaxIntervalMs = 0x7FFFFFFF;

    // The interval a timer runs at: `interval` brought into kMinIntervalMs .. kMaxIntervalMs.
    static uint32_t EffectiveInterval(uint32_t interval);

    // Runs one handler (the back end's Dispatch: an error that leaves it is shown).
    using Runner = std::function<void(const std::function<void()>&)>;

    // Adds a timer at `nowMs`; it is first due one interval later. The timer stays the
    // caller's and must outlive the queue.
    void Add(Timer* timer, uint64_t nowMs);
    // Fires every enabled timer due at `nowMs`, in the order added, each through `run`.
    // `stop`, when given, is asked before each timer: once it holds (the window closed),
    // no further timer fires.
    void FireDue(uint64_t nowMs, const Runner& run, const std::function<bool()>& stop = nullptr);

private:
    std::vector<Timer*> timers_;
};

} // namespace platform
