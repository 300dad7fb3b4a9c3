#pragma once
// What every command of the designer kit shares: its arguments and how it fails.

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace tools {

// The words after the command's name.
using Arguments = std::vector<std::string>;

// Wrong or missing arguments: the tool prints the message with the usage text and
// exits with 2. Every other failure (an unreadable input, a file that cannot be
// written) is a plain exception and exits with 1.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Writes a whole file, replacing it; throws platform::IOError naming it.
void WriteBytes(const std::filesystem::path& path, const void* data, size_t size);
void WriteText(const std::filesystem::path& path, const std::string& text);

// The commands; each returns the process's exit code.
int PackTilesCommand(const Arguments& args);
int PackSoundsCommand(const Arguments& args);
int NewGameCommand(const Arguments& args);
int WebExportCommand(const Arguments& args);

} // namespace tools
