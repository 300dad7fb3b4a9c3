// Event pieces: the engine's events run a piece of a script file through RunPiece.
//
// A piece is a header line holding the piece name followed by "()" (anywhere in the
// line, with case), then a "begin_script" line, the statements, and an "end_script"
// line. Every line holding the header starts its own search, so two headers for one
// piece run both blocks, each with a fresh interpreter.

#include "script/RunPiece.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <fstream>
#include <sstream>

#include "engine/Form1.h"
#include "platform/Errors.h"
#include "platform/GameFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "script/untExecute.h"

namespace {

// The trace of the piece run last, in the process's current directory.
constexpr const char* kPieceTraceFile = "piece.txt";

int& NestedRuns() {
    static int runs = 0;
    return runs;
}

struct NestedRun {
    NestedRun() {
        if (NestedRuns() >= kMaxNestedRuns)
            throw platform::EngineError("Script runs nested too deeply (" + std::to_string(kMaxNestedRuns) + " levels)");
        ++NestedRuns();
    }
    ~NestedRun() { --NestedRuns(); }
};

// A trace that cannot be written is logged once and does not stop the piece: a
// debugging aid must not stop a game. The current directory may be a game folder
// from anyone, so the trace is never written through a link or into anything but a
// regular file. It is written over in place and then cut to length: a piece run at
// every tick costs the bytes written, not a new file each time.
void WritePieceTrace(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    bool ok = false;
    const int fd = ::open(kPieceTraceFile, O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd >= 0) {
        struct stat st;
        ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        for (size_t done = 0; ok && done < text.size();) {
            const ssize_t n = ::pwrite(fd, text.data() + done, text.size() - done, off_t(done));
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += size_t(n);
        }
        ok = ok && ::ftruncate(fd, off_t(text.size())) == 0;
        ok = ::close(fd) == 0 && ok;
    }
    if (!ok) platform::LogOnce("script.piece-trace", "cannot write piece.txt in the current directory; pieces run without it");
}

} // namespace

std::vector<std::string> SplitScriptLines(const std::string& content) {
    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = content.size();
    while (start < n) {
        size_t end = start;
        while (end < n && content[end] != '\r' && content[end] != '\n') ++end;
        lines.emplace_back(content, start, end - start);
        if (end < n && content[end] == '\r' && end + 1 < n && content[end + 1] == '\n') end += 2;
        else if (end < n) end += 1;
        start = end;
    }
    return lines;
}

void RunPieceFromPath(const std::string& path, const std::string& pieceName, const ScriptValue& argument) {
    // Capped before anything is loaded: a script is never larger than a few MiB.
    const std::vector<std::string> lines =
        SplitScriptLines(platform::ReadGameFile(path, "file", platform::kMaxScriptFileBytes));

    const std::string header = pieceName + "()";
    for (size_t h = 0; h < lines.size(); ++h) {
        if (lines[h].find(header) == std::string::npos) continue;
        // From the header on: the last "begin_script" before the first "end_script".
        long begin = -1, end = -1;
        for (size_t j = h; j < lines.size(); ++j) {
            if (lines[j].find("begin_script") != std::string::npos) begin = static_cast<long>(j);
            if (lines[j].find("end_script") != std::string::npos) {
                end = static_cast<long>(j);
                break;
            }
        }
        if (begin < 0 || end < 0 || end <= begin) continue;
        const std::vector<std::string> piece(lines.begin() + begin, lines.begin() + end + 1);
        WritePieceTrace(piece);
        NestedRun nesting;
        TExecute ex;
        ex.ProcArg = argument;
        ex.Run(piece);
    }
}

void TForm1::RunPiece(const std::string& fileName, const std::string& pieceName, const ScriptValue& argument) {
    if (fileName.empty()) return;
    // A name that leaves the game folder is refused as missing (and logged).
    const std::string path = platform::ResolveGamePath(DataDir, "scripts\\" + fileName);
    if (path.empty() || !platform::FileExists(path)) return;   // a missing file runs nothing and says nothing
    RunPieceFromPath(path, pieceName, argument);
}

void TForm1::RunEvent(const std::string& fileName, const std::string& pieceName) {
    RunPiece(fileName, pieceName, ScriptValue::FromInt(0));
}
