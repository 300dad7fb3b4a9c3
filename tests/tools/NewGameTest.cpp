// tolvek-tool new-game: the folder it writes holds everything the engine loads, in the
// sizes the engine draws from, and maps that a player can walk without meeting a
// missing neighbour.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <queue>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "audio/Mp3Decoder.h"
#include "engine/World.h"
#include "platform/ImageList.h"
#include "platform/Settings.h"
#include "platform/Surface.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::Run;
using testsupport::ToolBinary;

namespace {

testsupport::RunResult NewGame(const std::string& dir) { return Run(Quote(ToolBinary()) + " new-game " + Quote(dir)); }

bool HasColourKey(const platform::Surface& s, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((s.Pixel(x, y) & 0xFFFFFF) == platform::kMagenta) return true;
    return false;
}

bool AllColourKey(const platform::Surface& s, int x0, int y0, int w, int h) {
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            if ((s.Pixel(x, y) & 0xFFFFFF) != platform::kMagenta) return false;
    return true;
}

TMapBlock ReadMap(const std::string& path) {
    TMapBlock b;
    const std::string bytes = ReadFile(path);
    std::memcpy(b.Bytes.data(), bytes.data(), std::min(bytes.size(), b.Bytes.size()));
    return b;
}

class NewGameFolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = testsupport::FreshDir("new-game") + "/game"; // a folder that does not exist yet
        const auto r = NewGame(dir_);
        ASSERT_EQ(r.ExitCode, 0) << r.Err;
    }
    static std::string Path(const std::string& relative) { return dir_ + "/" + relative; }
    static platform::Surface Load(const std::string& relative) {
        platform::Surface s;
        s.LoadFromFile(Path(relative));
        return s;
    }
    static std::string dir_;
};
std::string NewGameFolder::dir_;

TEST_F(NewGameFolder, HoldsEveryFileTheEngineReads) {
    for (const char* f : {"graf.dxg", "snd.dxw", "image.txt", "magic.txt", "sprite/baloon.bmp", "tiles/gauge1.bmp",
                          "tiles/gauge2.bmp", "maps/map.txt", "scripts/main.txt", "scripts/map.txt"})
        EXPECT_TRUE(fs::is_regular_file(Path(f))) << f;
    EXPECT_TRUE(fs::is_directory(Path("music")));

    // Every picture image.txt names exists under its folder and is big enough for what
    // the engine cuts out of it.
    platform::IniFile ini(Path("image.txt"));
    ASSERT_TRUE(ini.Exists());
    const int ts = ini.ReadInteger("Info", "TileSize", 0), frames = ini.ReadInteger("Info", "Anim", 0);
    const int spriteAnim = ini.ReadInteger("Info", "SpriteAnim", 0);
    EXPECT_EQ(ts, 16);
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(spriteAnim, 2);
    EXPECT_EQ(ini.ReadInteger("Info", "AnimDelay", 0), 250);

    const int sheets = ini.ReadInteger("Info", "CSprite", 0);
    EXPECT_EQ(sheets, 2);
    for (int n = 1; n <= sheets; ++n) {
        const std::string name = ini.ReadString("Sprites", "Name" + std::to_string(n), "");
        SCOPED_TRACE("sprite sheet " + name);
        const platform::Surface s = Load("sprite/" + name);
        ASSERT_GE(s.Width(), 128 + 4 * spriteAnim * ts);
        ASSERT_GE(s.Height(), ts);
        // Every walking frame and its hurt twin has something in it.
        for (int f = 0; f < 4 * spriteAnim; ++f) {
            EXPECT_FALSE(AllColourKey(s, f * ts, 0, ts, ts)) << "frame " << f;
            EXPECT_FALSE(AllColourKey(s, 128 + f * ts, 0, ts, ts)) << "hurt frame " << f;
        }
    }

    const int animated = ini.ReadInteger("Info", "CATile", 0);
    EXPECT_GE(animated, 6) << "the spell turns tiles into animated tile 6";
    for (int n = 1; n <= animated; ++n) {
        const std::string name = ini.ReadString("ATiles", "Name" + std::to_string(n), "");
        SCOPED_TRACE("animated tile " + name);
        const platform::Surface s = Load("anim/" + name);
        ASSERT_GE(s.Width(), frames * ts);
        ASSERT_GE(s.Height(), ts);
    }
    // The spell tile replaces a layer-2 tile on a surface that is never cleared: it must
    // cover its cell completely, or the burnt bush would show through.
    const platform::Surface burn = Load("anim/" + ini.ReadString("ATiles", "Name6", ""));
    EXPECT_FALSE(HasColourKey(burn, 0, 0, frames * ts, ts));

    EXPECT_EQ(ini.ReadInteger("Info", "MCount", 0), 1);
    const platform::Surface spell = Load("tiles/" + ini.ReadString("IMagic", "Name1", ""));
    EXPECT_EQ(spell.Width(), 192);
    EXPECT_EQ(spell.Height(), 96);
    const platform::Rect strips[] = {{0, 0, 96, 48}, {0, 48, 96, 96}, {96, 0, 144, 96}, {144, 0, 192, 96}};
    for (const platform::Rect& r : strips)
        EXPECT_FALSE(AllColourKey(spell, r.Left, r.Top, r.Width(), r.Height()))
            << "strip at " << r.Left << "," << r.Top;

    for (const char* gauge : {"tiles/gauge1.bmp", "tiles/gauge2.bmp"}) {
        const platform::Surface g = Load(gauge);
        EXPECT_GE(g.Width(), 96) << gauge;
        EXPECT_GE(g.Height(), 13) << gauge;
        EXPECT_FALSE(HasColourKey(g, 0, 0, 96, 13)) << gauge;
    }
    // The blue bar is the spell points' and the red one the hit points'.
    const uint32_t sp = Load("tiles/gauge1.bmp").Pixel(48, 6), hp = Load("tiles/gauge2.bmp").Pixel(48, 6);
    EXPECT_GT(sp & 0xFF, (sp >> 16) & 0xFF);
    EXPECT_GT((hp >> 16) & 0xFF, hp & 0xFF);

    const platform::Surface balloon = Load("sprite/baloon.bmp");
    EXPECT_GT(balloon.Width(), 100);
    EXPECT_GE(balloon.Height(), ts);
    EXPECT_FALSE(HasColourKey(balloon, 33, 1, 60, 10)) << "the text's place is inside the box";

    platform::WaveList sounds;
    sounds.LoadFromFile(Path("snd.dxw"));
    ASSERT_GE(sounds.Count(), ini.ReadInteger("Info", "sndCount", 0));
    ASSERT_GE(sounds.Count(), 1);
    EXPECT_EQ(sounds.Items[0].SampleRate, 22050u);
    EXPECT_EQ(sounds.Items[0].BitsPerSample, 16);
    EXPECT_GT(sounds.Items[0].Data.size(), 2000u);
    EXPECT_EQ(ini.ReadInteger("Sound", "Len1", 0), 1);

    platform::IniFile magic(Path("magic.txt"));
    EXPECT_EQ(magic.ReadInteger("Info", "MagicCount", 0), 1);
    EXPECT_EQ(magic.ReadString("Magic", "Name1", ""), "Fire Bolt");
    EXPECT_EQ(magic.ReadInteger("Magic", "Type1", 0), 2);
    EXPECT_EQ(magic.ReadInteger("Magic", "ManaCost1", 0), 20);
}

