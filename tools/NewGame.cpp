// new-game DIR: a small, complete game folder that starts without any box. Every
// picture and the sound are drawn by the kit (tools/StarterArt.cpp), the maps come from
// tools/StarterMaps.cpp, the settings and scripts are written here.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Errors.h"
#include "tools/StarterArt.h"
#include "tools/StarterMaps.h"
#include "tools/StarterTune.h"
#include "tools/ToolCommand.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

using namespace starter;

// The sprite sheets, numbered from 1 in image.txt's [Sprites] section.
constexpr const char* kHeroSheet = "player.bmp";
constexpr const char* kVillagerSheet = "villager.bmp";
constexpr const char* kSpellPicture = "spell.bmp";

std::string ImageTxt() {
    std::string s;
    s += "[Info]\n";
    s += "Anim=" + std::to_string(kAnimFrames) + "\n";
    s += "TileSize=" + std::to_string(kTileSize) + "\n";
    s += "SpriteAnim=" + std::to_string(kSpriteAnim) + "\n";
    s += "AnimDelay=250\n";
    s += "CSprite=2\n";
    s += "sndCount=1\n";
    s += "CATile=" + std::to_string(AnimatedTileCount) + "\n";
    s += "MCount=1\n";
    s += "\n[Sprites]\n";
    s += std::string("Name1=") + kHeroSheet + "\n";
    s += std::string("Name2=") + kVillagerSheet + "\n";
    s += "\n[Sound]\n";
    s += "Len1=1\n";
    s += "\n[ATiles]\n";
    for (int n = 1; n <= AnimatedTileCount; ++n) s += "Name" + std::to_string(n) + "=" + AnimatedTileFile(n) + "\n";
    s += "\n[IMagic]\n";
    s += std::string("Name1=") + kSpellPicture + "\n";
    return s;
}

// Start-up runs this piece once, before the first map loads. It must show no box.
const char* MainScript() {
    return "The opening piece: it runs once at start-up, before the first map loads.\n"
           "\n"
           "onEnter()\n"
           "begin_script\n"
           "# Nothing to show yet: just note that the game has begun.\n"
           "started = 1\n"
           "end_script\n";
}

// The meadow's entry piece. The player is created only the first time (a living
// player has hit points), so that coming back from the hamlet keeps the hero's place,
// points and class; the villager is created on every entry, since loading a map
// sends away everyone but the player.
std::string MeadowScript() {
    return "Green Meadow, where the game begins.\n"
           "\n"
           "onEnter()\n"
           "begin_script\n"
           "if (sp_hp[1]==0)\n"
           "call create_new_sprite(1,\"Hero\"," +
           std::to_string(kPlayerStartX) + "," + std::to_string(kPlayerStartY) +
           ",1,100,50,0,\"\")\n"
           "endif\n"
           "call create_new_sprite(2,\"Villager\",192,208,2,30,0,0,\"villager.txt\")\n"
           "end_script\n";
}

const char* HamletScript() {
    return "Riverside Hamlet, east of the meadow.\n"
           "\n"
           "onEnter()\n"
           "begin_script\n"
           "call create_new_sprite(2,\"Miller\",96,192,2,30,0,0,\"villager.txt\")\n"
           "call create_new_sprite(3,\"Weaver\",160,80,2,30,0,0,\"villager.txt\")\n"
           "end_script\n";
}

// Runs when a villager's hit points are gone.
const char* VillagerScript() {
    return "The villagers' own pieces.\n"
           "\n"
           "onDie()\n"
           "begin_script\n"
           "call showmsg(\"Ouch! A villager runs home to cool off.\",150)\n"
           "end_script\n";
}

// The folder must be new or empty: new-game never mixes its files with others.
void PrepareFolder(const fs::path& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec)) {
        if (!fs::is_directory(dir, ec)) throw platform::IOError("'" + dir.string() + "' exists and is not a folder");
        if (!fs::is_empty(dir, ec))
            throw platform::IOError("'" + dir.string() +
                                    "' is not empty; new-game writes only into a new or empty folder");
    }
    for (const char* sub : {"", "sprite", "anim", "tiles", "maps", "scripts", "music"}) {
        fs::create_directories(dir / sub, ec);
        if (ec) throw platform::IOError("cannot create folder '" + (dir / sub).string() + "': " + ec.message());
    }
}

} // namespace

int NewGameCommand(const Arguments& args) {
    if (args.empty()) throw UsageError("missing DIR");
    if (args.size() > 1) throw UsageError("too many arguments; new-game takes one DIR");
    if (!args[0].empty() && args[0][0] == '-') throw UsageError("unknown option '" + args[0] + "'");
    const fs::path dir = args[0];
    PrepareFolder(dir);

    DrawTileSet().SaveToFile((dir / "graf.dxg").string());
    platform::WaveList sounds;
    sounds.Items.push_back(MakeSpellSound());
    sounds.SaveToFile((dir / "snd.dxw").string());

    WriteText(dir / "image.txt", ImageTxt());
    WriteText(dir / "magic.txt", starter::MagicTxt());

    DrawSpriteSheet(Look::Hero).SaveToBmp((dir / "sprite" / kHeroSheet).string());
    DrawSpriteSheet(Look::Villager).SaveToBmp((dir / "sprite" / kVillagerSheet).string());
    DrawBalloon().SaveToBmp((dir / "sprite" / "baloon.bmp").string());
    for (int n = 1; n <= AnimatedTileCount; ++n)
        DrawAnimatedTile(n).SaveToBmp((dir / "anim" / AnimatedTileFile(n)).string());
    DrawGauge(true).SaveToBmp((dir / "tiles" / "gauge1.bmp").string());
    DrawGauge(false).SaveToBmp((dir / "tiles" / "gauge2.bmp").string());
    DrawSpellPicture().SaveToBmp((dir / "tiles" / kSpellPicture).string());

    for (const StarterMap& m : BuildStarterMaps())
        WriteBytes(dir / "maps" / m.FileName, m.Block.Bytes.data(), m.Block.Bytes.size());

    WriteText(dir / "scripts" / "main.txt", MainScript());
    WriteText(dir / "scripts" / "map.txt", MeadowScript());
    WriteText(dir / "scripts" / "east.txt", HamletScript());
    WriteText(dir / "scripts" / "villager.txt", VillagerScript());
    const std::string tune = starter::TuneMp3();
    WriteBytes(dir / "music" / "village.mp3", tune.data(), tune.size());

    std::printf("wrote a new game to %s\n", dir.string().c_str());
    return 0;
}

} // namespace tools
