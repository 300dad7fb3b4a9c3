// Whole frames compared with reference pictures: small games written by the kit
// (tolvek-tool new-game), changed a little per scene, played headless for a few frames,
// and the screenshot compared pixel for pixel with tests/engine/reference/<scene>.png.
//
// Tiles, sprites, bars and balloon portraits must match exactly. Text areas are masked,
// since a different font rasteriser may place glyph pixels differently; inside a mask
// the scene only has to show some ink of the text's colour.
//
// TOLVEK_UPDATE_REFERENCES=1 writes the references afresh (then look at them).

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "platform/Surface.h"
#include "support/TestSupport.h"

namespace {

using platform::Rect;
using testsupport::Quote;

constexpr int F = 320; // the kit's games use 16-pixel tiles
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// A rectangle left out of the exact comparison; it must hold at least one pixel of
// `Ink`, the colour of the text drawn there.
struct Mask {
    Rect Area;
    uint32_t Ink;
};

// The status texts every scene shows: map title and the bar labels.
const Mask kTitle{{0, F - 26, 200, F - 13}, kWhite};
const Mask kHpLabel{{38, F - 13, 62, F}, kWhite};
const Mask kSpLabel{{158, F - 13, 182, F}, kWhite};
const Mask kMessage{{0, F - 36, F, F - 25}, kWhite};
const Mask kStats{{0, 0, 220, 62}, kWhite};
// Balloon text starts at x 33 of the band drawn at y 244.
const Mask kBalloonText{{33, 244, F, 244 + 20}, kBlack};

struct Scene {
    std::string Name;
    std::string ScriptEdit;  // replaces the hero's line in scripts/map.txt when not empty
    std::string ScriptExtra; // lines added after the hero's creation
    std::string Input;       // headless input file, when not empty
    int Frames;
    std::vector<Mask> Masks;
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.Name; }

const std::string kHeroLine = R"(call create_new_sprite(1,"Hero",144,144,1,100,50,0,""))";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "the kit's map.txt no longer holds: " << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Writes the scene's game, plays it and returns the screenshot's path.
std::string Render(const Scene& scene) {
    const std::string dir = testsupport::FreshDir("screenshot-" + scene.Name);
    const std::string game = dir + "/game";
    auto made = testsupport::Run(Quote(testsupport::ToolBinary()) + " new-game " + Quote(game));
    EXPECT_EQ(made.ExitCode, 0) << made.Err;
    const std::string mapScript = game + "/scripts/map.txt";
    std::string text = testsupport::ReadFile(mapScript);
    text =
        Replace(text, kHeroLine, (scene.ScriptEdit.empty() ? kHeroLine : scene.ScriptEdit) + "\n" + scene.ScriptExtra);
    testsupport::WriteFile(mapScript, text);
    std::string input;
    if (!scene.Input.empty()) {
        input = dir + "/input.txt";
        testsupport::WriteFile(input, scene.Input);
    }
    const std::string shot = dir + "/shot.png";
    const auto run = testsupport::Run("cd " + Quote(dir) + " && " + Quote(testsupport::EngineBinary()) +
                                      " --headless --mute --seed 5000 --frames " + std::to_string(scene.Frames) +
                                      (input.empty() ? "" : " --input " + Quote(input)) + " --screenshot " +
                                      Quote(shot) + " " + Quote(game));
    EXPECT_EQ(run.ExitCode, 0) << run.Err;
    EXPECT_EQ(run.Out.find("\"box\""), std::string::npos) << run.Out;
    return shot;
}

std::string Hex(uint32_t colour) {
    char text[16];
    std::snprintf(text, sizeof text, "%06X", colour);
    return text;
}

bool Inside(const Rect& r, int x, int y) { return x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom; }

class Screenshot : public ::testing::TestWithParam<Scene> {};

TEST_P(Screenshot, MatchesItsReference) {
    const Scene& scene = GetParam();
    const std::string shot = Render(scene);
    platform::Surface actual;
    ASSERT_NO_THROW(actual.LoadFromFile(shot));
    ASSERT_EQ(actual.Width(), F);
    ASSERT_EQ(actual.Height(), F);

    const std::string reference = testsupport::TestsDir() + "/engine/reference/" + scene.Name + ".png";
    const char* update = std::getenv("TOLVEK_UPDATE_REFERENCES");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(std::filesystem::path(reference).parent_path());
        actual.SaveToPng(reference);
        GTEST_SKIP() << "wrote " << reference;
    }
    platform::Surface expected;
    ASSERT_NO_THROW(expected.LoadFromFile(reference)) << "no reference: run with TOLVEK_UPDATE_REFERENCES=1";
    ASSERT_EQ(expected.Width(), F);
    ASSERT_EQ(expected.Height(), F);

    int differing = 0;
    std::string first;
    for (int y = 0; y < F; ++y)
        for (int x = 0; x < F; ++x) {
            bool masked = false;
            for (const Mask& m : scene.Masks) masked = masked || Inside(m.Area, x, y);
            if (masked || actual.Pixel(x, y) == expected.Pixel(x, y)) continue;
            if (differing++ == 0)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + "): " + Hex(actual.Pixel(x, y)) +
                        " instead of " + Hex(expected.Pixel(x, y));
        }
    EXPECT_EQ(differing, 0) << "pixels differ outside the text areas, first at " << first << "; see " << shot;

    for (const Mask& m : scene.Masks) {
        bool inked = false;
        for (int y = m.Area.Top; y < m.Area.Bottom && !inked; ++y)
            for (int x = m.Area.Left; x < m.Area.Right && !inked; ++x) inked = actual.Pixel(x, y) == m.Ink;
        EXPECT_TRUE(inked) << "no text in (" << m.Area.Left << ", " << m.Area.Top << ")-(" << m.Area.Right << ", "
                           << m.Area.Bottom << "); see " << shot;
    }
}

// Frame 20 comes before the first wandering tick (1000 ms), after the first animation
// tick (250 ms): the sprites stand where the map's onEnter put them.
INSTANTIATE_TEST_SUITE_P(Scenes, Screenshot,
                         ::testing::Values(
                             // Three layers, two sprites, the over-layer shown (the hero's cell in it is empty).
                             Scene{"layers", "", "", "", 20, {kTitle, kHpLabel, kSpLabel}},
                             // The hero placed under an over-layer tile (column 8, row 4): layer 3 vanishes whole.
                             Scene{"overlayer-hidden",
                                   R"(call create_new_sprite(1,"Hero",128,64,1,100,50,0,""))",
                                   "",
                                   "",
                                   20,
                                   {kTitle, kHpLabel, kSpLabel}},
                             // The stats button held: the stats panel, the title still below.
                             Scene{"stats", "", "", "1 button2\n", 20, {kStats, kTitle, kHpLabel, kSpLabel}},
                             // A talking villager and a message: the balloon band with sprite 2's portrait.
                             Scene{"talking",
                                   "",
                                   "call talk(2,\"Lovely day!\")\ncall showmsg(\"A letter waits at the mill.\",500)\n",
                                   "",
                                   20,
                                   {kBalloonText, kMessage, kTitle, kHpLabel, kSpLabel}}),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             std::string name = info.param.Name;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

} // namespace
