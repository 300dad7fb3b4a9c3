// tolvek-tool: the designer kit. One command per call; see Usage() for the list.

#include <cstdio>
#include <exception>
#include <string>

#include "tools/KitCommands.h"
#include "tools/BundledGame.h"
#include "tools/Check.h"
#include "tools/RunScript.h"
#include "tools/ToolCommand.h"

namespace {

// One text serves both error output and help. It goes to stderr together with an error message,
// and to stdout when help is asked for. Each entry lists a command's arguments and what it writes
// or prints, so a new command in RunCommand needs its entry here too.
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
           "  make-bundled-game DIR\n"
           "      Writes the bundled game, Willowbrook, into DIR (its music is rendered\n"
           "      by the build from tools/music/make-music.sh).\n"
           "  run-script [--quiet] [--seed N] [--date YYYY-MM-DD] [--map MAP] FILE [PIECE]\n"
           "      Runs a piece (default onEnter) of a script file without a window and\n"
           "      prints, as JSON lines in order, every message box and what the piece\n"
           "      did (showmsg, debugmsg, talk, create_new_sprite, sprite properties,\n"
           "      music, load_map); --quiet prints only the boxes. Without --seed and\n"
           "      --date the clock is fixed: time of day 0 ms (or N ms), date 2000-01-01,\n"
           "      and the random generator starts from 0 (or N). --map loads MAP from the\n"
           "      game's maps folder first (the script must lie in its scripts folder).\n"
           "      Exit 0 when the piece ran to its end_script, 1 when an error ended it,\n"
           "      2 for bad arguments or a piece the file lacks (its pieces are listed).\n"
           "  map-dump MAP\n"
           "      Prints a map file in its text form (layers, grids, links, title).\n"
           "  map-build TEXT OUT\n"
           "      Turns the text form back into a map file, byte for byte.\n"
           "  map-export-tmx MAP OUT.tmx --tileset TSX\n"
           "      Writes a map as a Tiled map using the tileset TSX from tiles-export.\n"
           "  map-import-tmx IN.tmx OUT\n"
           "      Turns a Tiled map back into a map file.\n"
           "  tiles-export GAMEDIR OUT.tsx\n"
           "      Writes a game's tiles and animated tiles as a Tiled tileset (OUT.tsx and\n"
           "      a PNG picture) and the grid tileset tolvek-grids.tsx beside it.\n"
           "  list SET\n"
           "      Lists the pictures of a tile set or the sounds of a sound set.\n"
           "  unpack SET DIR\n"
           "      Writes each entry of a set into DIR as 0000.bmp ... or 0000.wav ...\n"
           "  check GAMEDIR\n"
           "      Reports, as file:line: message, what would go wrong when the game runs\n"
           "      (missing files, small pictures, bad maps, script mistakes). Exit 1 on\n"
           "      errors, 0 when only warnings or nothing were found.\n"
           "  web-export GAMEDIR OUTDIR\n"
           "      Writes a static folder that plays the game in a browser: the engine\n"
           "      built by `make web`, its page, the game and the fonts. Serve OUTDIR\n"
           "      (python3 -m http.server) and open it.\n";
}

// Each name is matched exactly and case-sensitively, and the command's own return value becomes
// the exit code. Exceptions are not caught here but propagate to main's handlers. run-script is
// missing from this chain because main routes it before reaching this function.
int RunCommand(const std::string& name, const tools::Arguments& args) {
    if (name == "pack-tiles") return tools::PackTilesCommand(args);
    if (name == "pack-sounds") return tools::PackSoundsCommand(args);
    if (name == "new-game") return tools::NewGameCommand(args);
    if (name == "make-bundled-game") return tools::MakeBundledGameCommand(args);
    if (name == "map-dump") return tools::MapDumpCommand(args);
    if (name == "map-build") return tools::MapBuildCommand(args);
    if (name == "map-export-tmx") return tools::MapExportTmxCommand(args);
    if (name == "map-import-tmx") return tools::MapImportTmxCommand(args);
    if (name == "tiles-export") return tools::TilesExportCommand(args);
    if (name == "list") return tools::ListCommand(args);
    if (name == "unpack") return tools::UnpackCommand(args);
    if (name == "check") return tools::CheckCommand(args);
    if (name == "web-export") return tools::WebExportCommand(args);
    // An unknown name is treated like bad arguments: the message and the full usage go to stderr
    // and the exit code is 2, as for a UsageError.
    std::fprintf(stderr, "tolvek-tool: unknown command '%s'\n\n%s", name.c_str(), Usage());
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    // A call with no command word at all is a usage error and exits with 2, with the usage text on
    // stderr.
    if (argc < 2) {
        std::fputs(Usage(), stderr);
        return 2;
    }
    const std::string name = argv[1];
    // Explicitly asked-for help is not an error, so the same text goes to stdout and the exit code
    // is 0.
    if (name == "--help" || name == "-h" || name == "help") {
        std::fputs(Usage(), stdout);
        return 0;
    }
    // run-script reads its own arguments (its argv[0] is the command's name).
    if (name == "run-script") return RunScriptCommand(argc - 1, argv + 1);

    // The arguments skip the program name and the command word; for example, "tolvek-tool unpack
    // graf.dxg out" gives {"graf.dxg", "out"}. Because argc is at least 2 here, argv + 2 never
    // passes argv + argc, and with no further words the list is empty.
    const tools::Arguments args(argv + 2, argv + argc);
    // This handler does not cover run-script, which has already returned above with its own exit
    // codes.
    try {
        return RunCommand(name, args);
    } catch (const tools::UsageError& e) {
        std::fprintf(stderr, "tolvek-tool: %s: %s\n\n%s", name.c_str(), e.what(), Usage());
        return 2;
    } catch (const std::exception& e) {
        // Any other failure, such as an unreadable input or an unwritable output, prints only the
        // command name and message, without the usage text, and exits with 1.
        std::fprintf(stderr, "tolvek-tool: %s: %s\n", name.c_str(), e.what());
        return 1;
    }
}