// Tile codes name pictures that exist, and what lies under the sprites is opaque
// (layer 1 is drawn without the colour key, so a hole would show magenta).
// The guide's open_media("village.mp3") finds a tune: the engine's decoder plays it as
// a few seconds of sound at the pitches written (the first note is E4 over C3).
TEST_F(NewGameFolder, ShipsATuneTheEngineDecodes) {
    BassError error = BassError::Ok;
    auto decoder = audio::Mp3Decoder::Open(Path("music/village.mp3"), 48000, 1, false, error);
    ASSERT_TRUE(decoder) << static_cast<int>(error);
    std::vector<int16_t> pcm(48000 * 6, 0);
    const int got = decoder->MixInto(pcm.data(), static_cast<int>(pcm.size()), false);
    EXPECT_GT(got, 48000 * 3); // about four seconds
    EXPECT_LT(got, 48000 * 5);
    double sum = 0;
    int peak = 0;
    for (int i = 0; i < got; ++i) {
        sum += double(pcm[i]) * pcm[i];
        peak = std::max(peak, std::abs(int(pcm[i])));
    }
    EXPECT_GT(std::sqrt(sum / got), 1500.0); // clearly audible
    EXPECT_LT(peak, 32000);                  // and not clipped
    // The strongest of a few pitches over the first note's 0.2 s is the melody's E4.
    auto power = [&](double hz) {
        double re = 0, im = 0;
        for (int i = 0; i < 9600; ++i) {
            re += pcm[i] * std::cos(2 * M_PI * hz * i / 48000);
            im += pcm[i] * std::sin(2 * M_PI * hz * i / 48000);
        }
        return re * re + im * im;
    };
    const double e4 = power(329.63);
    for (double other : {261.63, 293.66, 392.0, 440.0, 523.25}) EXPECT_GT(e4, 10 * power(other)) << other;
    EXPECT_GT(power(130.81), 10 * power(196.0)); // the bass's C3
}

