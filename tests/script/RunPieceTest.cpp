// Script files and event pieces: the file's lines, the piece search, piece.txt, nested
// runs through load_map and errors that leave RunPiece.

#include "ScriptFixture.h"

#include <unistd.h>

#include <filesystem>

#include "platform/Errors.h"
#include "script/RunPiece.h"
#include "world/MapFile.h"

namespace fs = std::filesystem;

namespace {

class ScriptRunPiece : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        // piece.txt goes to the current directory: a scratch one.
        oldDir = fs::current_path();
        workDir = testsupport::FreshDir(std::string("script-cwd-") +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::current_path(workDir);
    }
    void TearDown() override {
        fs::current_path(oldDir);
        ScriptFixture::TearDown();
    }
    void Script(const std::string& name, const std::string& text) {
        testsupport::WriteFile(DataDir + "scripts/" + name, text);
    }
    void Map(const std::string& name, const std::string& title) {
        TMapBlock block;
        block.SetText(TMapBlock::MapTitleOffset, title);
        fs::create_directories(DataDir + "maps");
        MapFile::Write(DataDir + "maps/" + name, block);
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (const auto& b : backend->Boxes()) out.push_back(b.Text);
        return out;
    }
    fs::path oldDir;
    std::string workDir;
};

TEST(ScriptLines, LinesEndWithCrLfOrBoth) {
    const struct {
        const char* content;
        std::vector<std::string> lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"a\n\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\r\r\nb", {"a", "", "b"}},
        {"a\n\rb", {"a", "", "b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(SplitScriptLines(c.content), c.lines);
    }
}

TEST_F(ScriptRunPiece, FindsThePieceAndWritesItsTrace) {
    Script("Main.txt", "free text\r\nonEnter() # first\r\n  begin_script\r\nbegin_script\r\n"
                       "call msgbox(procarg, \"t\")\r\nend_script\r\nonLoop()\r\nbegin_script\r\n"
                       "call msgbox(\"loop\", \"t\")\r\nend_script\r\n");
    form->RunPiece("main.TXT", "onEnter", ScriptValue::FromText("arg")); // any letter case finds the file
    EXPECT_EQ(Texts(), (std::vector<std::string>{"arg"}));
    EXPECT_EQ(testsupport::ReadFile(workDir + "/piece.txt"), "begin_script\ncall msgbox(procarg, \"t\")\nend_script\n");
    form->RunEvent("main.txt", "onLoop");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"arg", "loop"}));
    EXPECT_EQ(testsupport::ReadFile(workDir + "/piece.txt"),
              "begin_script\ncall msgbox(\"loop\", \"t\")\nend_script\n");
}

TEST_F(ScriptRunPiece, NothingToRun) {
    Script("a.txt", "onEnter()\nbegin_script\ncall msgbox(\"x\", \"t\")\n");
    form->RunPiece("", "onEnter", ScriptValue::FromInt(0));
    form->RunPiece("missing.txt", "onEnter", ScriptValue::FromInt(0));
    form->RunPiece("a.txt", "onEnter", ScriptValue::FromInt(0)); // no end_script
    form->RunPiece("a.txt", "onExit", ScriptValue::FromInt(0));
    EXPECT_TRUE(backend->Boxes().empty());
    EXPECT_FALSE(fs::exists(workDir + "/piece.txt"));
}

TEST_F(ScriptRunPiece, AnUnwritableTraceDoesNotStopThePiece) {
    fs::create_directory(workDir + "/piece.txt"); // not writable as a file, even for root
    Script("a.txt", "onEnter()\nbegin_script\ncall msgbox(\"ran\", \"t\")\nend_script\n");
    form->RunEvent("a.txt", "onEnter");
    form->RunEvent("a.txt", "onEnter");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"ran", "ran"}));
}

TEST_F(ScriptRunPiece, LoadMapRunsTheNewMapsPieceFirst) {
    Map("second.map", "Second Map");
    Script("second.map", "onEnter()\nbegin_script\ncall msgbox(\"inside \" & mapname, \"t\")\n"
                         "x = \"inner\"\nend_script\n");
    Script("first.txt", "onEnter()\nbegin_script\nx = \"outer\"\ncall msgbox(\"before\", \"t\")\n"
                        "call load_map(\"second.map\")\ncall msgbox(\"after \" & mapname & \" \" & x, \"t\")\n"
                        "end_script\n");
    form->RunEvent("first.txt", "onEnter");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"before", "inside Second Map", "after Second Map outer"}));
    EXPECT_EQ(form->CurrentMap, "second.map");
}

