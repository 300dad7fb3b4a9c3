// Start-up of whole game folders, run headless through the engine binary.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <regex>
#include <sstream>
#include <vector>

#include "engine/GameFolder.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace testsupport;

namespace {

// Every run goes through here: the engine binary in headless mode with the given options, and the
// state dump sent to standard output ("-"). The state line and any box lines therefore arrive
// together in r.Out. Without options the run lasts two frames.
RunResult Play(const std::string& game, const std::string& options = "--frames 2") {
    return testsupport::Run(Quote(EngineBinary()) + " --headless " + options + " --dump-state - " + Quote(game));
}

// Lines of standard output that report a box.
std::vector<std::string> Boxes(const std::string& out) {
    std::vector<std::string> boxes;
    std::istringstream in(out);
    // Only lines that begin with {"box" count, because rfind from position 0 can match only at the
    // start of the line. Box text that merely mentions "box" later in a line is not picked up.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"box\"", 0) == 0) boxes.push_back(line);
    return boxes;
}

// The state dump is the first line that starts with {"Caption". If there is none, an empty string
// comes back, so the find calls on it fail their EXPECT instead of reading past anything.
std::string StateLine(const std::string& out) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("{\"Caption\"", 0) == 0) return line;
    return "";
}

} // namespace

// After two frames the caption is still the bare title, with no " - " rate: the closing quote in
// the pattern makes the match exact. The first map and the frame timer are already set by then.
TEST(Startup, StarterGameStartsWithoutAnyBox) {
    const std::string game = NewStarterGame("starter");
    const RunResult r = Play(game);
    ASSERT_EQ(r.ExitCode, 0) << r.Err;
    EXPECT_TRUE(Boxes(r.Out).empty()) << r.Out;
    const std::string state = StateLine(r.Out);
    EXPECT_NE(state.find("\"Caption\": \"Tolvek Engine v1.0\""), std::string::npos);
    EXPECT_NE(state.find("\"FrameTimerEnabled\": true"), std::string::npos);
    EXPECT_NE(state.find("\"CurrentMap\": \"map.txt\""), std::string::npos);
}

