#pragma once
// tolvek-tool check: finds, without running a game, what would go wrong when it runs:
// missing files, pictures too small for what the engine cuts out of them, broken maps
// and script lines that the language silently reads otherwise than the designer meant.

#include <string>
#include <vector>

#include "tools/ToolCommand.h"

namespace tools {

// How bad a finding is: errors make the game fail or misbehave; warnings are likely
// mistakes or things that work here but are fragile.
enum class Severity { Warning, Error };

// One finding, printed as "file:line: error: message" (or "file: ..." when it is about
// the whole file).
struct Finding {
    std::string File;   // relative to the game folder, with "/" between folders
    int Line = 0;       // 1-based; 0 when the finding is about the whole file
    Severity Level = Severity::Error;
    std::string Message;
};

std::string FormatFinding(const Finding& f);

// What a script refers to by a literal name, for the folder checks.
struct ScriptReference {
    enum class Kind { Map, Music, SpriteScript, SpriteSheet };
    Kind What;
    std::string Name;   // the file name as written (a sheet number for SpriteSheet)
    int Line = 0;
};

// What the script lint knows about the game (counts from image.txt); zero: unknown.
struct ScriptContext {
    int SpriteSheets = 0;
};

// Checks the lines of one script file. `file` is the name used in the findings; the
// literal file names its commands refer to are appended to `refs` when given.
std::vector<Finding> CheckScriptText(const std::string& file, const std::string& content,
                                     const ScriptContext& context = {},
                                     std::vector<ScriptReference>* refs = nullptr);

// Checks a whole game folder (a path of this system).
std::vector<Finding> CheckGame(const std::string& gameDir);

// check GAMEDIR: prints the findings; exit 1 when there is an error, else 0.
int CheckCommand(const Arguments& args);

} // namespace tools