TEST_F(ScriptRunPiece, ErrorsLeaveEveryNestedRun) {
    Map("bad.map", "Bad");
    Script("bad.map", "onEnter()\nbegin_script\ncall msgbox(\"inner\", \"t\")\nx = Chr(\"no\")\nend_script\n");
    Script("first.txt", "onEnter()\nbegin_script\ncall load_map(\"bad.map\")\ncall msgbox(\"never\", \"t\")\n"
                        "end_script\nonEnter()\nbegin_script\ncall msgbox(\"second block never\", \"t\")\n"
                        "end_script\n");
    try {
        form->RunEvent("first.txt", "onEnter");
        ADD_FAILURE() << "no error left RunPiece";
    } catch (const platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'no' is not a valid integer value");
    }
    EXPECT_EQ(Texts(), (std::vector<std::string>{"inner"}));
    // The next event runs normally.
    Script("ok.txt", "onEnter()\nbegin_script\ncall msgbox(\"fine\", \"t\")\nend_script\n");
    form->RunEvent("ok.txt", "onEnter");
    EXPECT_EQ(Texts().back(), "fine");
}

TEST_F(ScriptRunPiece, PiecesLoadingEachOtherEndWithAnError) {
    Map("loop.map", "Loop");
    Script("loop.map", "onEnter()\nbegin_script\ncall msgbox(\"enter\", \"t\")\ncall load_map(\"loop.map\")\n"
                       "end_script\n");
    EXPECT_THROW(form->RunEvent("loop.map", "onEnter"), platform::EngineError);
    EXPECT_EQ(backend->Boxes().size(), static_cast<size_t>(kMaxNestedRuns));
    // The count of nested runs is back at zero afterwards.
    Script("ok.txt", "onEnter()\nbegin_script\ncall msgbox(\"fine\", \"t\")\nend_script\n");
    form->RunEvent("ok.txt", "onEnter");
    EXPECT_EQ(Texts().back(), "fine");
}

// A piece's compiled form is kept by its text and serves later runs, also a run of the
// same text nested in a run of it; every run still starts with no variables, and a
// changed file runs its new text.
TEST_F(ScriptRunPiece, KeptPiecesCarryNothingFromRunToRun) {
    Script("a.txt", "onEnter()\nbegin_script\ncall msgbox(k, \"t\")\nk = 5\nfor (i, 1, 3, 1)\nk = k + i\nnext\n"
                    "call msgbox(k & \" \" & i, \"t\")\nend_script\n");
    form->RunEvent("a.txt", "onEnter");
    form->RunEvent("a.txt", "onEnter");
    const std::vector<std::string> runs = Texts();
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1], "11 3");
    EXPECT_NE(runs[0], runs[1]);
    EXPECT_EQ(runs[2], runs[0]); // k is unknown again at the start of the second run
    EXPECT_EQ(runs[3], runs[1]);

    Script("a.txt", "onEnter()\nbegin_script\ncall msgbox(\"changed\", \"t\")\nend_script\n");
    form->RunEvent("a.txt", "onEnter");
    EXPECT_EQ(Texts().back(), "changed");

    // The map's piece loads the map again once: the inner run of the same text stores its
    // own x, and the outer run goes on with its own.
    Map("m.map", "M");
    Script("m.map", "onEnter()\nbegin_script\nspx[5] = spx[5] + 1\nx = x & spx[5]\nif (spx[5] == 1)\n"
                    "call load_map(\"m.map\")\nendif\nx = x & \"b\"\ncall msgbox(x, \"t\")\nend_script\n");
    Sprites[5].X = 0;
    form->RunEvent("m.map", "onEnter");
    const std::vector<std::string> texts = Texts();
    EXPECT_EQ(std::vector<std::string>(texts.end() - 2, texts.end()), (std::vector<std::string>{"2b", "1b"}));
}

// A line-position counter of 16 bits would stop short of a long file's later pieces.
TEST_F(ScriptRunPiece, LongFilesAreSearchedInFull) {
    std::string text;
    for (int i = 0; i < 40000; ++i) text += "# filler line\n";
    text += "onEnter()\nbegin_script\ncall msgbox(\"found\", \"t\")\nend_script\n";
    Script("long.txt", text);
    form->RunEvent("long.txt", "onEnter");
    EXPECT_EQ(Texts(), (std::vector<std::string>{"found"}));
}

} // namespace
