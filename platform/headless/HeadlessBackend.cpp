/*
 * Simulates a back end with no window: the clock moves only by frames and Sleep, input comes from
 * a parsed file or a fixed set given by SetInput, and boxes are recorded and written out as JSON
 * lines. RunFrames drives the loop: each frame advances frame_, moves the clock to that frame's
 * time, fires due timers, dispatches the frame timer, updates the rate, then calls AfterFrame.
 * closed_ is checked after each dispatch because any handler may close.
 */
#include "platform/headless/HeadlessBackend.h"

#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Quit.h"
#include "platform/Text.h"

namespace platform {

namespace {

// 86,400,000 ms; TimeOfDayMs wraps Seed plus the clock into one day with it.
constexpr uint32_t kMsPerDay = 24u * 60u * 60u * 1000u;

// Time of frame k: floor(k * 1000 / 60) ms after start-up.
uint64_t FrameTime(int k) { return static_cast<uint64_t>(k) * 1000u / 60u; }

// The size check allows one or two digits after "button", so stoi cannot overflow; "button07" is
// refused for its leading zero, "button12" maps to ButtonIndex(12).
bool ParseState(const std::string& word, int& index) {
    if (word == "up") index = isUp;
    else if (word == "down") index = isDown;
    else if (word == "left") index = isLeft;
    else if (word == "right") index = isRight;
    else if (word.rfind("button", 0) == 0 && word.size() > 6 && word.size() <= 8) {
        const std::string digits = word.substr(6);
        if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }) || digits[0] == '0')
            return false;
        const int n = std::stoi(digits);
        if (n < 1 || n > 32) return false;
        index = ButtonIndex(n);
    } else return false;
    return true;
}

} // namespace

HeadlessBackend::HeadlessBackend(const Options& options) : options_(options) {
    if (!options.InputFile.empty()) inputByFrame_ = ReadInputFile(options.InputFile);
}

// A repeated frame number replaces the earlier line's states, and a frame line with no state words
// stores an empty set, releasing everything from that frame on.
std::map<int, InputStates> HeadlessBackend::ReadInputFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw EngineError("Cannot read input file " + path);
    std::map<int, InputStates> result;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string word;
        if (!(words >> word)) continue;
        const auto bad = [&](const std::string& why) {
            return EngineError(path + " line " + std::to_string(lineNo) + ": " + why);
        };
        // At most nine digits keeps the value within int before stoi runs.
        if (word.empty() || word.size() > 9 ||
            !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
            throw bad("expected a frame number, found \"" + word + "\"");
        const int frame = std::stoi(word);
        if (frame < 1) throw bad("frame numbers count from 1");
        InputStates states;
        while (words >> word) {
            int index = 0;
            if (!ParseState(word, index)) throw bad("unknown input state \"" + word + "\"");
            states.set(static_cast<size_t>(index));
        }
        result[frame] = states;
    }
    return result;
}

void HeadlessBackend::OpenWindow(int clientWidth, int clientHeight, int field) {
    windowOpen_ = true;
    clientWidth_ = clientWidth;
    clientHeight_ = clientHeight;
    // A field of zero or less leaves the back buffer empty, so CanDraw stays false.
    if (field > 0) {
        backBuffer_.SetSize(field, field);
    }
}

void HeadlessBackend::SetCaption(const std::string&) {}
void HeadlessBackend::SetLabel(int, const std::string&) {}

bool HeadlessBackend::CanDraw() { return windowOpen_ && !backBuffer_.Empty(); }

void HeadlessBackend::Flip() { ++flips_; }

void HeadlessBackend::MessageBox(BoxKind kind, const std::string& title, const std::string& text) {
    boxes_.push_back({kind, title, text});
    const std::string line = std::string("{\"box\": \"") + BoxKindName(kind) +
                             "\", \"title\": " + JsonString(ToUtf8(title)) + ", \"text\": " + JsonString(ToUtf8(text)) +
                             "}";
    if (boxOut_) {
        std::fputs(line.c_str(), boxOut_);
        std::fputc('\n', boxOut_);
        std::fflush(boxOut_);
    }
    if (boxLog_) LogInfo("box: " + line);
}

