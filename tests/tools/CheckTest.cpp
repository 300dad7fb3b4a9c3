// tolvek-tool check: clean on the bundled game and on a fresh new-game folder; on a
// game broken in one place it reports that one mistake at the right file and line.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/World.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::Run;
using testsupport::ToolBinary;
using testsupport::WriteFile;

namespace {

// Lines drops blank lines, so a clean check has Lines empty; All keeps the raw standard output for
// failure messages. Standard error is not kept here.
struct CheckOutput {
    int ExitCode = -1;
    std::vector<std::string> Lines; // the findings, one per line
    std::string All;
};

// Runs "tolvek-tool check <dir>" and splits its standard output into nonblank lines. A finding is
// expected to start with its file, line and severity.
CheckOutput Check(const std::string& dir) {
    const auto r = Run(Quote(ToolBinary()) + " check " + Quote(dir));
    CheckOutput out;
    out.ExitCode = r.ExitCode;
    out.All = r.Out;
    std::istringstream in(r.Out);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) out.Lines.push_back(line);
    return out;
}

// A starter game written once; every case breaks its own copy.
const std::string& Starter() {
    // A static local is set up once, on the first call, so new-game runs only once per test
    // binary. If it fails, the failure is recorded in whichever test called first, and the path is
    // still returned.
    static const std::string dir = [] {
        const std::string d = testsupport::FreshDir("check-starter") + "/game";
        const auto r = Run(Quote(ToolBinary()) + " new-game " + Quote(d));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        return d;
    }();
    return dir;
}

// Each case copies the starter into its own fresh folder named after the case. Breaking that copy
// therefore never touches the starter or another case.
std::string CopyOfStarter(const std::string& name) {
    const std::string dir = testsupport::FreshDir("check-" + name) + "/game";
    fs::copy(Starter(), dir, fs::copy_options::recursive);
    return dir;
}

// The 1-based number of the first line of a file holding `text`.
int LineOf(const std::string& path, const std::string& text) {
    // Matches by substring and returns the first line that holds the text, or 0 when none does. A
    // 0 yields an expected location like "image.txt:0:" that no finding can match.
    std::istringstream in(ReadFile(path));
    int n = 0;
    for (std::string line; std::getline(in, line);) {
        ++n;
        if (line.find(text) != std::string::npos) return n;
    }
    return 0;
}

// Only the first occurrence is replaced. A failed ASSERT here returns from this helper only, not
// from the calling test.
void ReplaceInFile(const std::string& path, const std::string& from, const std::string& to) {
    std::string s = ReadFile(path);
    const size_t p = s.find(from);
    ASSERT_NE(p, std::string::npos) << from << " in " << path;
    s.replace(p, from.size(), to);
    WriteFile(path, s);
}

// Gives a picture the wrong size while keeping it a readable BMP of one solid colour.
void WritePicture(const std::string& path, int w, int h) {
    platform::Surface s;
    s.SetSize(w, h);
    s.Fill(0x336699);
    s.SaveToBmp(path);
}

// At most the block's size is copied: a longer file is cut, and a shorter one leaves the rest of
// Bytes as construction left them.
TMapBlock ReadMap(const std::string& path) {
    TMapBlock b;
    const std::string bytes = ReadFile(path);
    std::memcpy(b.Bytes.data(), bytes.data(), std::min(bytes.size(), b.Bytes.size()));
    return b;
}
void WriteMap(const std::string& path, const TMapBlock& b) {
    WriteFile(path, std::string(reinterpret_cast<const char*>(b.Bytes.data()), b.Bytes.size()));
}
// The whole block is written back, so after an edit the file is exactly Bytes.size() long.
template <class F> void EditMap(const std::string& path, F edit) {
    TMapBlock b = ReadMap(path);
    edit(b);
    WriteMap(path, b);
}

} // namespace

