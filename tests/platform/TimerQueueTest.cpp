// The window timers' queue on a made-up clock: when each interval comes due, late
// timers, handlers that run a nested loop, the order of firing.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TimerQueue.h"

namespace {

using platform::Timer;
using platform::TimerQueue;

const TimerQueue::Runner kRun = [](const std::function<void()>& handler) { handler(); };

// What a game's signed setting becomes in Timer::Interval.
constexpr uint32_t AsInterval(int32_t setting) { return static_cast<uint32_t>(setting); }

} // namespace

// Each interval, added at `start`: not due one millisecond early, due at start+first,
// and then again `every` ms after that. Starts beyond 32 bits of milliseconds (a
// machine up for 50 days) must not wrap.
TEST(TimerQueue, IntervalsComeDueInTheirRange) {
    constexpr uint64_t kMax = TimerQueue::kMaxIntervalMs;
    constexpr uint64_t k32 = uint64_t{1} << 32;
    struct Case {
        const char* what;
        uint32_t interval;
        uint64_t start;
        uint64_t every; // the interval the timer runs at
    };
    const std::vector<Case> cases = {
        {"ordinary", 500, 1000, 500},
        {"one", 1, 0, 1},
        {"zero is the shortest", 0, 1000, 1},
        {"ordinary near the 32-bit end", 500, k32 - 100, 500},
        {"ordinary past the 32-bit end", 250, 3 * k32 + 7, 250},
        {"largest", 0x7FFFFFFF, 5, kMax},
        {"negative AnimDelay -500", AsInterval(-500), 1000, kMax},
        {"negative AnimDelay -500 near the 32-bit end", AsInterval(-500), k32 - 100, kMax},
        {"negative AnimDelay -1", AsInterval(-1), 0, kMax},
        {"smallest signed value", AsInterval(INT32_MIN), 0, kMax},
        {"just above the largest", 0x80000000u, 0, kMax},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TimerQueue::EffectiveInterval(c.interval), c.every);
        int ticks = 0;
        Timer t;
        t.Interval = c.interval;
        t.Enabled = true;
        t.OnTimer = [&] { ++ticks; };
        TimerQueue q;
        q.Add(&t, c.start);
        q.FireDue(c.start, kRun);
        EXPECT_EQ(ticks, 0) << "fired when added";
        if (c.every > 1) {
            q.FireDue(c.start + 1, kRun);
            q.FireDue(c.start + c.every - 1, kRun);
            EXPECT_EQ(ticks, 0) << "fired early";
        }
        q.FireDue(c.start + c.every, kRun);
        EXPECT_EQ(ticks, 1);
        q.FireDue(c.start + 2 * c.every - 1, kRun);
        EXPECT_EQ(ticks, 1);
        q.FireDue(c.start + 2 * c.every, kRun);
        EXPECT_EQ(ticks, 2);
    }
}

// A timer that missed many intervals fires once, and the next tick is one interval
// after that late moment, not on the old beat.
TEST(TimerQueue, LateTimerFiresOnceAndCountsOnFromThen) {
    int ticks = 0;
    Timer t;
    t.Interval = 100;
    t.Enabled = true;
    t.OnTimer = [&] { ++ticks; };
    TimerQueue q;
    q.Add(&t, 0);
    q.FireDue(1050, kRun); // ten intervals late
    EXPECT_EQ(ticks, 1);
    q.FireDue(1100, kRun); // the old beat
    q.FireDue(1149, kRun);
    EXPECT_EQ(ticks, 1);
    q.FireDue(1150, kRun);
    EXPECT_EQ(ticks, 2);
}

// A handler that runs a nested loop (as while its box is open) is not entered again
// from it, and the tick that came due meanwhile is dropped; other timers still fire
// in the nested loop.
TEST(TimerQueue, BusyHandlerIsNotEnteredAgainAndItsTickIsSkipped) {
    TimerQueue q;
    std::vector<std::string> log;
    Timer a, b;
    a.Interval = 100;
    b.Interval = 100;
    a.Enabled = b.Enabled = true;
    int depth = 0;
    a.OnTimer = [&] {
        log.push_back("a");
        ++depth;
        EXPECT_EQ(depth, 1) << "entered again";
        q.FireDue(250, kRun); // the nested loop, two intervals on
        --depth;
    };
    b.OnTimer = [&] { log.push_back("b"); };
    q.Add(&a, 0);
    q.Add(&b, 0);
    q.FireDue(100, kRun);
    // a runs, its loop fires b (due at 100) at 250; then the outer pass finds b not due.
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(a.Busy);
    q.FireDue(349, kRun);
    EXPECT_EQ(log.size(), 2u) << "a's skipped tick was kept for later";
    q.FireDue(350, kRun);
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "a", "b"}));
}

// Timers fire in the order they were added; a disabled one keeps still; once `stop`
// holds, nothing further fires.
TEST(TimerQueue, OrderEnabledAndStop) {
    TimerQueue q;
    std::string order;
    Timer timers[3];
    for (int i = 0; i < 3; ++i) {
        timers[i].Interval = static_cast<uint32_t>(300 - 100 * i); // added longest first
        timers[i].Enabled = true;
        timers[i].OnTimer = [&order, i] { order += static_cast<char>('0' + i); };
        q.Add(&timers[i], 0);
    }
    q.FireDue(1000, kRun);
    EXPECT_EQ(order, "012");
    timers[1].Enabled = false;
    q.FireDue(2000, kRun);
    EXPECT_EQ(order, "01202");
    bool closed = false;
    timers[0].OnTimer = [&] {
        order += '0';
        closed = true; // the handler closes the window
    };
    q.FireDue(3000, kRun, [&] { return closed; });
    EXPECT_EQ(order, "012020");
}
