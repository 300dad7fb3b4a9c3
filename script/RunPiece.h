#pragma once
// Script files and event pieces: finding a piece in a script file and running it.

#include <string>
#include <vector>

class ScriptValue;
struct ScriptContext;

// The lines of a script file's content; lines end with CR, LF or CR LF, and a last
// line without an ending counts.
std::vector<std::string> SplitScriptLines(const std::string& content);

// Runs every block of the piece `pieceName` found in the script file at `path` (a path
// of this system), each with a fresh interpreter whose argument is `argument` and whose
// context is `context` (null: the engine's window, platform, clock and generator).
// TForm1::RunPiece resolves the game's script name and calls this.
//
// An error that leaves a block also writes its place to standard error, once however
// many runs it leaves: "tolvek: script error in FILE, piece NAME, line N: TEXT", FILE
// being `shownName` (the path when empty), N the line's number in the file and TEXT
// the line, trimmed. The error itself goes on to the caller unchanged.
void RunPieceFromPath(const std::string& path, const std::string& pieceName, const ScriptValue& argument,
                      const std::string& shownName = "", const ScriptContext* context = nullptr);

// Runs nest (a piece that loads a map runs that map's piece inside itself); a chain of
// pieces loading each other ends with an error at this depth instead of exhausting
// the stack.
constexpr int kMaxNestedRuns = 64;
