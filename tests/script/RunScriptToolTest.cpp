// tolvek-tool run-script: arguments, exit codes, and a game's script run with its data
// folder.

#include <gtest/gtest.h>

#include "engine/World.h"
#include "support/TestSupport.h"
#include "world/MapFile.h"

namespace {

using testsupport::Quote;

// The command prefix: the built tool binary with its run-script subcommand. Each test appends
// options and runs it through a shell after a cd into its own fresh folder, so relative script
// paths and piece.txt resolve there.
std::string Tool() { return testsupport::ToolBinary() + " run-script"; }

// Four bad invocations are tried: no argument, a missing file, a folder and three bare words. Each
// exits with 2, prints nothing on standard output and names run-script on standard error.
TEST(ScriptRunScriptTool, BadArgumentsAndUnreadableFiles) {
    const std::string dir = testsupport::FreshDir("run-script-args");
    for (const std::string& args : {std::string(""), Quote(dir + "/missing.txt"), Quote(dir), std::string("a b c")}) {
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
    // A script error exits with 1. The error appears as an "error" box after the boxes shown
    // before it, and no box is echoed on standard error.
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Err.find("box:"), std::string::npos); // each box once, on standard output
    EXPECT_EQ(r.Out, "{\"box\": \"msgbox\", \"title\": \"T\", \"text\": \"a\\\\b\\\"\\\"c\"}\n"
                     "{\"box\": \"error\", \"title\": \"Tolvek\", \"text\": \"'' is not a valid integer value\"}\n");
    // A piece named after the file runs instead of onEnter, which runs when no piece is named.
    // piece.txt in the current folder then holds the lines of the piece that ran.
    r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " t.txt onExit");
    EXPECT_EQ(r.Out, "{\"box\": \"msgbox\", \"title\": \"T\", \"text\": \"bye\"}\n");
    EXPECT_EQ(testsupport::ReadFile(dir + "/piece.txt"), "begin_script\ncall msgbox(\"bye\", \"T\")\nend_script\n");
}

// The error that ends the run is named on standard error with its place, once; standard
// output holds the same lines as without it. A game's script is named as the game names it.
TEST(ScriptRunScriptTool, NamesThePlaceOfTheError) {
    const std::string dir = testsupport::FreshDir("run-script-error-place");
    const std::string script = "onEnter()\nbegin_script\nfor (i, 1, 2, 1)\n  call debugmsg(i)\n"
                               "  if (i == 2)\n    x = spx[]\n  endif\nnext\nend_script\n";
    testsupport::WriteFile(dir + "/t.txt", script);
    testsupport::WriteFile(dir + "/game/Scripts/main.txt", "\n" + script);
    auto r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " t.txt");
    EXPECT_EQ(r.ExitCode, 1);
    EXPECT_EQ(r.Out, "{\"event\": \"debugmsg\", \"text\": \"1\"}\n{\"event\": \"debugmsg\", \"text\": \"2\"}\n"
                     "{\"box\": \"error\", \"title\": \"Tolvek\", \"text\": \"'' is not a valid integer value\"}\n");
    // The message trims the indentation of the failing line and appears once, while standard
    // output keeps the debugmsg events and the error box.
    EXPECT_EQ(r.Err, "tolvek: script error in t.txt, piece onEnter, line 6: x = spx[]\n");
    // Even with --quiet, the error line is printed. A script in a game's scripts folder is named
    // from the game's data folder as scripts/main.txt, whatever the letter case of the folder on
    // disk.
    r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " --quiet game/Scripts/main.txt");
    EXPECT_EQ(r.Err, "tolvek: script error in scripts/main.txt, piece onEnter, line 7: x = spx[]\n");
}

// A script in a game's scripts folder runs with the game's data folder, so load_map
// finds the maps beside it.
TEST(ScriptRunScriptTool, AGamesScriptUsesItsDataFolder) {
    const std::string game = testsupport::FreshDir("run-script-game");
    TMapBlock block;
    block.SetText(TMapBlock::MapTitleOffset, "Town");
    testsupport::WriteFile(game + "/maps/town.map", "");
    MapFile::Write(game + "/maps/town.map", block);
    // The map's script sits in Scripts under the map's own file name, so load_map("town.map") runs
    // its onEnter inside the outer piece.
    testsupport::WriteFile(game + "/Scripts/town.map",
                           "onEnter()\nbegin_script\ncall msgbox(mapname, \"in\")\nend_script\n");
    testsupport::WriteFile(
        game + "/Scripts/main.txt",
        "onEnter()\nbegin_script\ncall load_map(\"town.map\")\ncall msgbox(\"back\", \"out\")\nend_script\n");
    const auto r = testsupport::Run("cd " + Quote(game) + " && " + Tool() + " Scripts/main.txt");
    EXPECT_EQ(r.ExitCode, 0);
    // The load_map event comes first, then the inner piece's box with the map's title, then the
    // outer piece goes on with its own box.
    EXPECT_EQ(r.Out, "{\"event\": \"load_map\", \"map\": \"town.map\"}\n"
                     "{\"box\": \"msgbox\", \"title\": \"in\", \"text\": \"Town\"}\n"
                     "{\"box\": \"msgbox\", \"title\": \"out\", \"text\": \"back\"}\n");
}

