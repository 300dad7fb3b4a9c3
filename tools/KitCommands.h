#pragma once
// The designer kit's commands for maps, Tiled and sets (see docs/tools.md). Each
// returns the process's exit code and throws tools::UsageError for bad arguments.

#include "tools/ToolCommand.h"

namespace tools {

int MapDumpCommand(const Arguments& args);      // map-dump MAP
int MapBuildCommand(const Arguments& args);     // map-build TEXT OUT
int MapExportTmxCommand(const Arguments& args); // map-export-tmx MAP OUT.tmx --tileset TSX
int MapImportTmxCommand(const Arguments& args); // map-import-tmx IN.tmx OUT
int TilesExportCommand(const Arguments& args);  // tiles-export GAMEDIR OUT.tsx
int ListCommand(const Arguments& args);         // list SET
int UnpackCommand(const Arguments& args);       // unpack SET DIR

} // namespace tools
