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
    std::string File; // relative to the game folder, with "/" between folders
    int Line = 0;     // 1-based; 0 when the finding is about the whole file
    Severity Level = Severity::Error;
    std::string Message;
};

std::string FormatFinding(const Finding& f);

// What a script refers to by a literal name, for the folder checks.
struct ScriptReference {
    enum class Kind { Map, Music, SpriteScript, SpriteSheet, PlayerStart };
    Kind What;
    // The file name as written (a sheet number for SpriteSheet; "x y" for PlayerStart,
    // the position create_new_sprite gives sprite 1).
    std::string Name;
    int Line = 0;
};

// What the script lint knows about the game (counts from image.txt); zero: unknown.
struct ScriptContext {
    int SpriteSheets = 0;
    int TileSize = 0;     // the field is 20 tiles wide: the message line's width
    int BalloonWidth = 0; // width of sprite/baloon.bmp
};

// Talk balloon text starts at this x of the balloon picture.
constexpr int kBalloonTextX = 33;

// The width in pixels of a text in the window's font (bold) or, with `balloon`, the
// balloon's font, as the engine writes it.
int ShownTextWidth(const std::string& text, bool balloon);

// Checks the lines of one script file. `file` is the name used in the findings; the
// literal file names its commands refer to are appended to `refs` when given.
std::vector<Finding> CheckScriptText(const std::string& file, const std::string& content,
                                     const ScriptContext& context = {}, std::vector<ScriptReference>* refs = nullptr);

// Checks a whole game folder (a path of this system).
std::vector<Finding> CheckGame(const std::string& gameDir);

// check GAMEDIR: prints the findings; exit 1 when there is an error, else 0.
int CheckCommand(const Arguments& args);

} // namespace tools
