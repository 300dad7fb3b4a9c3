#pragma once
// Shared helpers of the test binaries: scratch folders, running the built programs.

#include <string>

namespace testsupport {

// A fresh, empty folder under the system's temporary folder (removed first if present).
std::string FreshDir(const std::string& name);
// Paths of the built programs.
std::string EngineBinary(); // build/tolvek
std::string ToolBinary();   // build/tolvek-tool
std::string BuildDir();
std::string TestsDir(); // the tests/ folder of the sources

struct RunResult {
    int ExitCode = -1;
    std::string Out; // standard output
    std::string Err; // standard error
};
// Runs a shell command line, capturing both outputs.
RunResult Run(const std::string& commandLine);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& content);
// Quotes a word for the shell.
std::string Quote(const std::string& word);
// A fresh copy of the kit's starter game (tolvek-tool new-game) in FreshDir(name)/game.
std::string NewStarterGame(const std::string& name);

} // namespace testsupport