// A listed state holds until the next listed frame: with entries at 5 and 9 and frame_ 7,
// upper_bound finds 9 and prev gives 5. Before the first entry nothing is pressed.
InputStates HeadlessBackend::PollInput() {
    if (useFixedInput_) return fixedInput_;
    auto it = inputByFrame_.upper_bound(frame_);
    if (it == inputByFrame_.begin()) return {};
    return std::prev(it)->second;
}

uint32_t HeadlessBackend::TickCount() { return static_cast<uint32_t>(clock_); }

uint32_t HeadlessBackend::TimeOfDayMs() { return static_cast<uint32_t>((options_.Seed + clock_) % kMsPerDay); }

LocalDateTime HeadlessBackend::Now() {
    // The date of a headless run is fixed so that runs repeat; the time follows the clock.
    const uint32_t t = TimeOfDayMs() / 1000;
    // Worked case: t = 3725 s gives 1:02:05.
    return LocalDateTime{
        2000, 1, 1, static_cast<int>(t / 3600), static_cast<int>(t / 60 % 60), static_cast<int>(t % 60)};
}

// Zero or negative sleeps are ignored, so the clock never moves back.
void HeadlessBackend::Sleep(int ms) {
    if (ms > 0) clock_ += static_cast<uint64_t>(ms);
}

int HeadlessBackend::ShowCursor(bool show) { return show ? ++cursor_ : --cursor_; }

void HeadlessBackend::AddTimer(Timer* timer) { timers_.Add(timer, clock_); }

void HeadlessBackend::SetFrameTimer(Timer* frameTimer) { frameTimer_ = frameTimer; }

int HeadlessBackend::FrameRate() { return frameRate_; }

void HeadlessBackend::AdvanceTo(uint64_t ms) {
    // max keeps the clock monotonic when a Sleep has already carried it past this frame's time.
    clock_ = std::max(clock_, ms);
    timers_.FireDue(
        clock_, [this](const std::function<void()>& handler) { Dispatch(handler); }, [this] { return closed_; });
}

void HeadlessBackend::RunFrames(int count) {
    for (int i = 0; i < count && !closed_; ++i) {
        // SIGINT and SIGTERM end the run between frames as a close does.
        if (QuitSignal() != 0) {
            Close();
            return;
        }
        ++frame_;
        AdvanceTo(FrameTime(frame_));
        if (closed_) return;
        // Busy stops a frame handler that re-enters the loop from running itself again; only
        // dispatched frames count toward the rate.
        if (frameTimer_ && frameTimer_->Enabled && !frameTimer_->Busy) {
            frameTimer_->Busy = true;
            Dispatch(frameTimer_->OnTimer);
            frameTimer_->Busy = false;
            ++rateFrames_;
        }
        // With every frame dispatched, frame 60 lands at FrameTime(60) = 1000 ms, giving 60 * 1000
        // / 1000 = 60.
        if (clock_ - rateStart_ >= 1000) {
            frameRate_ = static_cast<int>(rateFrames_ * 1000 / (clock_ - rateStart_));
            rateStart_ = clock_;
            rateFrames_ = 0;
        }
        if (AfterFrame && !closed_) AfterFrame(frame_);
    }
}

// Close is called even when the loop stopped early, which costs nothing since Close returns at
// once once closed.
void HeadlessBackend::Run() {
    RunFrames(options_.Frames);
    Close();
}

void HeadlessBackend::Close() {
    // The guard makes OnClose run at most once, however many paths call Close.
    if (closed_) return;
    closed_ = true;
    if (OnClose) OnClose();
}

} // namespace platform
