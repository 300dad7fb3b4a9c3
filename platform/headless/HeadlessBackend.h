#pragma once
// The headless back end: no window, a simulated clock, input states read from a file,
// every modal box written to standard output as one JSON line and answered at once.
//
// Time: start-up happens at 0 ms; frame k (from 1) at floor(k*1000/60) ms; before
// frame k the window timers that have become due fire by the rules of TimerQueue;
// Sleep moves the clock on. The time of day is Options::Seed plus the clock.

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/TimerQueue.h"

namespace platform {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(const Options& options);

    void OpenWindow(int clientWidth, int clientHeight, int field) override;
    void SetCaption(const std::string& caption) override;
    void SetLabel(int n, const std::string& text) override;
    bool CanDraw() override;
    Surface& BackBuffer() override { return backBuffer_; }
    void Flip() override;
    void MessageBox(BoxKind kind, const std::string& title, const std::string& text) override;
    InputStates PollInput() override;
    uint32_t TickCount() override;
    uint32_t TimeOfDayMs() override;
    LocalDateTime Now() override;
    void Sleep(int ms) override;
    int ShowCursor(bool show) override;
    void AddTimer(Timer* timer) override;
    void SetFrameTimer(Timer* frameTimer) override;
    int FrameRate() override;
    void Run() override;
    void Close() override;

    // For tests and tools: where box lines go (standard output by default), the boxes
    // shown so far, and driving the loop by hand.
    void SetBoxOutput(std::FILE* out) { boxOut_ = out; }
    // Whether each box is also logged on standard error (on by default; tools that
    // print the box lines themselves turn it off so that a box shows once).
    void SetBoxLog(bool on) { boxLog_ = on; }
    struct ShownBox {
        BoxKind Kind;
        std::string Title, Text;
    };
    const std::vector<ShownBox>& Boxes() const { return boxes_; }
    void SetInput(const InputStates& states) {
        fixedInput_ = states;
        useFixedInput_ = true;
    }
    // Runs frame periods first+1 .. last as Run does (timers, then the frame).
    void RunFrames(int count);
    uint64_t ClockMs() const { return clock_; }
    int Flips() const { return flips_; }
    int CursorCount() const { return cursor_; }
    int ClientWidth() const { return clientWidth_; }
    int ClientHeight() const { return clientHeight_; }

    // Reads an --input file into per-frame states; throws EngineError naming the line.
    static std::map<int, InputStates> ReadInputFile(const std::string& path);

private:
    void AdvanceTo(uint64_t ms);

    Options options_;
    Surface backBuffer_;
    std::FILE* boxOut_ = stdout;
    bool boxLog_ = true;
    std::vector<ShownBox> boxes_;
    TimerQueue timers_;
    Timer* frameTimer_ = nullptr;
    std::map<int, InputStates> inputByFrame_;
    InputStates fixedInput_;
    bool useFixedInput_ = false;
    uint64_t clock_ = 0;
    int frame_ = 0; // frames periods passed
    int flips_ = 0;
    int cursor_ = 0;
    bool windowOpen_ = false;
    int clientWidth_ = 0, clientHeight_ = 0;
    bool closed_ = false;
    // frame-rate measurement on the simulated clock
    uint64_t rateStart_ = 0;
    int rateFrames_ = 0;
    int frameRate_ = 0;
};

} // namespace platform
