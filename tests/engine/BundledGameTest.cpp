// The bundled game (build/main) played headless along a route that crosses every link
// of its four maps, both ways: it must show no box, end where the route ends, and play
// each map's music.

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "support/TestSupport.h"

namespace {

using testsupport::Quote;

struct Outcome {
    testsupport::RunResult Run;
    std::string State;                // the --dump-state JSON at the end
    std::vector<std::string> StateAt; // the --dump-state-at JSON at each frame asked for
};

// Plays the route for `frames` frames, with the state also dumped after each of `at`.
Outcome Play(int frames, const std::vector<int>& at = {}) {
    const std::string dir = testsupport::FreshDir("bundled-game");
    const std::string state = dir + "/state.json";
    const std::string route = testsupport::TestsDir() + "/engine/bundled/round-trip.txt";
    std::string cmd = "cd " + Quote(dir) + " && " + Quote(testsupport::EngineBinary()) +
                      " --headless --mute --seed 1000 --frames " + std::to_string(frames) + " --input " + Quote(route) +
                      " --dump-state " + Quote(state);
    for (int frame : at)
        cmd += " --dump-state-at " + Quote(std::to_string(frame) + ":" + dir + "/at" + std::to_string(frame) + ".json");
    cmd += " " + Quote(testsupport::BuildDir() + "/main");
    Outcome o;
    o.Run = testsupport::Run(cmd);
    o.State = testsupport::ReadFile(state);
    for (int frame : at) o.StateAt.push_back(testsupport::ReadFile(dir + "/at" + std::to_string(frame) + ".json"));
    return o;
}

std::string Field(const std::string& json, const std::string& name) {
    std::smatch m;
    const std::regex re("\"" + name + "\": (\"[^\"]*\"|-?[0-9]+)");
    return std::regex_search(json, m, re) ? m[1].str() : "";
}

// The fields of sprite n (numbered from 1) in the state dump.
std::string SpriteJson(const std::string& json, int n) {
    size_t at = json.find("\"Sprites\": [");
    for (int k = 0; k < n && at != std::string::npos; ++k) at = json.find("{\"Name\"", at + 1);
    if (at == std::string::npos) return "";
    return json.substr(at, json.find('}', at) - at + 1);
}

void ExpectCalm(const Outcome& o) {
    EXPECT_EQ(o.Run.ExitCode, 0) << o.Run.Err;
    EXPECT_EQ(o.Run.Out.find("\"box\""), std::string::npos) << o.Run.Out;
    ASSERT_FALSE(o.State.empty()) << o.Run.Err;
    EXPECT_NE(Field(o.State, "StreamHandle"), "0") << "the map's music did not open";
}

// A state dumped during the run: the map's music is open there too.
void ExpectPlaying(const std::string& state) {
    ASSERT_FALSE(state.empty());
    EXPECT_NE(Field(state, "StreamHandle"), "0") << "the map's music did not open";
}

TEST(BundledGame, EachCrossingReachesItsNeighbourWithItsMusic) {
    // Frames at which the route stands in each map after a crossing: mill (east),
    // shrine (south), woods (west), village (north), woods (south), shrine (east),
    // mill (north).
    const struct {
        int Frames;
        const char* Map;
        const char* Title;
    } stops[] = {{300, "mill.txt", "The Old Mill"},       {700, "shrine.txt", "Crystal Shrine"},
                 {1100, "woods.txt", "Whispering Woods"}, {1600, "map.txt", "Willowbrook"},
                 {1900, "woods.txt", "Whispering Woods"}, {2400, "shrine.txt", "Crystal Shrine"},
                 {2800, "mill.txt", "The Old Mill"}};
    // One play of the route, its state dumped at each stop; it ends at the last stop.
    std::vector<int> frames;
    for (const auto& stop : stops) frames.push_back(stop.Frames);
    const Outcome o = Play(frames.back(), frames);
    ExpectCalm(o);
    ASSERT_EQ(o.StateAt.size(), frames.size());
    EXPECT_EQ(o.StateAt.back(), o.State) << "the state after the last frame and at the close differ";
    for (size_t k = 0; k < frames.size(); ++k) {
        SCOPED_TRACE(frames[k]);
        ExpectPlaying(o.StateAt[k]);
        EXPECT_EQ(Field(o.StateAt[k], "CurrentMap"), std::string("\"") + stops[k].Map + "\"");
        EXPECT_EQ(Field(o.StateAt[k], "MapTitle"), std::string("\"") + stops[k].Title + "\"");
    }
}

TEST(BundledGame, RoundTripEndsAtHomeHavingCrossedEveryLink) {
    const Outcome o = Play(3400);
    ExpectCalm(o);
    EXPECT_EQ(Field(o.State, "CurrentMap"), "\"map.txt\"");
    const std::string hero = SpriteJson(o.State, 1);
    EXPECT_EQ(Field(hero, "X"), "160");
    EXPECT_EQ(Field(hero, "Y"), "144");
    // The game's own memory: sprite 61 counts the crossings, sprite 62 the places found.
    EXPECT_EQ(Field(SpriteJson(o.State, 61), "SP"), "8");
    EXPECT_EQ(Field(SpriteJson(o.State, 62), "SP"), "15");
    // The village's people are back, and the elder talks.
    EXPECT_EQ(Field(SpriteJson(o.State, 3), "Active"), "1");
    EXPECT_EQ(Field(SpriteJson(o.State, 3), "Talking"), "1");
}

} // namespace
