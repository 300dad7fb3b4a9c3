#pragma once
// The platform the engine runs on: a window (or none), its message loop with the
// timers, input, modal boxes, the clock. Two back ends implement it: platform/sdl/ for
// a real window and platform/headless/ for deterministic runs. The engine sees only
// this interface; CreateBackend chooses the back end.

#include <bitset>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Surface.h"

namespace platform {

// The kinds of modal box, named as headless runs report them.
enum class BoxKind { MsgBox, Compare, Audio, Map, Error };
const char* BoxKindName(BoxKind kind);

// The 36 input states: up, down, left, right, button 1 .. button 32.
enum InputIndex { isUp = 0, isDown = 1, isLeft = 2, isRight = 3, isButton1 = 4 };
using InputStates = std::bitset<36>;
inline int ButtonIndex(int n) { return isButton1 + n - 1; } // n = 1 .. 32

// A timer of the message loop. Window timers are scheduled by platform/TimerQueue.h
// (late ones fire once; 0 and negative intervals are brought into range there); the
// frame timer fires at every idle moment while the window is active.
struct Timer {
    uint32_t Interval = 1000; // milliseconds (window timers)
    bool Enabled = false;
    std::function<void()> OnTimer;
    // Loop bookkeeping: a handler is never entered again while it runs (a tick that
    // comes meanwhile is skipped), and the next due time.
    bool Busy = false;
    uint64_t NextDue = 0;
};

struct Options {
    bool Headless = false;
    int Frames = 60;            // headless: frame periods before the window closes
    std::string InputFile;      // headless: input states per frame
    std::string ScreenshotFile; // headless: back buffer as PNG at the end
    std::string DumpStateFile;  // headless: world state as JSON at the end ("-": stdout)
    // headless: the world state after the given frames, each to its own file ("-": stdout)
    std::vector<std::pair<int, std::string>> DumpStateAt;
    uint32_t Seed = 0; // headless: time of day at start, in ms
    int CodePage = 1254;
    int Scale = 0;           // window: whole-number zoom of the client area (0: fit the screen)
    bool Fullscreen = false; // window: start in full screen
    bool Mute = false;       // no sound is heard; every audio call still works
};

struct LocalDateTime {
    int Year, Month, Day, Hour, Minute, Second;
};

class Backend {
public:
    virtual ~Backend() = default;

    // Window: client size, the drawing area's edge (its back buffer is field x field).
    virtual void OpenWindow(int clientWidth, int clientHeight, int field) = 0;
    virtual void SetCaption(const std::string& caption) = 0;
    virtual void SetLabel(int n, const std::string& text) = 0; // Label1 .. Label3
    // The drawing area: can it draw now, its back buffer, and showing it.
    virtual bool CanDraw() = 0;
    virtual Surface& BackBuffer() = 0;
    virtual void Flip() = 0;

    // A modal box with an OK button. Returns when it is closed; meanwhile the message
    // loop keeps dispatching timers (headless runs answer at once).
    virtual void MessageBox(BoxKind kind, const std::string& title, const std::string& text) = 0;

    // Reads keyboard and joystick into the 36 states.
    virtual InputStates PollInput() = 0;

    // Clock: a tick count in ms, the time of day in ms, local date and time.
    virtual uint32_t TickCount() = 0;
    virtual uint32_t TimeOfDayMs() = 0;
    virtual LocalDateTime Now() = 0;
    virtual void Sleep(int ms) = 0;
    // The cursor's display count, raised or lowered by one; returns the new count.
    virtual int ShowCursor(bool show) = 0;

    // Timers: the two window timers (dispatched in the order added) and the frame timer.
    virtual void AddTimer(Timer* timer) = 0;
    virtual void SetFrameTimer(Timer* frameTimer) = 0;
    // Frames counted over the latest interval of at least one second (0 until then).
    virtual int FrameRate() = 0;

    // Runs the message loop until the window closes, then calls OnClose.
    virtual void Run() = 0;
    // Asks the loop to end (as closing the window does).
    virtual void Close() = 0;
    std::function<void()> OnClose;
    // Headless: called after each frame period with the number of frames passed.
    std::function<void(int frame)> AfterFrame;
    // A window back end calls this after composing each picture, while the debug
    // overlay is shown (F9), to draw over the play field whose top-left corner lies at
    // (left, top) of `target`: the window's own picture, never the back buffer, so the
    // game's surfaces and screenshots stay without it.
    std::function<void(Surface& target, int left, int top)> DrawDebugOverlay;

    // Called between script statements every few thousand statements (platform/Quit.h):
    // answers the system at a bounded cost and, when the program is to end (a signal,
    // the window closed), closes and throws ScriptInterrupted. Here: signals alone.
    virtual void PollDuringScript();

    // Runs one event handler: an error that leaves it is shown in the error box; a
    // script interrupted because the program ends leaves it quietly.
    void Dispatch(const std::function<void()>& handler);
};

std::unique_ptr<Backend> CreateBackend(const Options& options);

// The back end the engine runs on (set by CreateBackend, or by tests).
Backend& Current();
bool HasCurrent();
void SetCurrent(Backend* backend);

} // namespace platform
