// tolvek-tool web-export: the static folder holds the engine and page, every regular file
// of the game under game/ with a list of them, and nothing from outside the game folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::Run;
using testsupport::ToolBinary;
using testsupport::WriteFile;

namespace {

// A stand-in for the engine `make web` builds: the command only copies these files.
std::string FakeEngine(const std::string& dir) {
    // Four files whose contents name themselves, so each copy can be checked by its content.
    const std::string engine = dir + "/engine";
    fs::create_directories(engine);
    for (const char* name : {"index.html", "tolvek-page.js", "tolvek.js", "tolvek.wasm"})
        WriteFile(engine + "/" + name, std::string("engine file ") + name);
    return engine;
}

testsupport::RunResult Export(const std::string& engine, const std::string& game, const std::string& out) {
    // The shell sets the variable for this one command only, pointing the tool at the given engine
    // folder.
    return Run("TOLVEK_WEB_ENGINE=" + Quote(engine) + " " + Quote(ToolBinary()) + " web-export " + Quote(game) + " " +
               Quote(out));
}

TEST(WebExport, CopiesTheEngineAndEveryGameFileWithTheirList) {
    const std::string dir = testsupport::FreshDir("web-export");
    const std::string engine = FakeEngine(dir), game = dir + "/game", out = dir + "/site";
    fs::create_directories(game + "/maps");
    WriteFile(game + "/image.txt", "[Info]\n");
    // The quotes in this name must be escaped in the JSON manifest, as checked below.
    WriteFile(game + "/maps/a \"quoted\" map.txt", "map");
    WriteFile(dir + "/secret.txt", "outside the game");
    // One link goes to a file outside the game and one to the folder above it: neither may be
    // followed, copied or listed.
    fs::create_symlink(dir + "/secret.txt", game + "/link.txt");
    fs::create_directory_symlink(dir, game + "/up");
    // An earlier export's leftovers in game/ are replaced.
    fs::create_directories(out + "/game");
    WriteFile(out + "/game/stale.txt", "old");

    const auto r = Export(engine, game, out);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_EQ(ReadFile(out + "/tolvek.wasm"), "engine file tolvek.wasm");
    EXPECT_EQ(ReadFile(out + "/index.html"), "engine file index.html");
    EXPECT_EQ(ReadFile(out + "/game/maps/a \"quoted\" map.txt"), "map");
    EXPECT_FALSE(fs::exists(out + "/game/link.txt"));
    EXPECT_FALSE(fs::exists(out + "/game/up"));
    EXPECT_FALSE(fs::exists(out + "/game/stale.txt"));
    // The manifest lists paths relative to game/, with forward slashes between folders.
    const std::string manifest = ReadFile(out + "/game/manifest.json");
    EXPECT_NE(manifest.find("\"image.txt\""), std::string::npos) << manifest;
    EXPECT_NE(manifest.find("\"maps/a \\\"quoted\\\" map.txt\""), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("link.txt"), std::string::npos) << manifest;
    EXPECT_EQ(manifest.find("secret"), std::string::npos) << manifest;
}

TEST(WebExport, RefusesWhatItCannotDo) {
    const std::string dir = testsupport::FreshDir("web-export-refuses");
    const std::string engine = FakeEngine(dir), game = dir + "/game";
    fs::create_directories(game);
    // The first two cases lack the engine or the game folder; the last two put the output at or
    // below the game folder.
    const struct {
        const char* What;
        std::string Engine, Game, Out;
        int Exit;
        const char* Says;
    } cases[] = {
        {"no engine", dir + "/none", game, dir + "/out1", 1, "make web"},
        {"no game folder", engine, dir + "/missing", dir + "/out2", 1, "is not a game folder"},
        {"output inside the game", engine, game, game + "/site", 1, "inside the game folder"},
        {"output is the game", engine, game, game, 1, "inside the game folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        const auto r = Export(c.Engine, c.Game, c.Out);
        EXPECT_EQ(r.ExitCode, c.Exit) << r.Err;
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
    // A refused export into the game folder must not create that folder.
    EXPECT_FALSE(fs::exists(game + "/site"));
    // With no output folder given, the command is misused and exits 2.
    EXPECT_EQ(testsupport::Run(Quote(ToolBinary()) + " web-export " + Quote(game)).ExitCode, 2);
}

} // namespace
