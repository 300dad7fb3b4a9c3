// tolvek [options] [GAME-FOLDER]: plays a game in a window, or headless for tests.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "engine/DebugOverlay.h"
#include "engine/Form1.h"
#include "engine/GameFolder.h"
#include "platform/Audio.h"
#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Quit.h"
#include "platform/Text.h"
#include "platform/TextUtil.h"

namespace {

// Written to standard output by --help, and to standard error after every command-line error.
const char* const kUsage =
    "usage: tolvek [options] [GAME-FOLDER]\n"
    "  --headless         run without a window (simulated clock, boxes on standard output)\n"
    "  --frames N         headless: frame periods to run (default 60)\n"
    "  --input FILE       headless: input states per frame\n"
    "  --screenshot FILE  the back buffer as PNG when the window closes\n"
    "  --dump-state FILE  the world state as JSON when the window closes (\"-\": standard output)\n"
    "  --dump-state-at N:FILE  headless: the world state as JSON after frame N (repeatable)\n"
    "  --seed N           headless: the clock's time of day at start in ms\n"
    "  --codepage N       the code page of the game's texts (default 1254)\n"
    "  --scale N          window: draw the window N times its size (default: as large as fits)\n"
    "  --fullscreen       window: start in full screen (F11 or Alt+Enter toggles it)\n"
    "  --mute             play without sound\n"
    "  --help             this text\n"
    "In the window, F12 saves a numbered screenshot of the play field and F9 shows or\n"
    "hides the debug overlay (grids, sprites, the player's cell and the map's links).\n"
    "A relative GAME-FOLDER is taken beside this program, not in the current folder.\n";

// Ends the process with exit code 2; every command-line error goes through here, so it never
// returns.
[[noreturn]] void Fail(const std::string& message) {
    std::cerr << "tolvek: " << message << "\n" << kUsage;
    std::exit(2);
}

// 64 bits wide on every target: a 32-bit long cannot hold the seed's range.
int64_t ParseNumber(const std::string& option, const std::string& value, int64_t min, int64_t max) {
    int64_t n = 0;
    // A value that is not a decimal number and one outside [min, max] get the same message. For
    // example, --scale 20 fails because the maximum is 16.
    if (!platform::ParseDecimalInt64(value, n) || n < min || n > max)
        Fail(option + " needs a number, not \"" + value + "\"");
    return n;
}

} // namespace

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
// The page (and its tests) reads the world state while the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tolvek_state_json() {
    // Static, so the returned pointer stays valid after the call. Each call overwrites it, so the
    // page must copy the text before calling again. Before a form exists the text is empty.
    static std::string json;
    json = Form1 ? Form1->StateJson() : "";
    return json.c_str();
}
#endif

