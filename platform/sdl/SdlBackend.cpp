#include "platform/sdl/SdlBackend.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Quit.h"
#include "platform/Text.h"
#ifdef __EMSCRIPTEN__
#include "platform/web/WebPage.h"
#endif

namespace platform {

namespace {

// The system's application-workspace grey behind the drawing area and labels.
constexpr uint32_t kWindowGrey = 0xABABAB;
constexpr uint32_t kLabelColour = 0xFFFFFF;
// While a script runs, events are taken at most this often (microseconds): often
// enough that the window answers the system and a close is seen at once, seldom
// enough to cost nothing next to the statements.
constexpr uint64_t kScriptPollUs = 5000;
// A script's sleep waits in slices this long (ms), looking at the system in between.
constexpr int kSleepSliceMs = 20;
// The box's colours.
constexpr uint32_t kBoxFace = 0xF0F0F0, kBoxTitleBar = 0x2B579A, kBoxText = 0x000000;

uint64_t NowUs() {
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}
// Joystick: a stick counts as pushed beyond half of its range (a resting stick with a
// little drift turns no direction on).
constexpr int kJoystickDeadZone = 32767 / 2;
// Where the labels sit in the window.
constexpr int kLabelX = 324;
constexpr int kLabelY[3] = {2, 50, 66};

} // namespace

struct SdlBackend::Impl {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    SDL_Joystick* joystick = nullptr;
    bool vsync = false;
    int texW = 0, texH = 0;
};

SdlBackend::SdlBackend(const Options& options) : impl_(std::make_unique<Impl>()), options_(options) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Scaled pixels stay crisp: nearest-neighbour sampling, whole-number factors.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
#ifdef __EMSCRIPTEN__
    // In the browser the canvas is drawn by the software renderer: no dependence on WebGL.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
#endif
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw EngineError(std::string("Cannot open a window: ") + SDL_GetError());
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) == 0 && SDL_NumJoysticks() > 0) impl_->joystick = SDL_JoystickOpen(0);
    // The design size of the window until start-up sizes it.
    impl_->window = SDL_CreateWindow("Tolvek Engine v1.0", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 550, 360,
                                     SDL_WINDOW_HIDDEN);
    if (!impl_->window) throw EngineError(std::string("Cannot open a window: ") + SDL_GetError());
    impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_PRESENTVSYNC);
    if (!impl_->renderer) impl_->renderer = SDL_CreateRenderer(impl_->window, -1, SDL_RENDERER_SOFTWARE);
    if (!impl_->renderer) throw EngineError(std::string("Cannot draw in the window: ") + SDL_GetError());
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(impl_->renderer, &info) == 0) impl_->vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    window_.SetSize(550, 360);
    window_.Fill(kWindowGrey);
}

SdlBackend::~SdlBackend() {
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    if (impl_->renderer) SDL_DestroyRenderer(impl_->renderer);
    if (impl_->window) SDL_DestroyWindow(impl_->window);
    if (impl_->joystick) SDL_JoystickClose(impl_->joystick);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_JOYSTICK);
}

