#pragma once
// The window back end over SDL2: one window with the drawing area at (0, 2), the three
// labels to its right, a grey background; the back buffer is shown through a streaming
// texture. Window timers and the idle-driven frame timer run in its message loop, and
// its modal boxes are drawn in the same window while the loop goes on dispatching.

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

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

private:
    struct Impl;
    // One pass of the message loop: events, due timers, and a frame when idle.
    void Pump(bool allowFrame);
    void Present();
    void FireTimer(Timer* t);
    int WindowScale(int w, int h) const;
    void ToggleFullscreen();
    void SaveScreenshot();
    bool HandleWindowKey(const SDL_KeyboardEvent& key);

    std::unique_ptr<Impl> impl_;
    Options options_;
    Surface backBuffer_;
    Surface window_;            // the whole client area, composed before presenting
    std::string caption_;
    std::string labels_[3];
    std::vector<Timer*> timers_;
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
    uint32_t lastFrameTick_ = 0;
    // the open modal box, drawn over the window
    bool overlayShown_ = false;   // F9: the debug overlay over the play field
    bool boxOpen_ = false;
    std::string boxTitle_, boxText_;
};

} // namespace platform