// The bundled game's music is rendered by the build (cmake/BundledMusic.cmake) into the
// installed copy; the check looks at the sources with those tunes in place.
std::string BundledGameWithMusic() {
    // Copies games/main from the sources, then writes a placeholder .mp3 for each tune named in
    // BUNDLED_TUNES, so the check finds those music files present. If the cmake file holds no such
    // set(...), no music folder is made.
    const std::string dir = testsupport::FreshDir("check-bundled") + "/game";
    fs::copy(testsupport::TestsDir() + "/../games/main", dir, fs::copy_options::recursive);
    const std::string rules = ReadFile(testsupport::TestsDir() + "/../cmake/BundledMusic.cmake");
    // The capture runs from after "set(BUNDLED_TUNES" to the first ')'. Its words are split on
    // whitespace, so "set(BUNDLED_TUNES town cave)" gives town.mp3 and cave.mp3.
    const std::regex tunes(R"(set\(BUNDLED_TUNES([^)]*)\))");
    std::smatch m;
    if (std::regex_search(rules, m, tunes)) {
        std::istringstream names(m[1].str());
        fs::create_directories(dir + "/music");
        for (std::string tune; names >> tune;) WriteFile(dir + "/music/" + tune + ".mp3", "rendered by the build");
    }
    return dir;
}

// Warnings count too: the bundled game must produce no output line at all.
TEST(Check, BundledGameHasNoErrors) {
    const CheckOutput out = Check(BundledGameWithMusic());
    EXPECT_EQ(out.ExitCode, 0) << out.All;
    EXPECT_EQ(out.All.find(": error: "), std::string::npos) << out.All;
    EXPECT_TRUE(out.Lines.empty()) << out.All; // not even a warning
}

TEST(Check, NewGamePassesClean) {
    const CheckOutput out = Check(Starter());
    EXPECT_EQ(out.ExitCode, 0) << out.All;
    EXPECT_TRUE(out.Lines.empty()) << out.All;
}

// Exit code 2 is for bad use (no folder, two folders, an absent folder), distinct from the 1 that
// found errors give.
TEST(Check, BadArgumentsExitWithTwo) {
    EXPECT_EQ(testsupport::Run(Quote(ToolBinary()) + " check").ExitCode, 2);
    EXPECT_EQ(testsupport::Run(Quote(ToolBinary()) + " check a b").ExitCode, 2);
    EXPECT_EQ(testsupport::Run(Quote(ToolBinary()) + " check " + Quote(testsupport::FreshDir("check-none") + "/absent"))
                  .ExitCode,
              2);
}

