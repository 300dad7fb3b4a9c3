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
bool FileExists(const std::string& windowsPath);      // a regular file
bool DirectoryExists(const std::string& windowsPath);
bool IsAbsolutePath(const std::string& path);

} // namespace platform