TEST_F(NewGameFolder, MapsAreWholeAndDrawOnlyWhatExists) {
    platform::ImageList tiles;
    tiles.LoadFromFile(Path("graf.dxg"));
    ASSERT_GE(tiles.Count(), 8);
    platform::IniFile ini(Path("image.txt"));
    const int animated = ini.ReadInteger("Info", "CATile", 0);

    int maps = 0;
    for (const auto& entry : fs::directory_iterator(Path("maps"))) {
        ++maps;
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE("map " + name);
        EXPECT_EQ(fs::file_size(entry.path()), 6080u);
        const TMapBlock b = ReadMap(entry.path().string());
        EXPECT_FALSE(b.MapTitle().empty());
        if (name == "map.txt") {
            EXPECT_EQ(b.MapTitle(), "Green Meadow");
        }
        for (int layer = 1; layer <= 3; ++layer)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) {
                    const int code = b.Layer(layer, c, r);
                    SCOPED_TRACE("layer " + std::to_string(layer) + " cell " + std::to_string(c) + "," +
                                 std::to_string(r));
                    if (code == EmptyTile) {
                        EXPECT_NE(layer, 1);
                        continue;
                    }
                    if (code < 1000) {
                        ASSERT_GE(code, 0);
                        ASSERT_LT(code, tiles.Count());
                        if (layer == 1) {
                            EXPECT_FALSE(HasColourKey(tiles.Items[code].Picture, 0, 0, 16, 16));
                        }
                    } else {
                        ASSERT_LE(code - 999, animated);
                        if (layer == 1) {
                            const platform::Surface s =
                                Load("anim/" + ini.ReadString("ATiles", "Name" + std::to_string(code - 999), ""));
                            EXPECT_FALSE(HasColourKey(s, 0, 0, 64, 16));
                        }
                    }
                }
        // A spell can only burn what layer 2 holds.
        for (int cell = 0; cell < 400; ++cell)
            if (b.Bytes[TMapBlock::SpellGridOffset + cell] == 1) {
                EXPECT_NE(b.Layer(2, cell / 20, cell % 20), EmptyTile) << "spell mark at cell " << cell;
            }
    }
    EXPECT_GE(maps, 2);
}

