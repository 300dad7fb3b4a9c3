#include "tools/RunScript.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/Bass.h"
#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Paths.h"
#include "platform/Platform.h"
#include "platform/Quit.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/headless/HeadlessBackend.h"
#include "script/RunPiece.h"
#include "script/ScriptObserver.h"
#include "script/ScriptValue.h"
#include "script/untExecute.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kUsage =
    "usage: tolvek-tool run-script [--quiet] [--seed N] [--date YYYY-MM-DD] [--map MAP] FILE [PIECE]\n";
// The title of the box an error that ends the run shows (the engine's own).
constexpr const char* kErrorTitle = "Tolvek";

int Usage(const std::string& message) {
    std::fprintf(stderr, "run-script: %s\n%s", message.c_str(), kUsage);
    return 2;
}

bool IsScriptsFolder(const fs::path& folder) {
    return platform::SameTextIgnoreCase(folder.filename().string(), "scripts");
}

// ---- Options ----------------------------------------------------------------------------

struct RunOptions {
    bool Quiet = false;
    uint32_t Seed = 0;
    platform::LocalDateTime Date{2000, 1, 1, 0, 0, 0};
    std::string Map;
    std::string File;
    std::string Piece = "onEnter";
};

bool ParseDate(const std::string& s, platform::LocalDateTime& d) {
    int y = 0, m = 0, day = 0;
    char tail = 0;
    if (s.size() != 10 || std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &day, &tail) != 3) return false;
    static const int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1 || m < 1 || m > 12 || day < 1 || day > kDays[m - 1]) return false;
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (m == 2 && day == 29 && !leap) return false;
    d.Year = y;
    d.Month = m;
    d.Day = day;
    return true;
}

// Returns "" when the arguments are good, else what is wrong with them.
std::string ParseArguments(int argc, char** argv, RunOptions& o) {
    std::vector<std::string> words;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (a == "--quiet") {
            o.Quiet = true;
        } else if (a == "--seed") {
            const char* v = value();
            char* end = nullptr;
            const unsigned long long n = v ? std::strtoull(v, &end, 10) : 0;
            if (!v || !*v || *end || v[0] == '-' || n > 4294967295ULL)
                return "--seed takes a number from 0 to 4294967295";
            o.Seed = static_cast<uint32_t>(n);
        } else if (a == "--date") {
            const char* v = value();
            if (!v || !ParseDate(v, o.Date)) return "--date takes a date as YYYY-MM-DD";
        } else if (a == "--map") {
            const char* v = value();
            if (!v || !*v) return "--map takes a map file name of the game's maps folder";
            o.Map = v;
        } else if (a.size() > 1 && a[0] == '-' && a[1] == '-') {
            return "unknown option " + a;
        } else {
            words.push_back(a);
        }
    }
    if (words.empty() || words.size() > 2) return "expected a script file and at most one piece name";
    o.File = words[0];
    if (words.size() == 2) o.Piece = words[1];
    if (o.Piece.empty()) return "the piece name is empty";
    return "";
}

// ---- Pieces -----------------------------------------------------------------------------

// The blocks the engine runs for a piece, searched as RunPieceFromPath searches them.
// `Unfinished` lists the blocks the interpreter does not run to their end_script: a
// run starts at the first of the block's lines that is exactly "begin_script" (any
// case) and ends at a trimmed line that is exactly "end_script", which only the block's
// last line can be; anything else runs nothing or runs out of lines.
struct PieceBlocks {
    int Count = 0;
    std::vector<int> Unfinished; // 1-based lines of blocks that do not end
};

PieceBlocks FindBlocks(const std::vector<std::string>& lines, const std::string& piece) {
    PieceBlocks b;
    for (const script::PieceSearch& search : script::SearchPiece(lines, script::PieceHeader(piece))) {
        if (!search.HasBlock()) continue;
        ++b.Count;
        const std::vector<std::string> block(lines.begin() + static_cast<long>(search.Begin()),
                                             lines.begin() + static_cast<long>(search.end) + 1);
        if (script::RunStart(block) >= block.size() || !script::IsRunEnd(TrimLine(block.back())))
            b.Unfinished.push_back(static_cast<int>(search.Begin()) + 1);
    }
    return b;
}

// Names of the pieces a file has: the word before "()" on the line of each header that
// leads to a block.
std::vector<std::string> PieceNames(const std::vector<std::string>& lines) {
    std::vector<std::string> names;
    for (size_t h = 0; h < lines.size(); ++h) {
        const std::string& line = lines[h];
        const size_t p = line.find("()");
        if (p == std::string::npos || line.find(script::kBeginScript) != std::string::npos) continue;
        size_t s = p;
        while (s > 0 && (std::isalnum(static_cast<unsigned char>(line[s - 1])) || line[s - 1] == '_')) --s;
        const std::string name = line.substr(s, p - s);
        if (name.empty() || std::find(names.begin(), names.end(), name) != names.end()) continue;
        if (FindBlocks(lines, name).Count > 0) names.push_back(name);
    }
    return names;
}

// ---- What the piece does, as JSON lines ---------------------------------------------------

std::string Str(const ScriptValue& v) { return platform::JsonString(platform::ToUtf8(ToText(v))); }
// An integer argument as a number when it reads as one, else as its text.
std::string Num(const ScriptValue& v) {
    int32_t n = 0;
    if (TryReadInt(ToText(v), n)) return std::to_string(n);
    return Str(v);
}

