/*
 * Helpers shared by the test binaries. FreshDir makes scratch folders under the system temporary
 * folder, one root per process id. Run executes a shell command line through popen and collects
 * its standard output, exit code and standard error. Quote makes a word safe to splice into such a
 * line. NewStarterGame combines them by running the built tool's new-game command into a fresh
 * folder.
 */
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace testsupport {

// remove_all first, so a folder with the same name made earlier in this process starts empty
// again.
std::string FreshDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("tolvek-test-" + std::to_string(getpid())) / name;
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

std::string BuildDir() { return TOLVEK_BUILD_DIR; }
std::string TestsDir() { return TOLVEK_TESTS_DIR; }
std::string EngineBinary() { return BuildDir() + "/tolvek"; }
std::string ToolBinary() { return BuildDir() + "/tolvek-tool"; }

std::string NewStarterGame(const std::string& name) {
    const std::string dir = FreshDir(name) + "/game";
    const RunResult r = Run(Quote(ToolBinary()) + " new-game " + Quote(dir));
    EXPECT_EQ(r.ExitCode, 0) << r.Err;
    return dir;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
}

// Each embedded quote closes the quoted run, adds an escaped quote and reopens the run, so it's
// becomes 'it'\''s'.
std::string Quote(const std::string& word) {
    std::string q = "'";
    for (char c : word) {
        if (c == '\'') q += "'\\''";
        else q += c;
    }
    return q + "'";
}

RunResult Run(const std::string& commandLine) {
    RunResult r;
    std::string errFile = fs::temp_directory_path() / ("tolvek-err-" + std::to_string(getpid()) + ".txt");
    std::string cmd = commandLine + " 2>" + Quote(errFile);
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
    int status = pclose(p);
    // A process killed by a signal gets 128 plus the signal number, so signal 9 gives 137.
    r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.Err = ReadFile(errFile);
    fs::remove(errFile);
    return r;
}

} // namespace testsupport