void SdlBackend::OpenWindow(int clientWidth, int clientHeight, int field) {
    field_ = field;
    if (field > 0) backBuffer_.SetSize(field, field);
    const int w = std::max(clientWidth, 1), h = std::max(clientHeight, 1);
    const int scale = WindowScale(w, h);
    SDL_SetWindowSize(impl_->window, w * scale, h * scale);
    SDL_SetWindowPosition(impl_->window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    SDL_RenderSetLogicalSize(impl_->renderer, w, h);
    SDL_RenderSetIntegerScale(impl_->renderer, SDL_TRUE);
    if (options_.Fullscreen) SDL_SetWindowFullscreen(impl_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    window_.SetSize(w, h);
    if (impl_->texture) SDL_DestroyTexture(impl_->texture);
    impl_->texture = SDL_CreateTexture(impl_->renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, w, h);
    impl_->texW = w;
    impl_->texH = h;
    SDL_ShowWindow(impl_->window);
    SDL_RaiseWindow(impl_->window);
    Present();
}

int SdlBackend::WindowScale(int w, int h) const {
    if (options_.Scale > 0) return options_.Scale;
    // As large as fits in nine tenths of the screen, by whole numbers.
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return 1;
    const int s = std::min(usable.w * 9 / 10 / w, usable.h * 9 / 10 / h);
    return std::clamp(s, 1, 8);
}

void SdlBackend::ToggleFullscreen() {
    const bool full = (SDL_GetWindowFlags(impl_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(impl_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    Present();
}

void SdlBackend::SaveScreenshot() {
    if (backBuffer_.Empty()) return;
    // The first free number in the current folder: tolvek-0001.png, tolvek-0002.png ...
    for (int n = 1; n < 10000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "tolvek-%04d.png", n);
        try {
            // Made new: a name taken in any way (a planted link too) moves on to the next.
            if (!backBuffer_.SaveToNewPng(name)) continue;
            LogInfo("screenshot saved to " + (std::filesystem::current_path() / name).string());
#ifdef __EMSCRIPTEN__
            web::OfferDownload(name, name);
#endif
        } catch (const std::exception& e) {
            LogWarning(e.what());
        }
        return;
    }
}

// Keys of the window itself; none of them is a game key.
bool SdlBackend::HandleWindowKey(const SDL_KeyboardEvent& key) {
    const SDL_Keycode k = key.keysym.sym;
    if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && (key.keysym.mod & KMOD_ALT))) {
        if (!key.repeat) ToggleFullscreen();
        return true;
    }
    if (k == SDLK_F12) {
        if (!key.repeat) SaveScreenshot();
        return true;
    }
    if (k == SDLK_F9) {
        if (!key.repeat) {
            overlayShown_ = !overlayShown_;
            Present();
        }
        return true;
    }
    return false;
}

void SdlBackend::SetCaption(const std::string& caption) {
    caption_ = caption;
    SDL_SetWindowTitle(impl_->window, ToUtf8(caption).c_str());
}

void SdlBackend::SetLabel(int n, const std::string& text) {
    if (n >= 1 && n <= 3) labels_[n - 1] = text;
}

bool SdlBackend::CanDraw() { return impl_->texture != nullptr && !backBuffer_.Empty(); }

// The picture is shown once the loop's pass has run its due frames (Present).
void SdlBackend::Flip() { flipPending_ = true; }

void SdlBackend::Present() {
    if (!impl_->texture) return;
    window_.Fill(kWindowGrey);
    if (!backBuffer_.Empty())
        window_.Draw(0, 2, backBuffer_, Rect{0, 0, backBuffer_.Width(), backBuffer_.Height()}, false);
    if (overlayShown_ && DrawDebugOverlay && !backBuffer_.Empty()) DrawDebugOverlay(window_, 0, 2);
    for (int i = 0; i < 3; ++i)
        if (!labels_[i].empty()) window_.TextOut(kLabelX, kLabelY[i], labels_[i], FontFace::Window, kLabelColour);
    if (boxOpen_) {
        // A plain dialog: a light panel with the title bar, the wrapped text (scrolled
        // when it is taller than the window) and an OK button.
        const BoxLayout& b = box_;
        const int x = (window_.Width() - b.Width) / 2, y = (window_.Height() - b.Height) / 2;
        Surface panel;
        panel.SetSize(b.Width, b.Height);
        panel.Fill(kBoxFace);
        for (int yy = 0; yy < BoxLayout::kTitleHeight; ++yy)
            for (int xx = 0; xx < b.Width; ++xx) panel.SetPixel(xx, yy, kBoxTitleBar);
        panel.TextOut(6, 3, boxTitle_, FontFace::Window, 0xFFFFFF);
        for (int i = 0; i < b.VisibleLines && boxScroll_ + i < static_cast<int>(b.Lines.size()); ++i)
            panel.TextOut(BoxLayout::kMargin, b.TextTop + i * BoxLayout::kLineHeight,
                          b.Lines[static_cast<size_t>(boxScroll_ + i)], FontFace::Window, kBoxText);
        if (b.Scrolls()) {
            // A thin bar at the right edge shows which part of the text is in view.
            const int trackTop = b.TextTop, trackHeight = b.VisibleLines * BoxLayout::kLineHeight;
            const int total = static_cast<int>(b.Lines.size());
            const int thumbTop = trackTop + trackHeight * boxScroll_ / total;
            const int thumbHeight = std::max(4, trackHeight * b.VisibleLines / total);
            for (int yy = trackTop; yy < trackTop + trackHeight; ++yy)
                for (int xx = b.Width - 6; xx < b.Width - 2; ++xx)
                    panel.SetPixel(xx, yy, yy >= thumbTop && yy < thumbTop + thumbHeight ? 0x808080 : 0xD8D8D8);
        }
        const int bx = b.ButtonX, by = b.ButtonY;
        const int bw = BoxLayout::kButtonWidth, bh = BoxLayout::kButtonHeight;
        for (int yy = 0; yy < bh; ++yy)
            for (int xx = 0; xx < bw; ++xx)
                panel.SetPixel(bx + xx, by + yy,
                               (yy == 0 || yy == bh - 1 || xx == 0 || xx == bw - 1) ? 0x404040 : 0xDDDDDD);
        panel.TextOut(bx + 22, by + 4, "OK", FontFace::Window, 0x000000);
        window_.Draw(x, y, panel, Rect{0, 0, b.Width, b.Height}, false);
    }
    SDL_UpdateTexture(impl_->texture, nullptr, window_.Pixels().data(), window_.Width() * 4);
    SDL_RenderClear(impl_->renderer);
    SDL_RenderCopy(impl_->renderer, impl_->texture, nullptr, nullptr);
    SDL_RenderPresent(impl_->renderer);
}

void SdlBackend::MessageBox(BoxKind kind, const std::string& title, const std::string& text) {
    LogInfo(std::string("box: ") + BoxKindName(kind) + ": " + ToUtf8(title) + ": " + ToUtf8(text));
    if (closed_ || !impl_->texture) {
        // No window yet (early start-up): a system box of its own.
        SDL_ShowSimpleMessageBox(kind == BoxKind::Error || kind == BoxKind::Audio ? SDL_MESSAGEBOX_ERROR
                                                                                  : SDL_MESSAGEBOX_INFORMATION,
                                 ToUtf8(title).c_str(), ToUtf8(text).c_str(), impl_->window);
        return;
    }
    const bool outerOpen = boxOpen_;
    const std::string outerTitle = boxTitle_, outerText = boxText_;
    const BoxLayout outerBox = box_;
    const int outerScroll = boxScroll_;
    boxOpen_ = true;
    boxTitle_ = title;
    boxText_ = text;
    box_ = LayoutBox(title, text, window_.Width(), window_.Height(),
                     [](const std::string& t) { return TextWidth(t, FontFace::Window); });
    boxScroll_ = 0;
    Present();
    bool done = false;
    while (!done && !quit_) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (e.type == SDL_QUIT) quit_ = true;
            if (e.type == SDL_KEYDOWN) {
                if (HandleWindowKey(e.key)) continue;
                const SDL_Keycode k = e.key.keysym.sym;
                if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE || k == SDLK_ESCAPE) done = true;
                // A text taller than the window scrolls.
                const int page = std::max(1, box_.VisibleLines - 1);
                if (k == SDLK_UP) --boxScroll_;
                if (k == SDLK_DOWN) ++boxScroll_;
                if (k == SDLK_PAGEUP) boxScroll_ -= page;
                if (k == SDLK_PAGEDOWN) boxScroll_ += page;
                if (k == SDLK_HOME) boxScroll_ = 0;
                if (k == SDLK_END) boxScroll_ = box_.MaxScroll();
            }
            if (e.type == SDL_MOUSEWHEEL) boxScroll_ -= e.wheel.y * 3;
            if (e.type == SDL_MOUSEBUTTONUP) done = true;
            if (e.type == SDL_WINDOWEVENT) {
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) active_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) active_ = false;
            }
            boxScroll_ = std::clamp(boxScroll_, 0, box_.MaxScroll());
        }
        if (QuitSignal() != 0) quit_ = true;
        if (quit_) {
            Close(); // frees everything and ends the program
            return;
        }
        if (done) break;
        // Ticks go on while the box is open; a frame runs only when its handler is idle.
        FireDueTimers();
        if (frameTimer_ && frameTimer_->Enabled && !frameTimer_->Busy && active_) {
            RunDueFrames(10);
        } else {
            pacer_.Restart();
            SDL_Delay(10);
        }
        Present();
    }
    boxOpen_ = outerOpen;
    boxTitle_ = outerTitle;
    boxText_ = outerText;
    box_ = outerBox;
    boxScroll_ = outerScroll;
    Present();
}