// What run-script prints and how it exits, for each kind of run.
TEST(ScriptRunScriptTool, OutputAndExitCodes) {
    const std::string dir = testsupport::FreshDir("run-script-table");
    // Each piece of all.txt covers one kind of run. onEnter emits each event kind, and onExit
    // divides by zero and then shows a random draw and the date. onLoop fails at its index. In
    // onDie, end_script is followed by a comment, so the block is not seen as finished.
    testsupport::WriteFile(dir + "/all.txt",
                           "onEnter()\nbegin_script\ncall showmsg(\"Hi \" & 2, 50)\ncall debugmsg(\"d\")\n"
                           "call create_new_sprite(2, \"Bob\", 32, 48, 1, 10, 5, 0, \"bob.txt\")\n"
                           "spx[2] = 64\ncall talk(2, \"Yo\")\ncall open_media(\"song.mp3\")\ncall play_media()\n"
                           "call stop_media()\ncall msgbox(\"m\", \"T\")\nend_script\n"
                           "onExit()\nbegin_script\nx = 1 / 0\ncall msgbox(Random(1000) & \" \" & Year() & \"-\" & "
                           "Month() & \"-\" & Day(), \"r\")\nend_script\n"
                           "onLoop()\nbegin_script\nx = spx[]\nend_script\n"
                           "onDie()\nbegin_script\nend_script # done\n");
    const std::string box = "{\"box\": \"msgbox\", \"title\": \"T\", \"text\": \"m\"}\n";
    struct Case {
        std::string Args;
        int Exit;
        std::string Out; // the whole of standard output
        std::string Err; // a part of standard error ("" : none at all)
    };
    const Case cases[] = {
        {"all.txt", 0,
         "{\"event\": \"showmsg\", \"text\": \"Hi 2\", \"frames\": 50}\n"
         "{\"event\": \"debugmsg\", \"text\": \"d\"}\n"
         "{\"event\": \"create_new_sprite\", \"sprite\": 2, \"name\": \"Bob\", \"x\": 32, \"y\": 48, "
         "\"picture\": 1, \"hp\": 10, \"sp\": 5, \"extra\": 0, \"script\": \"bob.txt\"}\n"
         "{\"event\": \"sprite\", \"sprite\": 2, \"property\": \"spx\", \"value\": 64}\n"
         "{\"event\": \"talk\", \"sprite\": 2, \"text\": \"Yo\"}\n"
         "{\"event\": \"open_media\", \"file\": \"song.mp3\"}\n"
         "{\"box\": \"audio\", \"title\": \"Error\", \"text\": \"Can't create stream\\r\\n(Error code: 2)\"}\n"
         "{\"event\": \"play_media\"}\n"
         "{\"box\": \"audio\", \"title\": \"Error\", \"text\": \"Can't play stream\\r\\n(Error code: 5)\"}\n"
         "{\"event\": \"stop_media\"}\n" +
             box,
         "music/song.mp3 (no such file)"}, // the log names the missing music file
        {"--quiet all.txt onEnter", 0,
         "{\"box\": \"audio\", \"title\": \"Error\", \"text\": \"Can't create stream\\r\\n(Error code: 2)\"}\n"
         "{\"box\": \"audio\", \"title\": \"Error\", \"text\": \"Can't play stream\\r\\n(Error code: 5)\"}\n" +
             box,
         "music/song.mp3 (no such file)"},
        // The generator and the date follow --seed and --date; the same seed repeats.
        {"--seed 7 --date 2024-02-29 all.txt onExit", 0, "", ""},
        {"all.txt onLoop", 1,
         "{\"box\": \"error\", \"title\": \"Tolvek\", \"text\": \"'' is not a valid integer value\"}\n",
         "tolvek: script error in all.txt, piece onLoop, line 20: x = spx[]\n"}, // the error's place
        {"all.txt onDie", 1, "", "does not run to its end_script"},
        {"all.txt onTalk", 2, "", "its pieces: onEnter, onExit, onLoop, onDie"},
        {"--date 2023-02-29 all.txt", 2, "", "--date"},
        {"--seed x all.txt", 2, "", "--seed"},
        {"--map town.map all.txt", 2, "", "--map needs a script in a game's scripts folder"},
        {"--frobnicate all.txt", 2, "", "unknown option"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Args);
        const auto r = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " " + c.Args);
        EXPECT_EQ(r.ExitCode, c.Exit);
        // Standard output of an onExit run holds a random draw and a date, so it is checked below
        // and not against the row.
        if (c.Args.find("onExit") == std::string::npos) {
            EXPECT_EQ(r.Out, c.Out);
        }
        if (c.Err.empty()) {
            EXPECT_EQ(r.Err, "");
        } else {
            EXPECT_NE(r.Err.find(c.Err), std::string::npos) << r.Err;
        }
    }
    // Seeds and dates: the same arguments repeat, another seed draws otherwise.
    auto draw = [&](const std::string& args) {
        // --quiet leaves only onExit's box, whose text is the draw followed by the year, month and
        // day.
        return testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " --quiet " + args + " all.txt onExit").Out;
    };
    const std::string a = draw("--seed 7 --date 2024-02-29");
    // Month and day print without leading zeros, so 2024-02-29 shows as 2024-2-29. Giving the
    // options in another order yields the same line.
    EXPECT_NE(a.find(" 2024-2-29\""), std::string::npos) << a;
    EXPECT_EQ(a, draw("--date 2024-02-29 --seed 7"));
    EXPECT_NE(draw("--seed 8"), draw("--seed 9"));
    // Without --date the date is the first of January 2000.
    EXPECT_NE(draw("").find(" 2000-1-1\""), std::string::npos);
}