class EventPrinter : public ScriptObserver {
public:
    void CommandCalled(const std::string& name, const std::vector<ScriptValue>& a) override {
        std::string fields;
        if (name == "showmsg") fields = ", \"text\": " + Str(a[0]) + ", \"frames\": " + Num(a[1]);
        else if (name == "debugmsg") fields = ", \"text\": " + Str(a[0]);
        else if (name == "talk") fields = ", \"sprite\": " + Num(a[0]) + ", \"text\": " + Str(a[1]);
        else if (name == "create_new_sprite")
            fields = ", \"sprite\": " + Num(a[0]) + ", \"name\": " + Str(a[1]) + ", \"x\": " + Num(a[2]) +
                     ", \"y\": " + Num(a[3]) + ", \"picture\": " + Num(a[4]) + ", \"hp\": " + Num(a[5]) +
                     ", \"sp\": " + Num(a[6]) + ", \"extra\": " + Num(a[7]) + ", \"script\": " + Str(a[8]);
        else if (name == "open_media") fields = ", \"file\": " + Str(a[0]);
        else if (name == "load_map") fields = ", \"map\": " + Str(a[0]);
        else if (name != "play_media" && name != "stop_media") return; // boxes print themselves
        Print("{\"event\": \"" + name + "\"" + fields + "}");
    }
    void SpriteFieldWritten(int32_t sprite, const std::string& word, int16_t value) override {
        Print("{\"event\": \"sprite\", \"sprite\": " + std::to_string(sprite) + ", \"property\": \"" + word +
              "\", \"value\": " + std::to_string(value) + "}");
    }

private:
    static void Print(const std::string& line) {
        std::fputs(line.c_str(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
};

// The headless back end with the date run-script was given.
class RunScriptBackend : public platform::HeadlessBackend {
public:
    RunScriptBackend(const platform::Options& options, const platform::LocalDateTime& date)
        : HeadlessBackend(options), date_(date) {}
    platform::LocalDateTime Now() override {
        platform::LocalDateTime t = HeadlessBackend::Now();
        t.Year = date_.Year;
        t.Month = date_.Month;
        t.Day = date_.Day;
        return t;
    }

private:
    platform::LocalDateTime date_;
};

std::string ReadWhole(const std::string& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

int RunScriptCommand(int argc, char** argv) {
    RunOptions o;
    if (const std::string bad = ParseArguments(argc, argv, o); !bad.empty()) return Usage(bad);
    std::error_code ec;
    bool readable = fs::is_regular_file(o.File, ec);
    const std::string content = readable ? ReadWhole(o.File, readable) : std::string();
    if (!readable) return Usage("cannot read " + o.File);

    const std::vector<std::string> lines = SplitScriptLines(content);
    const PieceBlocks blocks = FindBlocks(lines, o.Piece);
    if (blocks.Count == 0) {
        const std::vector<std::string> names = PieceNames(lines);
        std::string list;
        for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
        std::fprintf(stderr,
                     "run-script: %s has no piece '%s' (a line '%s()' followed by begin_script ... end_script); %s\n",
                     o.File.c_str(), o.Piece.c_str(), o.Piece.c_str(),
                     names.empty() ? "it has no pieces" : ("its pieces: " + list).c_str());
        return 2;
    }

    const fs::path path = fs::absolute(o.File, ec);
    const fs::path folder = path.parent_path();
    const bool inGame = IsScriptsFolder(folder);
    // A game's script: its data folder is the one above, as the engine has it.
    const std::string dataDir = (inGame ? folder.parent_path() : folder).string() + "/";
    if (!o.Map.empty()) {
        if (!inGame) return Usage("--map needs a script in a game's scripts folder");
        if (!platform::FileExists(dataDir + "maps\\" + o.Map))
            return Usage("the game has no map " + o.Map + " in its maps folder");
    }

    // SIGINT and SIGTERM end the run (exit 130, 143), also out of an endless loop.
    platform::InstallQuitSignals();
    platform::Options options;
    options.Headless = true;
    options.Seed = o.Seed;
    RunScriptBackend backend(options, o.Date);
    backend.SetBoxLog(false); // each box is printed once, on standard output
    platform::SetCurrent(&backend);
    platform::SeedRandom(o.Seed);
    // Music commands work as in the game, on the silent output.
    BASS_Init(0, 44100, 0, nullptr);
    EventPrinter printer;
    bool failed = false;
    {
        TForm1 form(backend);
        Form1 = &form;
        ResetWorld();
        DataDir = dataDir;
        try {
            if (!o.Map.empty()) {
                // The map and what its onEnter sets up are the stage, not the piece's doing.
                backend.SetBoxOutput(nullptr);
                form.LoadMap(o.Map);
                backend.SetBoxOutput(stdout);
            }
            if (!o.Quiet) SetScriptObserver(&printer);
            // An error's place names the file as the game would, or as it was given.
            const std::string shown = inGame ? "scripts/" + path.filename().string() : o.File;
            // The piece acts on this window and this back end, whose clock has the given date.
            ScriptContext context;
            context.Window = &form;
            context.Platform = &backend;
            RunPieceFromPath(path.string(), o.Piece, ScriptValue::FromInt(0), shown, &context);
        } catch (const platform::ScriptInterrupted&) {
            // SIGINT or SIGTERM: the run ends quietly with the signal's exit code.
        } catch (const std::exception& e) {
            backend.SetBoxOutput(stdout);
            backend.MessageBox(platform::BoxKind::Error, kErrorTitle, e.what());
            failed = true;
        }
        SetScriptObserver(nullptr);
        Form1 = nullptr;
    }
    BASS_Free();
    platform::SetCurrent(nullptr);
    if (const int quit = platform::QuitExitCode(); quit != 0) return quit;
    if (failed) return 1;
    if (!blocks.Unfinished.empty()) {
        std::fprintf(stderr,
                     "run-script: the block at line %d does not run to its end_script (begin_script and end_script "
                     "must stand alone on their lines)\n",
                     blocks.Unfinished.front());
        return 1;
    }
    return 0;
}