// Each broken game shows one error box naming what failed, and no frame ever runs.
TEST(Startup, FailuresEndStartUpAndLeaveTheFrameTimerOff) {
    // Each case takes a fresh copy of the starter game, breaks it with breakIt, and names a piece
    // of text the single error box must contain.
    struct Case {
        const char* name;
        std::function<void(const std::string&)> breakIt;
        const char* boxText; // a part of the error box's text
    };
    const std::vector<Case> cases = {
        {"no-tileset", [](const std::string& g) { fs::remove(g + "/graf.dxg"); }, "graf.dxg"},
        {"no-sheet", [](const std::string& g) { fs::remove(g + "/sprite/player.bmp"); }, "player.bmp"},
        // Without image.txt the tile size is missing too, which ends start-up first.
        {"no-image-txt", [](const std::string& g) { fs::remove(g + "/image.txt"); }, "TileSize in image.txt"},
        {"no-sheet-name",
         [](const std::string& g) {
             // This blanks the Name1 entry so that the picture name is missing while image.txt
             // itself still exists.
             std::string ini = ReadFile(g + "/image.txt");
             WriteFile(g + "/image.txt", std::regex_replace(ini, std::regex("Name1=player.bmp"), ""));
         },
         "No picture is named for Name1 in [Sprites] of image.txt"},
        {"tilesize-0",
         [](const std::string& g) {
             std::string ini = ReadFile(g + "/image.txt");
             // This depends on the starter image.txt holding exactly TileSize=16. Without that
             // line the text comes back unchanged and no box would appear.
             ini = std::regex_replace(ini, std::regex("TileSize=16"), "TileSize=0");
             WriteFile(g + "/image.txt", ini);
         },
         "TileSize in image.txt must be between 1 and 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string game = NewStarterGame(c.name);
        c.breakIt(game);
        // Forty frames keep the run going past the 500 ms that the caption check below relies on.
        // The frame timer, by contrast, must stay off.
        const RunResult r = Play(game, "--frames 40");
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
        const auto boxes = Boxes(r.Out);
        // Exactly one box: the first failure ends start-up, so no later check adds a second box.
        ASSERT_EQ(boxes.size(), 1u) << r.Out;
        EXPECT_NE(boxes[0].find("\"box\": \"error\""), std::string::npos) << boxes[0];
        EXPECT_NE(boxes[0].find(c.boxText), std::string::npos) << boxes[0];
        const std::string state = StateLine(r.Out);
        EXPECT_NE(state.find("\"FrameTimerEnabled\": false"), std::string::npos);
        // The timers still tick: the animation tick has set the caption by 500 ms.
        EXPECT_NE(state.find("\"Caption\": \"Tolvek Engine v1.0 - "), std::string::npos) << state;
    }
}

// A missing first map gives a warning box of kind "map", not an error. Start-up goes on and the
// frame timer is on; the exit code is not checked here.
TEST(Startup, MissingFirstMapShowsTheWarningAndFramesRun) {
    const std::string game = NewStarterGame("no-map");
    fs::remove(game + "/maps/map.txt");
    const RunResult r = Play(game);
    const auto boxes = Boxes(r.Out);
    ASSERT_EQ(boxes.size(), 1u) << r.Out;
    // The box text is JSON, so the \r\n line breaks in the message appear escaped as \\r\\n.
    EXPECT_EQ(boxes[0],
              "{\"box\": \"map\", \"title\": \"Warning\", \"text\": \"Ooops!,\\r\\nThere is no map file serving "
              "for your direction.\\r\\nEither reinstall game or contact level designer...\"}");
    EXPECT_NE(StateLine(r.Out).find("\"FrameTimerEnabled\": true"), std::string::npos);
}

// Within 120 frames a full second has passed, and the caption then shows the 60 frames counted in
// it.
TEST(Startup, CaptionShowsTheFrameRateFromTheFirstFullSecond) {
    const std::string game = NewStarterGame("caption");
    const RunResult r = Play(game, "--frames 120");
    EXPECT_NE(StateLine(r.Out).find("\"Caption\": \"Tolvek Engine v1.0 - 60\""), std::string::npos);
}

TEST(Startup, BadCommandLinesAndInputFilesExitWithTwo) {
    const std::string dir = FreshDir("badinput");
    WriteFile(dir + "/in.txt", "# walk\n1 right\n5 left jump\n");
    const RunResult bad =
        testsupport::Run(Quote(EngineBinary()) + " --headless --input " + Quote(dir + "/in.txt") + " " + dir);
    EXPECT_EQ(bad.ExitCode, 2);
    EXPECT_NE(bad.Err.find("line 3"), std::string::npos) << bad.Err;
    // An unreadable frame count and an unknown option also exit with 2, even with no game folder
    // given.
    EXPECT_EQ(testsupport::Run(Quote(EngineBinary()) + " --frames x").ExitCode, 2);
    EXPECT_EQ(testsupport::Run(Quote(EngineBinary()) + " --bogus").ExitCode, 2);
    // --dump-state-at is refused outside headless mode, and the message says so.
    const RunResult windowDump = testsupport::Run(Quote(EngineBinary()) + " --dump-state-at 1:x.json");
    EXPECT_EQ(windowDump.ExitCode, 2);
    EXPECT_NE(windowDump.Err.find("needs --headless"), std::string::npos) << windowDump.Err;
}

TEST(Startup, ScreenshotIsTheFieldAsPng) {
    const std::string game = NewStarterGame("shot");
    const std::string png = FreshDir("shot-out") + "/field.png";
    const RunResult r = Play(game, "--frames 3 --screenshot " + Quote(png));
    ASSERT_EQ(r.ExitCode, 0);
    const std::string bytes = ReadFile(png);
    ASSERT_GT(bytes.size(), 24u);
    // Bytes 1 to 3 of a PNG signature are the letters PNG. Byte 0 is not compared.
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height (big-endian at 16 and 20): TileSize 16 gives a 320-pixel field.
    const auto be32 = [&](size_t at) {
        // Each byte is cast to uint8_t before the shift so that a char above 127 does not
        // sign-extend into the higher bytes.
        return (uint8_t(bytes[at]) << 24) | (uint8_t(bytes[at + 1]) << 16) | (uint8_t(bytes[at + 2]) << 8) |
               uint8_t(bytes[at + 3]);
    };
    // Width and height come from the IHDR chunk. 320 is 20 cells times TileSize 16.
    EXPECT_EQ(be32(16), 320);
    EXPECT_EQ(be32(20), 320);
}

TEST(Startup, OutputsThatCannotBeWrittenFailWithAMessage) {
    const std::string game = NewStarterGame("outputs");
    const std::string out = FreshDir("outputs-out");
    const struct {
        std::string Options;
        int Exit;
        const char* Says;
    } cases[] = {
        // A folder that does not exist is named before the run starts.
        {"--screenshot " + Quote(out + "/none/field.png"), 2, "there is no folder"},
        {"--dump-state " + Quote(out + "/none/state.json"), 2, "there is no folder"},
        // A folder in place of the file fails when the run ends, after the other output.
        {"--dump-state " + Quote(out), 1, "cannot write the state dump"},
        {"--screenshot " + Quote(out), 1, "cannot write the screenshot"},
        {"--dump-state-at " + Quote("1:" + out + "/none/state.json"), 2, "there is no folder"},
        {"--dump-state-at " + Quote("1:" + out), 1, "cannot write the state dump"},
        // A frame the run does not reach: said, and the run fails.
        {"--dump-state-at " + Quote("5:" + out + "/late.json"), 1, "before frame 5: no state dump"},
        // A frame and a file, the frame a number from 1.
        {"--dump-state-at state.json", 2, "needs FRAME:FILE"},
        {"--dump-state-at 5:", 2, "needs FRAME:FILE"},
        {"--dump-state-at 0:state.json", 2, "needs a number"},
    };
    // All cases share one game. Exit 2 means the option was rejected before the run. Exit 1 means
    // the run took place and its output failed at the end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Options);
        const RunResult r =
            testsupport::Run(Quote(EngineBinary()) + " --headless --frames 2 " + c.Options + " " + Quote(game));
        EXPECT_EQ(r.ExitCode, c.Exit);
        EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    }
}

