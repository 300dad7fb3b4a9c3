#include "engine/GameFolder.h"

#include "platform/Paths.h"

std::string BuildDataDir(const std::string& executableDir, const std::string& argument, bool hasArgument) {
    if (!hasArgument) return executableDir + "main/";
    // An absolute folder is taken as given, instead of being appended to the
    // executable's folder (which would name a folder that cannot exist).
    std::string dir = platform::IsAbsolutePath(argument) ? argument : executableDir + argument;
    if (dir.empty() || (dir.back() != '/' && dir.back() != '\\')) dir += '/';
    return dir;
}