// Break the game folder in one place: exactly one finding, where the mistake is.
TEST(Check, EachFolderMistakeIsReportedOnce) {
    // Break changes one copy. Location builds the expected prefix from the broken folder, because
    // some line numbers depend on the file's contents. Says is a substring the single finding must
    // hold.
    struct Case {
        const char* Name;
        std::function<void(const std::string&)> Break;
        std::function<std::string(const std::string&)> Location; // "file:line: severity:" expected at the start
        const char* Says;
    };
    // at ignores the folder and returns a fixed prefix. iniLine finds the image.txt line holding
    // key and builds "image.txt:N: severity:" from it.
    auto at = [](std::string s) { return [s](const std::string&) { return s; }; };
    auto iniLine = [](std::string key, std::string severity) {
        return [key, severity](const std::string& dir) {
            return "image.txt:" + std::to_string(LineOf(dir + "/image.txt", key)) + ": " + severity + ":";
        };
    };
    const std::vector<Case> cases = {
        {"sheet-missing", [](const std::string& d) { fs::remove(d + "/sprite/villager.bmp"); },
         iniLine("Name2=villager.bmp", "error"), "sprite/villager.bmp is missing"},
        {"sheet-case", [](const std::string& d) { fs::rename(d + "/sprite/player.bmp", d + "/sprite/Player.bmp"); },
         iniLine("Name1=player.bmp", "warning"), "found only as sprite/Player.bmp"},
        {"sheet-no-name", [](const std::string& d) { ReplaceInFile(d + "/image.txt", "Name2=villager.bmp", ""); },
         iniLine("[Sprites]", "error"), "Name2 names no picture"},
        {"sheet-no-hurt-frames", [](const std::string& d) { WritePicture(d + "/sprite/player.bmp", 128, 16); },
         at("sprite/player.bmp: error:"), "hurt frames"},
        {"sheet-short", [](const std::string& d) { WritePicture(d + "/sprite/player.bmp", 256, 8); },
         at("sprite/player.bmp: error:"), "256x8 is too small"},
        {"gauge-small", [](const std::string& d) { WritePicture(d + "/tiles/gauge2.bmp", 90, 13); },
         at("tiles/gauge2.bmp: error:"), "HP bar needs at least 96x13"},
        {"spell-small", [](const std::string& d) { WritePicture(d + "/tiles/spell.bmp", 96, 96); },
         at("tiles/spell.bmp: error:"), "192x96"},
        {"anim-short", [](const std::string& d) { WritePicture(d + "/anim/torch.bmp", 48, 16); },
         at("anim/torch.bmp: error:"), "4 frames (Anim)"},
        {"balloon-missing", [](const std::string& d) { fs::remove(d + "/sprite/baloon.bmp"); },
         at("sprite/baloon.bmp: error:"), "is missing"},
        {"tileset-broken", [](const std::string& d) { WriteFile(d + "/graf.dxg", "not a tile set"); },
         at("graf.dxg: error:"), "cannot be read"},
        {"soundset-missing", [](const std::string& d) { fs::remove(d + "/snd.dxw"); }, at("snd.dxw: error:"),
         "is missing"},
        {"tile-size-zero", [](const std::string& d) { ReplaceInFile(d + "/image.txt", "TileSize=16", "TileSize=0"); },
         iniLine("TileSize=0", "error"), "TileSize is missing or 0"},
        {"main-script-missing", [](const std::string& d) { fs::remove(d + "/scripts/main.txt"); },
         at("scripts/main.txt: warning:"), "nothing runs at start-up"},
        {"map-short",
         [](const std::string& d) { WriteFile(d + "/maps/map.txt", ReadFile(d + "/maps/map.txt").substr(0, 6000)); },
         at("maps/map.txt: error:"), "6000 bytes"},
        // Past the script cap a map is still read as the engine reads it, its first 6080
        // bytes; a script that large is refused, and said so.
        {"map-long",
         [](const std::string& d) {
             // Appends 5 << 20 = 5242880 bytes. The expected 5248960 in the message then implies
             // that east.txt held 6080 bytes before.
             WriteFile(d + "/maps/east.txt", ReadFile(d + "/maps/east.txt") + std::string(5 << 20, 'x'));
         },
         at("maps/east.txt: warning:"), "5248960 bytes; only the first 6080 are read"},
        {"script-huge", [](const std::string& d) { WriteFile(d + "/scripts/main.txt", std::string(5 << 20, '#')); },
         at("scripts/main.txt: error:"), "it is larger than"},
        {"map-tile-code",
         [](const std::string& d) { EditMap(d + "/maps/map.txt", [](TMapBlock& b) { b.SetLayer(2, 3, 4, 998); }); },
         at("maps/map.txt: error:"), "layer 2: tile code 998 (column 3, row 4) names no picture"},
        {"map-anim-code",
         [](const std::string& d) { EditMap(d + "/maps/east.txt", [](TMapBlock& b) { b.SetLayer(1, 0, 0, 1020); }); },
         at("maps/east.txt: error:"), "animated tile 21"},
        {"map-invalid-code",
         [](const std::string& d) { EditMap(d + "/maps/map.txt", [](TMapBlock& b) { b.SetLayer(3, 5, 5, -3); }); },
         at("maps/map.txt: error:"), "is no tile code"},
        {"spell-grid-without-tile6",
         [](const std::string& d) {
             // The break has two sides. CATile moves off 6, and map.txt's 400-byte spell grid is
             // cleared except for one nonzero byte. east.txt's grid is cleared entirely so it adds
             // no finding of its own, leaving exactly one.
             ReplaceInFile(d + "/image.txt", "CATile=6", "CATile=5");
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) {
                 for (int i = 0; i < 400; ++i) b.Bytes[TMapBlock::SpellGridOffset + i] = 0;
                 b.Bytes[TMapBlock::SpellGridOffset + 7] = 1;
             });
             EditMap(d + "/maps/east.txt", [](TMapBlock& b) {
                 for (int i = 0; i < 400; ++i) b.Bytes[TMapBlock::SpellGridOffset + i] = 0;
             });
         },
         at("maps/map.txt: error:"), "spell tile is animated tile 6"},
        {"link-missing",
         [](const std::string& d) {
             // The east link now names a map file that does not exist.
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) { b.SetText(TMapBlock::EastMapOffset, "nowhere.txt"); });
         },
         at("maps/map.txt: error:"), "maps/nowhere.txt is missing"},
        {"link-case", [](const std::string& d) { fs::rename(d + "/maps/east.txt", d + "/maps/East.txt"); },
         at("maps/map.txt: warning:"), "found only as maps/East.txt"},
        // Edge links: the exact bytes the engine tests on the way out. Right of column 19
        // the walk test reads the vertical grid's first column.
        {"link-east-never-used",
         [](const std::string& d) {
             // Byte VerticalGridOffset + r is column 0, row r of a column-major 20-row grid.
             // Clearing bytes 0 to 19 empties column 0, the column the expected message says the
             // east walk test reads.
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) {
                 for (int r = 0; r < 20; ++r) b.Bytes[TMapBlock::VerticalGridOffset + r] = 0;
             });
         },
         at("maps/map.txt: warning:"),
         "the east link 'east.txt' is never used: from column 19, row 9 the engine tests, in order: the walk test "
         "at column 20, row 9 (outside the field), which reads vertical grid column 0, row 9"},
        // Above row 0 the tests read row 19 of the column to the left.
        {"link-north-never-used",
         [](const std::string& d) {
             // Offset 100 = 5 × 20 is column 5, row 0, so rows 0 and 1 of column 5 are set in both
             // grids. Leaving north from row 0 reads index 5 × 20 − 1 = 99, which is column 4, row
             // 19. That is why the link counts as never used.
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) {
                 b.SetText(TMapBlock::NorthMapOffset, "east.txt");
                 for (int r = 0; r < 2; ++r) {
                     b.Bytes[TMapBlock::WalkGridOffset + 100 + r] = 1;
                     b.Bytes[TMapBlock::VerticalGridOffset + 100 + r] = 1;
                 }
             });
         },
         at("maps/map.txt: warning:"),
         "the north link 'east.txt' is never used: from column 5, row 0 the engine tests, in order: the vertical "
         "test at column 5, row -1 (outside the field), which reads vertical grid column 4, row 19; the walk test "
         "at column 5, row -1 (outside the field), which reads walk grid column 4, row 19"},
        {"link-absent-but-crossable",
         [](const std::string& d) {
             // Clearing the east link text leaves the edge crossable with nowhere to go.
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) { b.SetText(TMapBlock::EastMapOffset, ""); });
         },
         at("maps/map.txt: warning:"), "walk off the east edge from column 19, row 9, but the map has no east link"},
        {"cell-unreachable",
         [](const std::string& d) {
             // Byte 200 = 10 × 20 + 0 is column 10, row 0, matching the message. Setting it makes
             // one walkable cell that no entry reaches.
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) { b.Bytes[TMapBlock::WalkGridOffset + 200] = 1; });
         },
         at("maps/map.txt: warning:"),
         "1 walkable cell cannot be reached from any entry of the map (column 10, row 0)"},
        // Texts too wide for where they show, at the game's tile size.
        {"stats-line-wide",
         [](const std::string& d) {
             // Only the spell's name grows; the expected stats line shows how check composes it.
             ReplaceInFile(d + "/magic.txt", "Name1=Fire Bolt",
                           "Name1=Fire Bolt of the Ancient Burning Mountain Kings");
         },
         [](const std::string& d) {
             // Looked up after the break, from the line holding "Name1=".
             return "magic.txt:" + std::to_string(LineOf(d + "/magic.txt", "Name1=")) + ": warning:";
         },
         "the stats line 'Current Spell: Fire Bolt of the Ancient Burning Mountain Kings - 16' is"},
        {"map-title-wide",
         [](const std::string& d) {
             // A title long enough to overflow its place at the starter's tile size.
             EditMap(d + "/maps/map.txt", [](TMapBlock& b) {
                 b.SetText(TMapBlock::MapTitleOffset,
                           "The Green Meadow by the Old River, Home of the Brave and the Bold, Long Ago");
             });
         },
         at("maps/map.txt: warning:"), "the map title is"},
    };
    // Location is computed after Break, so iniLine sees the changed file; tile-size-zero looks for
    // "TileSize=0", which exists only after the break.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string dir = CopyOfStarter(c.Name);
        c.Break(dir);
        const std::string where = c.Location(dir);
        const CheckOutput out = Check(dir);
        // ASSERT returns from the whole test, so a wrong count stops the remaining cases as well.
        ASSERT_EQ(out.Lines.size(), 1u) << out.All;
        // rfind(where, 0) == 0 is a starts-with test.
        EXPECT_EQ(out.Lines[0].rfind(where, 0), 0u) << "expected " << where << "\n" << out.All;
        EXPECT_NE(out.Lines[0].find(c.Says), std::string::npos) << out.All;
        // A lone warning still exits with 0; only an error finding gives 1.
        EXPECT_EQ(out.ExitCode, where.find("error") != std::string::npos ? 1 : 0);
    }
}