// Walks the player over every map by the engine's step and crossing rules (16-pixel
// tiles, a 320-pixel field), from where the meadow's script creates the hero. Every
// edge the player can cross must have a neighbour, and every map must be reachable.
TEST_F(NewGameFolder, EveryReachableEdgeLeadsToAMapAndEveryMapIsReached) {
    const std::string script = ReadFile(Path("scripts/map.txt"));
    std::smatch m;
    ASSERT_TRUE(std::regex_search(script, m, std::regex(R"(create_new_sprite\(1,"[^"]*",(\d+),(\d+),)")));
    const int startX = std::stoi(m[1]), startY = std::stoi(m[2]);

    std::map<std::string, TMapBlock> loaded;
    auto block = [&](const std::string& name) -> const TMapBlock& {
        if (!loaded.count(name)) loaded[name] = ReadMap(Path("maps/" + name));
        return loaded[name];
    };
    ASSERT_NE(block("map.txt").Grid(TMapBlock::WalkGridOffset, startX / 16, startY / 16), 0)
        << "the hero starts on a wall";

    // Directions as the engine numbers them: 0 left, 1 right, 2 up, 3 down.
    auto canStep = [](const TMapBlock& b, int x, int y, int dir) {
        const int c = x / 16, r = y / 16; // truncating, as the engine divides
        const int W = TMapBlock::WalkGridOffset, V = TMapBlock::VerticalGridOffset;
        switch (dir) {
        case 0: return b.Grid(W, c - 1, r) != 0;
        case 1: return b.Grid(W, c + 1, r) != 0;
        case 2: return b.Grid(V, c, r - 1) != 0 && b.Grid(W, c, r - 1) != 0;
        default: return b.Grid(V, c, r) != 0 && b.Grid(W, c, r + 1) != 0;
        }
    };
    const char* edgeNames[] = {"west", "east", "north", "south"};

    using State = std::tuple<std::string, int, int>;
    std::set<State> seen{{"map.txt", startX, startY}};
    std::queue<State> todo;
    todo.push(*seen.begin());
    std::set<std::string> reached;
    while (!todo.empty()) {
        auto [name, x, y] = todo.front();
        todo.pop();
        reached.insert(name);
        ASSERT_LT(std::abs(x) + std::abs(y), 1000) << "the player walks away from " << name;
        for (int dir = 0; dir < 4; ++dir) {
            std::string at = name;
            int nx = x, ny = y;
            const bool crosses = dir == 0 ? x < 10 : dir == 1 ? x > 310 : dir == 2 ? y < -10 : y > 330;
            if (crosses) {
                const TMapBlock& b = block(name);
                const std::string link = dir == 0   ? b.WestMap()
                                         : dir == 1 ? b.EastMap()
                                         : dir == 2 ? b.NorthMap()
                                                    : b.SouthMap();
                ASSERT_FALSE(link.empty()) << name << ": the player can cross the " << edgeNames[dir] << " edge at ("
                                           << x << ", " << y << ") but there is no map there";
                ASSERT_TRUE(fs::is_regular_file(Path("maps/" + link))) << name << " links to missing " << link;
                at = link;
                if (dir == 0) nx = 320;
                if (dir == 1) nx = 0;
                if (dir == 2) ny = 320;
                if (dir == 3) ny = -10;
            }
            if (canStep(block(at), nx, ny, dir)) {
                nx += dir == 0 ? -16 : dir == 1 ? 16 : 0;
                ny += dir == 2 ? -16 : dir == 3 ? 16 : 0;
            }
            if (seen.insert({at, nx, ny}).second) todo.push({at, nx, ny});
        }
    }
    std::set<std::string> all;
    for (const auto& entry : fs::directory_iterator(Path("maps"))) all.insert(entry.path().filename().string());
    EXPECT_EQ(reached, all);
}

TEST_F(NewGameFolder, ScriptsHoldTheirPiecesAndTheMapsSprites) {
    auto lines = [](const std::string& text) {
        std::vector<std::string> out;
        size_t start = 0;
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            out.push_back(text.substr(start, end - start));
            start = end + 1;
        }
        return out;
    };
    // Each named piece: a header, then a line exactly "begin_script", and later a line
    // exactly "end_script" (an indented or decorated one would not start or stop).
    const std::pair<const char*, const char*> pieces[] = {{"scripts/main.txt", "onEnter()"},
                                                          {"scripts/map.txt", "onEnter()"},
                                                          {"scripts/east.txt", "onEnter()"},
                                                          {"scripts/villager.txt", "onDie()"}};
    for (const auto& [file, header] : pieces) {
        SCOPED_TRACE(file);
        const std::vector<std::string> l = lines(ReadFile(Path(file)));
        size_t h = 0;
        while (h < l.size() && l[h].find(header) == std::string::npos) ++h;
        ASSERT_LT(h + 2, l.size());
        EXPECT_EQ(l[h + 1], "begin_script");
        bool ended = false;
        for (size_t i = h + 2; i < l.size() && !ended; ++i) ended = l[i] == "end_script";
        EXPECT_TRUE(ended);
    }
    // Each map's script lives under its map's name and creates that map's people.
    EXPECT_NE(ReadFile(Path("scripts/map.txt")).find("call create_new_sprite(1,"), std::string::npos);
    for (const auto& entry : fs::directory_iterator(Path("maps"))) {
        const std::string script = ReadFile(Path("scripts/" + entry.path().filename().string()));
        EXPECT_NE(script.find("call create_new_sprite(2,"), std::string::npos) << entry.path();
    }
}

TEST(NewGame, WritesTheSameFilesEveryTimeIntoANewOrEmptyFolderOnly) {
    const std::string base = testsupport::FreshDir("new-game-twice");
    fs::create_directories(base + "/empty");
    ASSERT_EQ(NewGame(base + "/one").ExitCode, 0);
    ASSERT_EQ(NewGame(base + "/empty").ExitCode, 0);
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(base + "/one")) {
        if (!entry.is_regular_file()) continue;
        ++files;
        const fs::path twin = fs::path(base + "/empty") / fs::relative(entry.path(), base + "/one");
        EXPECT_EQ(ReadFile(entry.path().string()), ReadFile(twin.string())) << twin;
    }
    EXPECT_GT(files, 20u);

    // A folder with something in it, or a file in the folder's place, is refused as it is.
    testsupport::WriteFile(base + "/busy/notes.txt", "mine");
    testsupport::WriteFile(base + "/plain", "a file");
    for (const std::string& target : {base + "/busy", base + "/one", base + "/plain"}) {
        SCOPED_TRACE(target);
        const auto r = NewGame(target);
        EXPECT_EQ(r.ExitCode, 1);
        EXPECT_NE(r.Err.find(target), std::string::npos) << r.Err;
    }
    EXPECT_EQ(ReadFile(base + "/busy/notes.txt"), "mine");
    EXPECT_FALSE(fs::exists(base + "/busy/graf.dxg"));
    EXPECT_EQ(ReadFile(base + "/plain"), "a file");
}

} // namespace
