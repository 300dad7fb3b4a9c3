// Event pieces: the engine's events run a piece of a script file through RunPiece.
//
// A piece is a header line holding the piece name followed by "()" (anywhere in the
// line, with case), then a "begin_script" line, the statements, and an "end_script"
// line. Every line holding the header starts its own search, so two headers for one
// piece run both blocks, each with a fresh interpreter.

#include "script/RunPiece.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>

#include <sys/stat.h>

#include "engine/Form1.h"
#include "platform/Errors.h"
#include "platform/GameFile.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "script/Language.h"
#include "script/PieceCache.h"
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
            throw platform::EngineError("Script runs nested too deeply (" + std::to_string(kMaxNestedRuns) +
                                        " levels)");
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
    if (!ok)
        platform::LogOnce("script.piece-trace",
                          "cannot write piece.txt in the current directory; pieces run without it");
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

namespace {

// The line starting at `pos` of a content (pos < size), split as SplitScriptLines splits
// lines; `pos` moves on to the start of the next line.
std::string_view NextLine(std::string_view content, size_t& pos) {
    const char* base = content.data();
    const size_t n = content.size();
    const void* lf = std::memchr(base + pos, '\n', n - pos);
    const size_t lfAt = lf ? static_cast<size_t>(static_cast<const char*>(lf) - base) : n;
    const void* cr = std::memchr(base + pos, '\r', lfAt - pos);
    const size_t end = cr ? static_cast<size_t>(static_cast<const char*>(cr) - base) : lfAt;
    const std::string_view line = content.substr(pos, end - pos);
    if (end < n && content[end] == '\r' && end + 1 < n && content[end + 1] == '\n') pos = end + 2;
    else pos = end < n ? end + 1 : n;
    return line;
}

// The blocks of the piece whose header is `header` in a file's content, in order.
PieceBlocks FindBlocks(std::string_view content, const std::string& header) {
    std::vector<std::string_view> lines; // the content's lines
    std::vector<size_t> starts;          // where each of them starts in the content
    for (size_t pos = 0; pos < content.size();) {
        starts.push_back(pos);
        lines.push_back(NextLine(content, pos));
    }
    PieceBlocks blocks;
    for (const script::PieceSearch& search : script::SearchPiece(lines, header)) {
        if (!search.HasBlock()) continue;
        const size_t begin = search.Begin(), end = search.end;
        const std::vector<std::string_view> pieceLines(lines.begin() + static_cast<long>(begin),
                                                       lines.begin() + static_cast<long>(end) + 1);
        const size_t first = starts[begin];
        const std::string_view last = lines[end];
        const std::string_view pieceText =
            content.substr(first, static_cast<size_t>(last.data() - content.data()) + last.size() - first);
        blocks.pieces.push_back(CompiledPieceFor(pieceText, pieceLines));
        blocks.offsets.push_back(first);
    }
    return blocks;
}

// The 1-based number of the line starting at `offset` of a content, its lines split as
// SplitScriptLines splits them.
size_t LineNumberAt(std::string_view content, size_t offset) {
    size_t line = 1;
    for (size_t i = 0; i < offset && i < content.size(); ++i) {
        if (content[i] == '\n') ++line;
        else if (content[i] == '\r' && (i + 1 >= content.size() || content[i + 1] != '\n')) ++line;
    }
    return line;
}

// The error a run already named the place of, while the runs it leaves are still
// unwinding: each of them sees the same exception, and only the innermost names it.
std::exception_ptr& PlacedError() {
    static std::exception_ptr error;
    return error;
}

// Writes where the error that is leaving `ex` was raised, once per error: the file as
// the game names it, the piece, the line of the file and its text. The error box shows
// what went wrong; this line tells a game's author where.
void ReportErrorPlace(const TExecute& ex, const CompiledPiece& piece, std::string_view content, size_t offset,
                      const std::string& shownName, const std::string& pieceName) {
    std::exception_ptr error = std::current_exception();
    const bool named = error == PlacedError();
    // The outermost run lets go of the error; an inner one keeps it for the runs around it.
    PlacedError() = NestedRuns() > 1 ? std::move(error) : nullptr;
    const int32_t at = ex.ErrorLine();
    if (named || at < 0 || static_cast<size_t>(at) >= piece.lines.size()) return;
    const size_t line = LineNumberAt(content, offset) + static_cast<size_t>(at);
    const std::string text = TrimLine(piece.lines[static_cast<size_t>(at)]);
    std::fprintf(stderr, "tolvek: script error in %s, piece %s, line %zu: %s\n", shownName.c_str(), pieceName.c_str(),
                 line, text.c_str());
    std::fflush(stderr);
}

} // namespace

void RunPieceFromPath(const std::string& path, const std::string& pieceName, const ScriptValue& argument,
                      const std::string& shownName, const ScriptContext* context) {
    // Capped before anything is loaded: a script is never larger than a few MiB.
    const std::string content = platform::ReadGameFile(path, "file", platform::kMaxScriptFileBytes);
    // No line holds a line break: such a name finds nothing.
    if (pieceName.find_first_of("\r\n") != std::string::npos) return;
    // The same content gives the same blocks, each compiled once: a file seen before with
    // this piece name is not searched again.
    std::shared_ptr<const PieceBlocks> blocks = KeptBlocks(pieceName, content);
    if (!blocks) blocks = KeepBlocks(pieceName, content, FindBlocks(content, script::PieceHeader(pieceName)));
    for (size_t b = 0; b < blocks->pieces.size(); ++b) {
        const std::shared_ptr<CompiledPiece>& piece = blocks->pieces[b];
        WritePieceTrace(piece->lines);
        NestedRun nesting;
        TExecute ex(context ? *context : ScriptContext());
        ex.ProcArg = argument;
        try {
            ex.Run(piece);
        } catch (const std::exception&) {
            ReportErrorPlace(ex, *piece, content, blocks->offsets[b], shownName.empty() ? path : shownName, pieceName);
            throw;
        }
    }
}

void TForm1::RunPiece(const std::string& fileName, const std::string& pieceName, const ScriptValue& argument) {
    if (fileName.empty()) return;
    // A name that leaves the game folder is refused as missing (and logged).
    const std::string path = platform::ResolveGamePath(DataDir, "scripts\\" + fileName);
    if (!platform::IsRegularFile(path)) return; // a missing file runs nothing and says nothing
    std::string shown = "scripts/" + fileName;  // as the game names it, with "/"
    for (char& c : shown)
        if (c == '\\') c = '/';
    RunPieceFromPath(path, pieceName, argument, shown);
}

void TForm1::RunEvent(const std::string& fileName, const std::string& pieceName) {
    RunPiece(fileName, pieceName, ScriptValue::FromInt(0));
}