InputStates SdlBackend::PollInput() {
    InputStates s;
    HandleEvents();
    if (!active_) {
        tapped_.reset();
        return s;
    }
    const Uint8* k = SDL_GetKeyboardState(nullptr);
    // A key counts while it is down, or once when it went down and up since the last read.
    const auto any = [&](std::initializer_list<SDL_Scancode> codes) {
        for (SDL_Scancode c : codes)
            if (k[c] || tapped_[static_cast<size_t>(c)]) return true;
        return false;
    };
    s[isUp] = any({SDL_SCANCODE_W, SDL_SCANCODE_UP, SDL_SCANCODE_KP_8});
    s[isDown] = any({SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2});
    s[isLeft] = any({SDL_SCANCODE_A, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4});
    s[isRight] = any({SDL_SCANCODE_D, SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6});
    s[ButtonIndex(1)] = any({SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT});
    s[ButtonIndex(2)] = any({SDL_SCANCODE_S});
    s[ButtonIndex(3)] = any({SDL_SCANCODE_SPACE});
    if (SDL_Joystick* j = impl_->joystick) {
        SDL_JoystickUpdate();
        const int x = SDL_JoystickGetAxis(j, 0), y = SDL_JoystickGetAxis(j, 1);
        if (x < -kJoystickDeadZone) s[isLeft] = true;
        if (x > kJoystickDeadZone) s[isRight] = true;
        if (y < -kJoystickDeadZone) s[isUp] = true;
        if (y > kJoystickDeadZone) s[isDown] = true;
        const int buttons = std::min(SDL_JoystickNumButtons(j), 32);
        for (int b = 0; b < buttons; ++b)
            if (SDL_JoystickGetButton(j, b)) s[ButtonIndex(b + 1)] = true;
    }
    tapped_.reset();
    return s;
}

