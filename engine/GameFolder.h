#pragma once
// The game-data folder from the command line.

#include <string>

// The executable's folder + the argument + a separator; without an argument the folder
// "main" beside the executable. An absolute argument is used as it is.
std::string BuildDataDir(const std::string& executableDir, const std::string& argument, bool hasArgument);
