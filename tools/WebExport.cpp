// web-export GAMEDIR OUTDIR: a static folder that plays the game in a browser. It holds the
// engine built for WebAssembly (tolvek.js, tolvek.wasm) with its page, taken from the web/
// folder beside tolvek-tool (where `make web` puts them; TOLVEK_WEB_ENGINE names another),
// the game's files under game/ with a list of them (game/manifest.json), and the window
// fonts under fonts/. The page copies the game and the fonts into the engine's in-memory
// file system before the engine starts.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Codec.h"
#include "tools/ToolCommand.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// What the page needs from the engine build.
constexpr const char* kEngineFiles[] = {"index.html", "tolvek-page.js", "tolvek.js", "tolvek.wasm"};

std::string JsonString(const std::string& s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

fs::path EngineDir() {
    if (const char* named = std::getenv("TOLVEK_WEB_ENGINE"); named && *named) return named;
    return fs::path(platform::ExecutableDir()) / "web";
}

// The game's regular files, relative to its folder, in a stable order. Links are left
// out: a game folder is untrusted and the export copies nothing from outside it.
std::vector<fs::path> GameFiles(const fs::path& game) {
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(game); it != fs::recursive_directory_iterator(); ++it) {
        if (it->is_symlink()) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file()) files.push_back(fs::relative(it->path(), game));
    }
    std::sort(files.begin(), files.end());
    return files;
}

} // namespace

int WebExportCommand(const Arguments& args) {
    if (args.size() != 2) throw UsageError("needs GAMEDIR and OUTDIR");
    const fs::path game = args[0], out = args[1];
    if (!fs::is_directory(game)) throw std::runtime_error("'" + game.string() + "' is not a game folder");
    const fs::path engine = EngineDir();
    for (const char* name : kEngineFiles)
        if (!fs::is_regular_file(engine / name))
            throw std::runtime_error("the browser engine is missing (no " + (engine / name).string() +
                                     "): build it with `make web`");
    const fs::path outAbs = fs::weakly_canonical(fs::absolute(out));
    const fs::path gameAbs = fs::weakly_canonical(fs::absolute(game));
    if (outAbs == gameAbs ||
        std::mismatch(gameAbs.begin(), gameAbs.end(), outAbs.begin(), outAbs.end()).first == gameAbs.end())
        throw std::runtime_error("OUTDIR must not lie inside the game folder");

    fs::create_directories(out);
    for (const char* name : kEngineFiles)
        fs::copy_file(engine / name, out / name, fs::copy_options::overwrite_existing);

    // The game, replacing what an earlier export left.
    fs::remove_all(out / "game");
    std::string manifest = "{\n  \"files\": [";
    bool first = true;
    for (const fs::path& rel : GameFiles(game)) {
        fs::create_directories((out / "game" / rel).parent_path());
        fs::copy_file(game / rel, out / "game" / rel, fs::copy_options::overwrite_existing);
        manifest += std::string(first ? "\n    " : ",\n    ") + JsonString(rel.generic_string());
        first = false;
    }
    manifest += "\n  ],\n  \"fonts\": [";

    // The fonts, at the paths the engine opens them from.
    fs::remove_all(out / "fonts");
    fs::create_directories(out / "fonts");
    first = true;
    for (platform::FontFace face : {platform::FontFace::Window, platform::FontFace::SmallFonts}) {
        const fs::path font = platform::codec::FontPath(face);
        if (!fs::is_regular_file(font)) {
            std::fprintf(stderr, "tolvek-tool: warning: font %s is missing; its texts will not be drawn\n",
                         font.string().c_str());
            continue;
        }
        fs::copy_file(font, out / "fonts" / font.filename(), fs::copy_options::overwrite_existing);
        manifest += std::string(first ? "\n    " : ",\n    ") + "{\"path\": " + JsonString(font.string()) +
                    ", \"url\": " + JsonString("fonts/" + font.filename().string()) + "}";
        first = false;
    }
    manifest += "\n  ]\n}\n";
    WriteText(out / "game" / "manifest.json", manifest);
    std::printf("%s: serve this folder (python3 -m http.server) and open its index.html\n", out.string().c_str());
    return 0;
}

} // namespace tools