uint32_t SdlBackend::TickCount() { return SDL_GetTicks(); }

uint32_t SdlBackend::TimeOfDayMs() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    return static_cast<uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

LocalDateTime SdlBackend::Now() {
    const std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                         local.tm_hour,        local.tm_min,     local.tm_sec};
}

// A long sleep of a script waits in slices and looks at the system in between, so the
// window keeps answering and the player can still quit.
void SdlBackend::Sleep(int ms) {
    if (ms <= 0) return;
    const uint64_t end = NowUs() + static_cast<uint64_t>(ms) * 1000u;
    for (uint64_t now = NowUs(); now < end; now = NowUs()) {
        SDL_Delay(static_cast<Uint32>(std::min<uint64_t>((end - now + 999) / 1000, kSleepSliceMs)));
        lastScriptPollUs_ = 0;
        PollDuringScript();
    }
}

int SdlBackend::ShowCursor(bool show) {
    cursor_ += show ? 1 : -1;
    SDL_ShowCursor(cursor_ >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return cursor_;
}

// Window timers run on a 64-bit tick count: no due time wraps, however long the run.
void SdlBackend::AddTimer(Timer* timer) { timers_.Add(timer, SDL_GetTicks64()); }

void SdlBackend::SetFrameTimer(Timer* frameTimer) { frameTimer_ = frameTimer; }

int SdlBackend::FrameRate() { return frameRate_; }

void SdlBackend::FireDueTimers() {
    if (closed_) return;
    timers_.FireDue(
        SDL_GetTicks64(), [this](const std::function<void()>& handler) { Dispatch(handler); },
        [this] { return closed_; });
}

void SdlBackend::FireFrame() {
    Timer* t = frameTimer_;
    if (closed_ || !t || !t->Enabled || t->Busy || !active_) return;
    const uint32_t now = SDL_GetTicks();
    ++rateFrames_;
    if (now - rateStart_ >= 1000) {
        frameRate_ = static_cast<int>(rateFrames_ * 1000u / (now - rateStart_));
        rateStart_ = now;
        rateFrames_ = 0;
    }
    t->Busy = true;
    Dispatch(t->OnTimer);
    t->Busy = false;
}

void SdlBackend::HandleEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) quit_ = true;
        if (e.type == SDL_KEYDOWN && !HandleWindowKey(e.key) && !e.key.repeat &&
            static_cast<size_t>(e.key.keysym.scancode) < tapped_.size())
            tapped_.set(static_cast<size_t>(e.key.keysym.scancode));
        if (e.type == SDL_WINDOWEVENT) {
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) active_ = true;
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) active_ = false;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED) Present();
        }
        // A joystick plugged in later is taken when none is open (a browser shows a
        // gamepad only once a button on it is pressed), and let go when it is unplugged.
        if (e.type == SDL_JOYDEVICEADDED && !impl_->joystick) impl_->joystick = SDL_JoystickOpen(e.jdevice.which);
        if (e.type == SDL_JOYDEVICEREMOVED && impl_->joystick &&
            SDL_JoystickInstanceID(impl_->joystick) == e.jdevice.which) {
            SDL_JoystickClose(impl_->joystick);
            impl_->joystick = nullptr;
        }
    }
    // A signal closes the window as its close button does.
    if (QuitSignal() != 0) quit_ = true;
}

