#include "platform/TimerQueue.h"

#include <algorithm>

#include "platform/Platform.h"

namespace platform {

uint32_t TimerQueue::EffectiveInterval(uint32_t interval) {
    return std::clamp(interval, kMinIntervalMs, kMaxIntervalMs);
}

void TimerQueue::Add(Timer* timer, uint64_t nowMs) {
    timer->NextDue = nowMs + EffectiveInterval(timer->Interval);
    timers_.push_back(timer);
}

void TimerQueue::FireDue(uint64_t nowMs, const Runner& run, const std::function<bool()>& stop) {
    // By index: a handler may run a nested loop that comes back here.
    for (size_t i = 0; i < timers_.size(); ++i) {
        if (stop && stop()) return;
        Timer* t = timers_[i];
        if (!t->Enabled || t->NextDue > nowMs) continue;
        // Once, however many intervals it missed; counted from now.
        t->NextDue = nowMs + EffectiveInterval(t->Interval);
        if (t->Busy) continue; // its handler runs further out: this tick is skipped
        t->Busy = true;
        run(t->OnTimer);
        t->Busy = false;
    }
}

} // namespace platform