int main(int argc, char** argv) {
    platform::Options options;
    std::string gameFolder;
    bool hasGameFolder = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only a "--" prefix marks an option, so "-x" or a lone "-" is taken as the game folder.
        if (arg.rfind("--", 0) != 0) {
            // The first other argument names the game folder; further ones are ignored.
            if (!hasGameFolder) {
                gameFolder = arg;
                hasGameFolder = true;
            }
            continue;
        }
        // Takes the next argument as this option's value by advancing i, even if it starts with
        // "--". An option given last fails.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Fail(arg + " needs a value");
            return argv[++i];
        };
        if (arg == "--headless") options.Headless = true;
        else if (arg == "--frames") options.Frames = static_cast<int>(ParseNumber(arg, value(), 0, 100000000));
        else if (arg == "--input") options.InputFile = value();
        else if (arg == "--screenshot") options.ScreenshotFile = value();
        else if (arg == "--dump-state") options.DumpStateFile = value();
        else if (arg == "--dump-state-at") {
            const std::string v = value();
            // Splits at the first colon only. "30:C:\out.json" gives frame 30 and the file
            // "C:\out.json". A missing colon or an empty file name fails here, and an empty frame
            // fails in ParseNumber.
            const size_t colon = v.find(':');
            if (colon == std::string::npos || colon + 1 == v.size()) Fail(arg + " needs FRAME:FILE, not \"" + v + "\"");
            const int frame = static_cast<int>(ParseNumber(arg, v.substr(0, colon), 1, 100000000));
            // Each occurrence is added, so several dumps, even at the same frame, are all written.
            options.DumpStateAt.emplace_back(frame, v.substr(colon + 1));
        } else if (arg == "--seed") options.Seed = static_cast<uint32_t>(ParseNumber(arg, value(), 0, 4294967295LL));
        else if (arg == "--codepage") options.CodePage = static_cast<int>(ParseNumber(arg, value(), 0, 65535));
        else if (arg == "--scale") options.Scale = static_cast<int>(ParseNumber(arg, value(), 1, 16));
        else if (arg == "--fullscreen") options.Fullscreen = true;
        else if (arg == "--mute") options.Mute = true;
        else if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        } else Fail("unknown option " + arg);
    }
    // Checked after every argument is read, so the last --codepage given is the one used.
    if (!platform::SetCodePage(options.CodePage)) Fail("unknown code page " + std::to_string(options.CodePage));
    // Headless runs are silent unless the environment names an audio output; a muted
    // game plays into the silent output whatever the environment says.
    if (options.Mute) platform::ChooseAudioOutput(platform::AudioOutputChoice::Silent);
    else if (options.Headless) platform::ChooseAudioOutput(platform::AudioOutputChoice::SilentUnlessNamed);

    // An output that cannot be written is named at once, not after the whole run.
    if (!options.DumpStateAt.empty() && !options.Headless) Fail("--dump-state-at needs --headless");
    // Only the parent folder's existence is checked. "-" means standard output and is skipped, and
    // relative names resolve against the current folder.
    std::vector<std::string> outputs = {options.ScreenshotFile, options.DumpStateFile};
    for (const auto& at : options.DumpStateAt) outputs.push_back(at.second);
    for (const std::string& file : outputs) {
        if (file.empty() || file == "-") continue;
        const std::filesystem::path parent = std::filesystem::absolute(file).parent_path();
        std::error_code ec;
        if (!std::filesystem::is_directory(parent, ec))
            Fail("cannot write " + file + ": there is no folder " + parent.string());
    }

    DataDir = BuildDataDir(platform::ExecutableDir(), gameFolder, hasGameFolder);
    // A missing game folder also exits with code 2, with a hint instead of the usage text.
    if (!platform::DirectoryExists(DataDir)) {
        std::cerr << "tolvek: there is no game folder at " << DataDir << "\n"
                  << "Name a game folder (tolvek path/to/game) or run the bundled game with `make run`.\n";
        return 2;
    }

    // SIGINT and SIGTERM end any run, also while a script loops for ever: headless runs
    // exit with 128 + the signal, a window closes as by its close button.
    platform::InstallQuitSignals();
    std::unique_ptr<platform::Backend> backend;
    try {
        // A backend that cannot be created ends the run with code 2.
        backend = platform::CreateBackend(options);
    } catch (const platform::EngineError& e) {
        std::cerr << "tolvek: " << e.what() << "\n";
        return 2;
    }

    // The form lives on main's stack and Form1 points to it. OnClose leaves through std::exit, so
    // it never returns to this frame.
    TForm1 form(*backend);
    Form1 = &form;
    backend->SetCaption(form.Caption);
    backend->SetFrameTimer(&form.DXTimer1);
    backend->DrawDebugOverlay = [&form](platform::Surface& target, int left, int top) {
        DrawDebugOverlay(form, target, left, top);
    };
    // An output asked for and not written ends the run with exit code 1 and says why.
    bool outputFailed = false;
    // "-" prints to standard output and flushes at once. For a file, checking the stream after
    // close catches failures to open, write or close.
    const auto writeState = [&](const std::string& file) {
        const std::string json = form.StateJson();
        if (file == "-") {
            std::cout << json << std::endl;
            return;
        }
        std::ofstream out(file);
        out << json << "\n";
        out.close();
        if (!out) {
            std::cerr << "tolvek: cannot write the state dump " << file << "\n";
            outputFailed = true;
        }
    };
    // The frame counts asked for with --dump-state-at that the run has reached.
    int lastFrame = 0;
    if (!options.DumpStateAt.empty()) {
        // Installed only when --dump-state-at was given. It records the frame just finished and
        // writes every dump asked for at exactly that frame.
        backend->AfterFrame = [&](int frame) {
            lastFrame = frame;
            for (const auto& at : options.DumpStateAt)
                if (at.first == frame) writeState(at.second);
        };
    }
    // Steps run in this order: screenshot, final dump, report of missed dumps, then shutdown. The
    // outputs therefore show the run before FormClose frees the surfaces.
    backend->OnClose = [&] {
        // What the run showed, after the last frame and before shutdown.
        if (!options.ScreenshotFile.empty()) {
            try {
                backend->BackBuffer().SaveToPng(options.ScreenshotFile);
            } catch (const std::exception& e) {
                std::cerr << "tolvek: cannot write the screenshot " << options.ScreenshotFile << ": " << e.what()
                          << "\n";
                outputFailed = true;
            }
        }
        if (!options.DumpStateFile.empty()) writeState(options.DumpStateFile);
        for (const auto& at : options.DumpStateAt) {
            // A dump asked for beyond the last frame reached never happened. For example, --frames
            // 60 with 100:out.json is reported and fails the run.
            if (at.first <= lastFrame) continue;
            std::cerr << "tolvek: the run ended after frame " << lastFrame << ", before frame " << at.first
                      << ": no state dump " << at.second << "\n";
            outputFailed = true;
        }
        form.FormClose();
        std::cout.flush();
        // Flushes every C output stream as well as std::cout before the process ends.
        std::fflush(nullptr);
        // A headless quit signal's code takes precedence, then 1 if any output failed, else 0. A
        // window run ignores the quit code.
        const int quit = options.Headless ? platform::QuitExitCode() : 0;
        std::exit(quit != 0 ? quit : outputFailed ? 1 : 0);
    };
    // The form is set up before its timers are registered and the backend's loop starts.
    form.FormCreate();
    backend->AddTimer(&form.Timer1);
    backend->AddTimer(&form.Timer2);
    backend->Run();
    // Reached only if Run returns without OnClose having ended the process.
    return 0;
}
