#pragma once
// The window back end over SDL2: one window with the drawing area at (0, 2), the three
// labels to its right, a grey background; the back buffer is shown through a streaming
// texture. Window timers and the idle-driven frame timer run in its message loop, and
// its modal boxes are drawn in the same window while the loop goes on dispatching.

#include <bitset>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/FramePacer.h"
#include "platform/Platform.h"
#include "platform/TextLayout.h"
#include "platform/TimerQueue.h"

struct SDL_KeyboardEvent;

namespace platform {

class SdlBackend : public Backend {
public:
    explicit SdlBackend(const Options& options);
    ~SdlBackend() override;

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
    void PollDuringScript() override;

private:
    struct Impl;
    // One pass of the message loop: events, due timers, and the game frames due.
    void Pump(bool allowFrame);
    // Takes every waiting event: closing, focus, exposure, window keys, key taps.
    void HandleEvents();
    // Runs the game frames the pacer says are due, shows the picture when a frame
    // flipped, and waits (at most `maxWaitMs`) while none is due.
    void RunDueFrames(int maxWaitMs);
    void Present();
    // The window timers due now (TimerQueue's rules), and one frame of the frame timer.
    void FireDueTimers();
    void FireFrame();
    int WindowScale(int w, int h) const;
    void ToggleFullscreen();
    void SaveScreenshot();
    bool HandleWindowKey(const SDL_KeyboardEvent& key);

    std::unique_ptr<Impl> impl_;
    Options options_;
    Surface backBuffer_;
    Surface window_; // the whole client area, composed before presenting
    std::string caption_;
    std::string labels_[3];
    TimerQueue timers_;
    Timer* frameTimer_ = nullptr;
    int cursor_ = 0;
    bool quit_ = false;
    bool closed_ = false;
    bool active_ = true;
    int field_ = 0;
    // frame rate over the latest interval of at least one second
    uint32_t rateStart_ = 0;
    int rateFrames_ = 0;
    int frameRate_ = 0;
    // game frames at 60 per second whatever the display's rate; a flip is shown once
    // per pass of the loop, however many frames the pass ran
    FramePacer pacer_;
    bool flipPending_ = false;
    // keys pressed since the input was last read: a press that starts and ends between
    // two reads still counts as held once
    std::bitset<512> tapped_;
    // when events were last taken while a script ran (microseconds, steady clock)
    uint64_t lastScriptPollUs_ = 0;
    // the open modal box, drawn over the window
    bool overlayShown_ = false; // F9: the debug overlay over the play field
    bool boxOpen_ = false;
    std::string boxTitle_, boxText_;
    BoxLayout box_;
    int boxScroll_ = 0;
};

} // namespace platform