// One script file per mistake, all in one game checked once.
TEST(Check, EachScriptMistakeIsReportedAtItsLine) {
    struct Case {
        const char* Text; // the whole file
        int Line;
        const char* Severity;
        const char* Says;
        size_t Findings = 1;
    };
    auto piece = [](const std::string& body) { return "onEnter()\nbegin_script\n" + body + "\nend_script\n"; };
    const std::vector<std::pair<std::string, Case>> cases = {
        // Pieces that cannot start or end.
        {"onEnter()\n  begin_script\nx = 1\nend_script\n", {nullptr, 2, "error", "indented"}},
        {"onEnter()\nbegin_script # go\nx = 1\nend_script\n", {nullptr, 2, "error", "text beside begin_script"}},
        {"onEnter()\nbegin_script\nx = 1\n", {nullptr, 2, "error", "no end_script"}},
        {"onEnter()\nbegin_script\nx = 1\nend_script # done\n", {nullptr, 4, "warning", "text beside end_script"}},
        {"onEnter()\nbegin_script\nx = 1\nEND_SCRIPT\n", {nullptr, 2, "error", "no end_script", 2}},
        // The run starts at the block's first line that is begin_script in any case.
        {"onEnter()\n  begin_script\nx = 1\nBegin_Script\ny = 2\nend_script\n",
         {nullptr, 2, "error", "the piece starts only at line 4 ('Begin_Script'); the lines before it never run"}},
        {"OnEnter()\nbegin_script\nx = 1\nend_script\n", {nullptr, 1, "error", "write onEnter()", 2}},
        {piece("x = 1") + piece("y = 2"), {nullptr, 5, "warning", "second onEnter() header"}},
        // Blocks.
        {piece("for (i,1,3,1)\nx = i"), {nullptr, 3, "error", "no next for this for"}},
        {piece("if (x==1)\nx = 2"), {nullptr, 3, "error", "no endif for this if"}},
        {piece("while (x==1)\nx = 2\nnext"), {nullptr, 5, "error", "'next' closes no for", 2}},
        {piece("endif"), {nullptr, 3, "error", "closes no if"}},
        {piece("else"), {nullptr, 3, "error", "outside an if"}},
        {piece("if (x==1)\nelse\nelse\nendif"), {nullptr, 5, "warning", "after the else"}},
        {piece("for (i,1,3,1)\nnext i"), {nullptr, 4, "error", "not even the loop variable"}},
        {piece("repeat\nx = 1\nuntil(x==1)"), {nullptr, 5, "error", "'until(' is no until line"}},
        {piece("for (i,3,1,1)\nnext"), {nullptr, 3, "error", "counts the wrong way"}},
        {piece("for (i,1,3,0)\nnext"), {nullptr, 3, "error", "step of 0"}},
        // Keywords that silently become assignments.
        {piece("If (x==1)\nendif"), {nullptr, 3, "error", "'If (' is no if line"}},
        {piece("if(x==1)\nendif"), {nullptr, 3, "error", "'if(' is no if line"}},
        {piece("For (i,1,3,1)\nnext"), {nullptr, 3, "error", "'For (' is no for line"}},
        {piece("x = 1\nCall msgbox(\"a\",\"b\")"), {nullptr, 4, "error", "'Call' is no command line"}},
        {piece("if (x==1)\nEndif"), {nullptr, 4, "error", "block words are lower case"}},
        // Commands and functions.
        {piece("call msgbox(\"a\")"), {nullptr, 3, "error", "takes 2 arguments, not 1"}},
        {piece("call randomize"), {nullptr, 3, "error", "has no parentheses"}},
        {piece("call fly(1)"), {nullptr, 3, "error", "unknown command 'fly'"}},
        {piece("msgbox(\"a\",\"b\")"), {nullptr, 3, "error", "write 'call msgbox"}},
        {piece("call talk(\"two\",\"hi\")"), {nullptr, 3, "error", "must be an integer"}},
        {piece("x = Foo(1)"), {nullptr, 3, "error", "unknown function 'Foo'"}},
        {piece("x = Mid(\"abc\",1)"), {nullptr, 3, "error", "'Mid' takes 3 arguments, not 2"}},
        {piece("x = strlen(\"abc\")"), {nullptr, 3, "error", "write StrLen"}},
        {piece("x = Mid(\"abc\",(1+1),1)"), {nullptr, 3, "error", "right after ','"}},
        // Expressions.
        {piece("x = -5"), {nullptr, 3, "error", "cannot begin with '-'"}},
        {piece("x = \"a(b)\""), {nullptr, 3, "error", "parenthesis inside a quoted text"}},
        {piece("x = \"a\"+1"), {nullptr, 3, "error", "in arithmetic"}},
        {piece("y = x1+1"), {nullptr, 3, "warning", "hexadecimal number 1"}},
        {piece("spx[i] = 3"), {nullptr, 3, "error", "only a number written in digits"}},
        {piece("sp_piccode[1] = 2"), {nullptr, 3, "error", "written under sp_picname"}},
        // The index is read before the word is looked at.
        {piece("foo[i] = 2"), {nullptr, 3, "error", "only a number written in digits"}},
        // Conditions.
        {piece("if (StrLen(n)==3)\nendif"), {nullptr, 3, "error", "function call inside a condition"}},
        {piece("if (x>>3)\nendif"), {nullptr, 3, "error", "'>>' shows the player a box"}},
        {piece("while (x<<3)\nwend"), {nullptr, 3, "error", "'<<' shows the player a box"}},
        {piece("if (x>=3)\nendif"), {nullptr, 3, "warning", "whenever they differ"}},
        {piece("if (x=1)\nendif"), {nullptr, 3, "error", "compares nothing"}},
        {piece("if (x==1) then\nendif"), {nullptr, 3, "warning", "'then' after the condition"}},
        {piece("if (x==1))\nendif"), {nullptr, 3, "error", "')' without '('"}},
        {piece("if (x==1)&(y==2)\nendif"), {nullptr, 3, "error", "single '&'"}},
        {piece("if ((x==1)|(y==2))\nendif"), {nullptr, 3, "error", "single '|'"}},
        // Files the script names.
        {piece("call load_map(\"nowhere.txt\")"), {nullptr, 3, "error", "maps/nowhere.txt is missing"}},
        {piece("call open_media(\"none.mp3\")"), {nullptr, 3, "error", "music/none.mp3 is missing"}},
        {piece("call create_new_sprite(2,\"A\",16,16,1,5,0,0,\"ghost.txt\")"),
         {nullptr, 3, "warning", "scripts/ghost.txt is missing"}},
        // Traps designers fell into.
        {piece("x = 5 # five"), {nullptr, 3, "error", "'# five' is part of the statement"}},
        {piece("x = 1\nif (x==1)\nx = 2\nelse # other\nendif"),
         {nullptr, 6, "error", "'else' is no longer a block line"}},
        {piece("call showmsg(\"hi\", 50) # greet"), {nullptr, 3, "warning", "keep comments on lines of their own"}},
        {piece("total = 1\ny = totl + 1"),
         {nullptr, 4, "warning", "'totl' is read, but no line of this piece assigns it"}},
        {piece("xff = 2"), {nullptr, 3, "warning", "'xff' reads as the number 255"}},
        {piece("a = 1\nb = 2\nt = \"Sum: \" & a + b"), {nullptr, 5, "error", "'+' after a '&'"}},
        {piece("x = 1\nwhile (x==1)\ny = 2\nwend"), {nullptr, 4, "warning", "no line in this loop's body changes"}},
        {piece("x = 1\nrepeat\ny = 2\nuntil (x==2)"), {nullptr, 6, "warning", "no line in this loop's body changes"}},
        {piece("x = 1\nif (x==1)\ny = 1\nelse x\nendif"),
         {nullptr, 6, "error", "'else x' is not an else line: 'else' must stand alone"}},
        {piece("x = 1\nif x == 1"),
         {nullptr, 4, "error", "this is no if line, because the condition needs parentheses"}},
        {piece("call talk(9, \"hi\")"), {nullptr, 3, "warning", "portrait comes from sprite sheet 9"}},
        {piece("call showmsg(\"This message is far too long to fit on the message line of a small field\", 50)"),
         {nullptr, 3, "warning", "but the message line shows 320 (20 tiles of 16)"}},
        {piece("call talk(1, \"This balloon text is far too long to fit into the balloon at all\")"),
         {nullptr, 3, "warning", "but the balloon shows 167 (from x 33"}},
    };
    // All cases share one copy, as case100.txt, case101.txt and so on, and check runs once for all
    // of them. Numbering from 100 keeps the names the same width.
    const std::string dir = CopyOfStarter("scripts");
    for (size_t i = 0; i < cases.size(); ++i)
        WriteFile(dir + "/scripts/case" + std::to_string(100 + i) + ".txt", cases[i].first);
    const CheckOutput out = Check(dir);
    // At least one case is an error, so the whole run exits with 1.
    EXPECT_EQ(out.ExitCode, 1);
    std::map<std::string, std::vector<std::string>> byFile;
    // Findings are grouped by the text before the first ':', the file path. Equal sizes mean every
    // case file has a finding and no other file has any.
    for (const std::string& line : out.Lines) byFile[line.substr(0, line.find(':'))].push_back(line);
    EXPECT_EQ(byFile.size(), cases.size()) << out.All; // nothing outside the case files
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i].second;
        const std::string file = "scripts/case" + std::to_string(100 + i) + ".txt";
        SCOPED_TRACE(file + ": " + cases[i].first);
        // Many cases read variables they never assign, and loop without changing the
        // condition; those two findings count only where the case is about them.
        std::vector<std::string> found;
        // Keeps each finding that holds Says, plus any that is neither of the two noisy kinds. For
        // example, "if (x==1)" reads x without assigning it, so that extra finding is dropped.
        for (const std::string& f : byFile[file])
            if (f.find(c.Says) != std::string::npos ||
                (f.find("no line of this piece assigns it") == std::string::npos &&
                 f.find("no line in this loop's body") == std::string::npos))
                found.push_back(f);
        // Most cases expect one finding; those with Findings = 2 expect a second, for example
        // END_SCRIPT, which is not recognised as a closing line.
        EXPECT_EQ(found.size(), c.Findings) << out.All;
        // The expected prefix, for example "scripts/case104.txt:2: error: ".
        const std::string where = file + ":" + std::to_string(c.Line) + ": " + c.Severity + ": ";
        bool seen = false;
        // At least one kept finding must both start with the prefix and hold Says; the others may
        // be anywhere in the file.
        for (const std::string& f : found)
            seen = seen || (f.rfind(where, 0) == 0 && f.find(c.Says) != std::string::npos);
        EXPECT_TRUE(seen) << "expected " << where << c.Says;
    }
}

