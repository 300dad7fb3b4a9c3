// A script error names its place on standard error: the engine run headless on a game
// whose scripts raise, with the error box on standard output as before.

#include <gtest/gtest.h>

#include <string>

#include "support/TestSupport.h"

using namespace testsupport;

namespace {

size_t Count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

const std::string kConversionBox =
    "{\"box\": \"error\", \"title\": \"Tolvek\", \"text\": \"'' is not a valid integer value\"}\n";

} // namespace

// The opening piece raises: the box alone on standard output, and one line on standard
// error with the file, the piece, the line's number in the file and its trimmed text.
TEST(ScriptErrorPlace, OpeningPieceNamesTheLineThatRaised) {
    const struct {
        const char* name;
        const char* mainScript;
        const char* place;
    } cases[] = {
        {"plain", "The opening piece.\n\nonEnter()\nbegin_script\nstarted = 1\nx = spx[]\nend_script\n",
         "tolvek: script error in scripts/main.txt, piece onEnter, line 6: x = spx[]"},
        // The block's lines count from the file's first line, whatever ends them.
        {"loop-body",
         "onExit()\r\nbegin_script\r\nend_script\r\n\r\nonEnter()\r\nbegin_script\r\nn = 0\r\n"
         "for (i, 1, 3, 1)\r\n  n = n + 1\r\n  \tm = spx[] \r\nnext\r\nend_script\r\n",
         "tolvek: script error in scripts/main.txt, piece onEnter, line 10: m = spx[]"},
        {"if-block",
         "onEnter()\nbegin_script\nn = 2\nwhile (n <> 0)\n  if (n == 1)\n    y = spx[]\n  endif\n"
         "  n = n - 1\nwend\nend_script\n",
         "tolvek: script error in scripts/main.txt, piece onEnter, line 6: y = spx[]"},
        // A condition of its own line raises on that line, not on its if's.
        {"elseif", "onEnter()\nbegin_script\nif (1 == 2)\nelseif (spx[] == 1)\nendif\nend_script\n",
         "tolvek: script error in scripts/main.txt, piece onEnter, line 4: elseif (spx[] == 1)"},
        {"until", "onEnter()\nbegin_script\nrepeat\n  n = 1\nuntil (spx[] == 1)\nend_script\n",
         "tolvek: script error in scripts/main.txt, piece onEnter, line 5: until (spx[] == 1)"},
        // An error in a piece nested in another is placed once, where it was raised.
        {"nested", "onEnter()\nbegin_script\ncall load_map(\"east.txt\")\nend_script\n",
         "tolvek: script error in scripts/east.txt, piece onEnter, line 3: z = spx[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string game = NewStarterGame(std::string("error-place-") + c.name);
        WriteFile(game + "/scripts/main.txt", c.mainScript);
        WriteFile(game + "/scripts/east.txt", "onEnter()\nbegin_script\nz = spx[]\nend_script\n");
        const RunResult r = testsupport::Run(Quote(EngineBinary()) + " --headless --frames 2 " + Quote(game));
        EXPECT_EQ(r.ExitCode, 0) << r.Err;
        EXPECT_EQ(r.Out, kConversionBox);
        EXPECT_NE(r.Err.find(std::string(c.place) + "\n"), std::string::npos) << r.Err;
        EXPECT_EQ(Count(r.Err, "script error"), 1u) << r.Err;
    }
}

// A run without errors writes no place.
TEST(ScriptErrorPlace, OnlyErrorsArePlaced) {
    const std::string game = NewStarterGame("error-place-none");
    const RunResult fine = testsupport::Run(Quote(EngineBinary()) + " --headless --frames 2 " + Quote(game));
    EXPECT_EQ(fine.Out, "");
    EXPECT_EQ(fine.Err.find("script error"), std::string::npos) << fine.Err;
}
