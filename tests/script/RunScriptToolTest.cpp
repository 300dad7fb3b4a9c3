// tolvek-tool run-script: arguments, exit codes, and a game's script run with its data
// folder.

#include <gtest/gtest.h>

#include "engine/World.h"
#include "support/TestSupport.h"
#include "world/MapFile.h"

namespace {

using testsupport::Quote;


std::string Tool() { return testsupport::ToolBinary() + " run-script"; }

TEST(ScriptRunScriptTool, BadArgumentsAndUnreadableFiles) {
    const std::string dir = testsupport::FreshDir("run-script-args");
    for (const std::string& args : {std::string(""), Quote(dir + "/missing.txt"), Quote(dir),
                                    std::string("a b c")}) {
        SCOPED_TRACE(args);
        const auto r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " " + args);
        EXPECT_EQ(r.ExitCode, 2);
        EXPECT_EQ(r.Out, "");
        EXPECT_NE(r.Err.find("run-script"), std::string::npos);
    }
}

TEST(ScriptRunScriptTool, PrintsBoxesAndTheErrorThatEndsTheRun) {
    const std::string dir = testsupport::FreshDir("run-script-error");
    testsupport::WriteFile(dir + "/t.txt", "onEnter()\nbegin_script\ncall msgbox(\"a\\b\"\"c\", \"T\")\n"
                                           "x = spx[]\nend_script\nonExit()\nbegin_script\n"
                                           "call msgbox(\"bye\", \"T\")\nend_script\n");
    auto r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " t.txt");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "{\"box\": \"msgbox\", \"title\": \"T\", \"text\": \"a\\\\b\\\"\\\"c\"}\n"
                     "{\"box\": \"error\", \"title\": \"Tolvek\", \"text\": \"'' is not a valid integer value\"}\n");
    r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " t.txt onExit");
    EXPECT_EQ(r.Out, "{\"box\": \"msgbox\", \"title\": \"T\", \"text\": \"bye\"}\n");
    EXPECT_EQ(testsupport::ReadFile(dir + "/piece.txt"), "begin_script\ncall msgbox(\"bye\", \"T\")\nend_script\n");
}

// A script in a game's scripts folder runs with the game's data folder, so load_map
// finds the maps beside it.
TEST(ScriptRunScriptTool, AGamesScriptUsesItsDataFolder) {
    const std::string game = testsupport::FreshDir("run-script-game");
    TMapBlock block;
    block.SetText(TMapBlock::MapTitleOffset, "Town");
    testsupport::WriteFile(game + "/maps/town.map", "");
    MapFile::Write(game + "/maps/town.map", block);
    testsupport::WriteFile(game + "/Scripts/town.map", "onEnter()\nbegin_script\ncall msgbox(mapname, \"in\")\nend_script\n");
    testsupport::WriteFile(game + "/Scripts/main.txt",
                           "onEnter()\nbegin_script\ncall load_map(\"town.map\")\ncall msgbox(\"back\", \"out\")\nend_script\n");
    const auto r = testsupport::Run("cd " + Quote(game) + " && " + Tool() + " Scripts/main.txt");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "{\"box\": \"msgbox\", \"title\": \"in\", \"text\": \"Town\"}\n"
                     "{\"box\": \"msgbox\", \"title\": \"out\", \"text\": \"back\"}\n");
}

} // namespace