// Lines that look odd but are the language working as meant give no finding.
TEST(Check, IdiomaticScriptsGiveNoFinding) {
    // One file gathers lines that look odd but are the language working as meant. These include
    // text before the header, indentation, 0-5 in place of a negative literal, a function outside
    // a condition, || between bracketed tests, nested calls and empty texts. check must print
    // nothing and exit with 0, so a rule that flags any of them fails here.
    const std::string dir = CopyOfStarter("idioms");
    WriteFile(dir + "/scripts/idioms.txt", "A comment line between pieces; onEnter is mentioned without parentheses.\n"
                                           "onEnter()\n"
                                           "begin_script\n"
                                           "# a comment\n"
                                           "   x = 0-5\n"
                                           "n = StrLen(\"abc\")\n"
                                           "if (n==3)\n"
                                           "  call showmsg(\"three, no\" & \"\", 50)\n"
                                           "elseif ((x==1)||(x==2))\n"
                                           "  call talk(2, UCase(Mid(\"hello\",1,2)))\n"
                                           "else\n"
                                           "  for (i, 1, n, 1)\n"
                                           "    spx[2] = spx[1] + i*16\n"
                                           "  next\n"
                                           "endif\n"
                                           "repeat\n"
                                           "  x = x + 1\n"
                                           "until (x==10)\n"
                                           "while (x<>0)\n"
                                           "  x = x - 1\n"
                                           "wend\n"
                                           "t = \"\"\n"
                                           "call create_new_sprite(3,\"B\",32,32,2,10,0,0,\"\")\n"
                                           "call stop_media(1, 2)\n"
                                           "call randomize()\n"
                                           "end_script\n");
    const CheckOutput out = Check(dir);
    EXPECT_EQ(out.ExitCode, 0) << out.All;
    EXPECT_TRUE(out.Lines.empty()) << out.All;
}