// A block runs from its first line that is begin_script in any case, which need not be
// the line the search found; run-script says a block does not finish by the same rule.
TEST(ScriptRunScriptTool, ABlockStartsWhereTheInterpreterStartsIt) {
    const std::string dir = testsupport::FreshDir("run-script-start");
    // onEnter's first block line is indented. The block starts at BEGIN_SCRIPT instead, so "early"
    // never shows. onExit has only an indented begin_script, so nothing starts.
    testsupport::WriteFile(dir + "/late.txt", "onEnter()\n  begin_script\ncall msgbox(\"early\", \"T\")\n"
                                              "BEGIN_SCRIPT\ncall msgbox(\"late\", \"T\")\nend_script\n"
                                              "onExit()\n  begin_script\ncall msgbox(\"never\", \"T\")\nend_script\n");
    const auto late = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " late.txt onEnter");
    EXPECT_EQ(late.ExitCode, 0) << late.Err;
    EXPECT_EQ(late.Out, "{\"box\": \"msgbox\", \"title\": \"T\", \"text\": \"late\"}\n");
    const auto never = testsupport::Run("cd " + Quote(dir) + " && " + Tool() + " late.txt onExit");
    // The same rule makes run-script report that onExit does not run to its end_script, with exit
    // code 1 and no output.
    EXPECT_EQ(never.ExitCode, 1);
    EXPECT_EQ(never.Out, "");
    EXPECT_NE(never.Err.find("does not run to its end_script"), std::string::npos) << never.Err;
}

// --map loads a map of the game first, quietly: the piece reads its title and grids,
// and sprites its onEnter created.
TEST(ScriptRunScriptTool, RunsAgainstAGamesMap) {
    const std::string game = testsupport::FreshDir("run-script-map");
    TMapBlock block;
    block.SetText(TMapBlock::MapTitleOffset, "Town");
    testsupport::WriteFile(game + "/maps/town.map", "");
    MapFile::Write(game + "/maps/town.map", block);
    // The map's onEnter runs during --map, but its "hidden" box is not printed. Its
    // create_new_sprite gives sprite 3 an x of 80 and hp 7, so onLoop shows "Town 80 7".
    testsupport::WriteFile(game + "/scripts/town.map",
                           "onEnter()\nbegin_script\ncall msgbox(\"hidden\", \"x\")\n"
                           "call create_new_sprite(3, \"Cat\", 80, 96, 1, 7, 0, 0, \"\")\nend_script\n"
                           "onLoop()\nbegin_script\ncall msgbox(mapname & \" \" & spx[3] & \" \" & sp_hp[3], \"in\")\n"
                           "end_script\n");
    auto r = testsupport::Run("cd " + Quote(game) + " && " + Tool() + " --map town.map scripts/town.map onLoop");
    EXPECT_EQ(r.ExitCode, 0);
    EXPECT_EQ(r.Out, "{\"box\": \"msgbox\", \"title\": \"in\", \"text\": \"Town 80 7\"}\n");
    // A map missing from the game exits with 2 and names the map on standard error.
    r = testsupport::Run("cd " + Quote(game) + " && " + Tool() + " --map nowhere.map scripts/town.map onLoop");
    EXPECT_EQ(r.ExitCode, 2);
    EXPECT_NE(r.Err.find("nowhere.map"), std::string::npos);
}

} // namespace
