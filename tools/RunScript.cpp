#include "tools/RunScript.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "audio/Bass.h"
#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Platform.h"
#include "platform/Quit.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessBackend.h"
#include "script/RunPiece.h"
#include "script/ScriptValue.h"

namespace fs = std::filesystem;

namespace {

int Usage(const char* message) {
    std::fprintf(stderr, "run-script: %s\nusage: tolvek-tool run-script FILE [PIECE]\n", message);
    return 2;
}

bool IsScriptsFolder(const fs::path& folder) {
    return platform::SameTextIgnoreCase(folder.filename().string(), "scripts");
}

} // namespace

int RunScriptCommand(int argc, char** argv) {
    if (argc < 2 || argc > 3) return Usage("expected a script file and at most one piece name");
    const std::string file = argv[1];
    const std::string piece = argc == 3 ? argv[2] : "onEnter";
    if (piece.empty()) return Usage("the piece name is empty");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec) || !std::ifstream(file, std::ios::binary))
        return Usage(("cannot read " + file).c_str());

    const fs::path path = fs::absolute(file, ec);
    const fs::path folder = path.parent_path();

    // SIGINT and SIGTERM end the run (exit 130, 143), also out of an endless loop.
    platform::InstallQuitSignals();
    platform::Options options;
    options.Headless = true;
    platform::HeadlessBackend backend(options);
    platform::SetCurrent(&backend);
    // Music commands work as in the game, on the silent output.
    BASS_Init(0, 44100, 0, nullptr);
    {
        TForm1 form(backend);
        Form1 = &form;
        ResetWorld();
        backend.Dispatch([&] {
            if (IsScriptsFolder(folder)) {
                // A game's script: its data folder is the one above, as the engine has it.
                DataDir = folder.parent_path().string() + "/";
                form.RunPiece(path.filename().string(), piece, ScriptValue::FromInt(0));
            } else {
                DataDir = folder.string() + "/";
                RunPieceFromPath(path.string(), piece, ScriptValue::FromInt(0));
            }
        });
        Form1 = nullptr;
    }
    BASS_Free();
    platform::SetCurrent(nullptr);
    return platform::QuitExitCode();
}
