// tolvek-tool: the designer kit. One command per call; see Usage() for the list.

#include <cstdio>
#include <exception>
#include <string>

#include "tools/RunScript.h"
#include "tools/ToolCommand.h"

namespace {

const char* Usage() {
    return "usage: tolvek-tool COMMAND ARGS...\n"
           "\n"
           "commands:\n"
           "  pack-tiles [--opaque] OUT IMAGE...\n"
           "      Packs BMP or PNG pictures into a tile set (graf.dxg), numbered from 0 in\n"
           "      the order given. Magenta ($FF00FF) is transparent; with --opaque the\n"
           "      pictures are drawn whole.\n"
           "  pack-sounds OUT WAV...\n"
           "      Packs RIFF WAVE files (PCM, 8 or 16 bit) into a sound set (snd.dxw),\n"
           "      numbered from 0 in the order given.\n"
           "  new-game DIR\n"
           "      Writes a small, complete game into DIR (created when missing; it must\n"
           "      be empty), with pictures, sound, maps and scripts drawn by the kit.\n"
           "  run-script FILE [PIECE]\n"
           "      Runs a piece (default onEnter) of a script file without a window and\n"
           "      prints every message box it shows.\n";
}

int RunCommand(const std::string& name, const tools::Arguments& args) {
    if (name == "pack-tiles") return tools::PackTilesCommand(args);
    if (name == "pack-sounds") return tools::PackSoundsCommand(args);
    if (name == "new-game") return tools::NewGameCommand(args);
    std::fprintf(stderr, "tolvek-tool: unknown command '%s'\n\n%s", name.c_str(), Usage());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(Usage(), stderr);
        return 2;
    }
    const std::string name = argv[1];
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(Usage(), stdout);
        return 0;
    }
    // run-script reads its own arguments (its argv[0] is the command's name).
    if (name == "run-script") return RunScriptCommand(argc - 1, argv + 1);

    const tools::Arguments args(argv + 2, argv + argc);
    try {
        return RunCommand(name, args);
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "tolvek-tool: %s: %s\n\n%s", name.c_str(), e.what(), Usage());
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tolvek-tool: %s: %s\n", name.c_str(), e.what());
        return 1;
    }
}
