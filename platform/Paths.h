#pragma once
// Game data names Windows paths ("maps\\Cave.map"). These helpers turn them into
// paths of this system.

#include <string>

namespace platform {

// The folder of the running executable, with a trailing separator.
std::string ExecutableDir();
// Turns backslashes into separators and, for each part of the path that does not exist
// as written, uses an entry of the same name in other letter case when there is one.
// Empty parts (doubled separators) are dropped. The result need not exist.
std::string ResolvePath(const std::string& windowsPath);
bool FileExists(const std::string& windowsPath); // a regular file
// A regular file at a path that is already resolved (as ResolveGamePath gives it): one
// stat, no lookup of other letter case.
bool IsRegularFile(const std::string& resolvedPath);
bool DirectoryExists(const std::string& windowsPath);
bool IsAbsolutePath(const std::string& path);

// Names from game data (map links, load_map, picture, music and script names) stay
// inside the game folder. ResolveInside resolves `name`, relative to the folder `root`,
// as ResolvePath does, and returns "" with `why` set when it leaves the folder: an
// absolute name, a ".." above the folder, or a link whose target lies outside it.
// Links that stay inside, and sub-folders, resolve as usual. A missing file is not
// refused (the caller finds it missing).
std::string ResolveInside(const std::string& root, const std::string& name, std::string& why);
// ResolveInside for the engine's readers: a refused name logs one line saying why
// (once per name) and gives "", which callers treat as a missing file.
std::string ResolveGamePath(const std::string& root, const std::string& name);

} // namespace platform
