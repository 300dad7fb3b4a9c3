#pragma once
// make-bundled-game DIR: writes the bundled game, "Willowbrook", into DIR.

#include "tools/ToolCommand.h"

namespace tools {

int MakeBundledGameCommand(const Arguments& args);

} // namespace tools