// Dumps taken at frames 1 and 120 of a 130-frame run must match the end state of separate runs
// stopped at those frames. Two dumps at the same frame must give identical files.
TEST(Startup, StateAtAFrameIsTheStateOfARunThatEndsThere) {
    const std::string game = NewStarterGame("state-at");
    const std::string out = FreshDir("state-at-out");
    const RunResult whole =
        Play(game, "--frames 130 --dump-state-at " + Quote("1:" + out + "/1.json") + " --dump-state-at " +
                       Quote("120:" + out + "/120.json") + " --dump-state-at " + Quote("120:" + out + "/again.json"));
    ASSERT_EQ(whole.ExitCode, 0) << whole.Err;
    for (const int frames : {1, 120}) {
        SCOPED_TRACE(frames);
        const std::string ended = StateLine(Play(game, "--frames " + std::to_string(frames)).Out);
        ASSERT_FALSE(ended.empty());
        // The dump file holds the state line followed by a newline, which StateLine strips.
        EXPECT_EQ(ReadFile(out + "/" + std::to_string(frames) + ".json"), ended + "\n");
    }
    EXPECT_EQ(ReadFile(out + "/again.json"), ReadFile(out + "/120.json"));
}

// With an empty name and false, the data folder is the base plus "main/". A name gets "/" added
// unless it already ends in a backslash. An absolute name replaces the base and gains the "/".
TEST(GameFolder, DataDirRules) {
    EXPECT_EQ(BuildDataDir("/opt/tolvek/", "", false), "/opt/tolvek/main/");
    EXPECT_EQ(BuildDataDir("/opt/tolvek/", "episode2", true), "/opt/tolvek/episode2/");
    EXPECT_EQ(BuildDataDir("/opt/tolvek/", "episode2\\", true), "/opt/tolvek/episode2\\");
    // An absolute folder is used as it is.
    EXPECT_EQ(BuildDataDir("/opt/tolvek/", "/home/me/game", true), "/home/me/game/");
}