void SdlBackend::RunDueFrames(int maxWaitMs) {
    const int due = pacer_.Due(NowUs());
    for (int i = 0; i < due && !quit_ && !closed_; ++i) FireFrame();
    if (closed_) return;
    if (flipPending_) {
        // With vertical sync this waits for the display; the pacer keeps the game's
        // speed whatever the display's rate.
        flipPending_ = false;
        Present();
    }
#ifdef __EMSCRIPTEN__
    // The browser draws and takes input only while the program yields: wait for its
    // next animation frame (the pacer still decides how many game frames run).
    (void)maxWaitMs;
    web::WaitForGameFrame();
#else
    const uint64_t wait = pacer_.UntilNext(NowUs());
    if (wait >= 1000) SDL_Delay(static_cast<Uint32>(std::min<uint64_t>(wait / 1000, static_cast<uint64_t>(maxWaitMs))));
#endif
}

void SdlBackend::Pump(bool allowFrame) {
    HandleEvents();
    if (quit_) return;
    FireDueTimers();
    if (quit_ || closed_) return;
    if (allowFrame && frameTimer_ && frameTimer_->Enabled && active_) {
        RunDueFrames(5);
    } else {
        pacer_.Restart();
        SDL_Delay(5);
    }
}

void SdlBackend::Run() {
    rateStart_ = SDL_GetTicks();
    while (!quit_ && !closed_) Pump(true);
    Close();
}

// Between statements: events are taken every few milliseconds (the statement count
// already bounds how often the clock is read); a close, whether by the window or by a
// signal, ends the program here.
void SdlBackend::PollDuringScript() {
    if (!quit_ && !closed_) {
        const uint64_t now = NowUs();
        if (now - lastScriptPollUs_ >= kScriptPollUs) {
            lastScriptPollUs_ = now;
            HandleEvents();
        }
    }
    if (quit_ || QuitSignal() != 0) {
        Close();
        throw ScriptInterrupted{};
    }
}

void SdlBackend::Close() {
    if (closed_) return;
    closed_ = true;
    quit_ = true;
    if (OnClose) OnClose();
}

} // namespace platform
