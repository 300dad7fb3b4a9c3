// Event pieces: the engine's events run a piece of a script file through RunPiece.
//
// A piece is a header line holding the piece name followed by "()" (anywhere in the
// line, with case), then a "begin_script" line, the statements, and an "end_script"
// line. Every line holding the header starts its own search, so two headers for one
// piece run both blocks, each with a fresh interpreter.

#include "script/RunPiece.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "engine/Form1.h"
#include "platform/Errors.h"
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
// debugging aid must not stop a game.
void WritePieceTrace(const std::vector<std::string>& lines) {
    std::FILE* f = std::fopen(kPieceTraceFile, "wb");
    bool ok = f != nullptr;
    if (f) {
        for (const std::string& line : lines) {
            ok = ok && std::fwrite(line.data(), 1, line.size(), f) == line.size();
            ok = ok && std::fputc('\n', f) != EOF;
        }
        ok = std::fclose(f) == 0 && ok;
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
    std::ifstream in(path, std::ios::binary);
    if (!in) throw platform::IOError("Cannot open file \"" + path + "\"");
    std::stringstream content;
    content << in.rdbuf();
    const std::vector<std::string> lines = SplitScriptLines(content.str());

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
    const std::string path = DataDir + "scripts\\" + fileName;
    if (!platform::FileExists(path)) return;   // a missing file runs nothing and says nothing
    RunPieceFromPath(platform::ResolvePath(path), pieceName, argument);
}

void TForm1::RunEvent(const std::string& fileName, const std::string& pieceName) {
    RunPiece(fileName, pieceName, ScriptValue::FromInt(0));
}
