// make-bundled-game DIR: the bundled game, "Willowbrook": four maps linked in all four
// directions, villagers, a slime, a spell, a day clock and music. Pictures and sound are
// drawn by the kit (tools/StarterArt.cpp, tools/BundledArt.cpp), the maps come from
// tools/BundledMaps.cpp; the music is rendered at build time by tools/music/make-music.sh.
// The scripts below keep to the safe side of the language: comparisons only with "=="
// and "<>" (the others show players a box), no function calls inside conditions, and
// no expression that starts with a minus sign.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Errors.h"
#include "tools/BundledArt.h"
#include "tools/BundledGame.h"
#include "tools/BundledMaps.h"
#include "tools/StarterArt.h"
#include "tools/StarterMaps.h"
#include "tools/ToolCommand.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

using namespace bundled;

constexpr const char* kSpellPicture = "spell.bmp";

std::string ImageTxt() {
    std::string s;
    s += "[Info]\n";
    s += "Anim=" + std::to_string(starter::kAnimFrames) + "\n";
    s += "TileSize=" + std::to_string(starter::kTileSize) + "\n";
    s += "SpriteAnim=" + std::to_string(starter::kSpriteAnim) + "\n";
    s += "AnimDelay=250\n";
    s += "CSprite=" + std::to_string(SheetCount) + "\n";
    s += "sndCount=1\n";
    s += "CATile=" + std::to_string(starter::AnimatedTileCount) + "\n";
    s += "MCount=1\n";
    s += "\n[Sprites]\n";
    for (int n = 1; n <= SheetCount; ++n) s += "Name" + std::to_string(n) + "=" + SheetFile(n) + "\n";
    s += "\n[Sound]\n";
    s += "Len1=1\n";
    s += "\n[ATiles]\n";
    for (int n = 1; n <= starter::AnimatedTileCount; ++n)
        s += "Name" + std::to_string(n) + "=" + starter::AnimatedTileFile(n) + "\n";
    s += "\n[IMagic]\n";
    s += std::string("Name1=") + kSpellPicture + "\n";
    return s;
}

// Script variables last for one piece only, so what the game must remember lives in
// sprites that never appear (they are never created, so they are never drawn, never
// wander and never die): sprite 64's SP counts the animation ticks of the day clock,
// sprite 63's SP is 1 once the slime is gone, sprite 62's SP holds one bit per place
// the player has found, and sprite 61's SP counts the map edges crossed.
const char* MainScript() {
    return "Willowbrook: the opening piece runs once, before the first map loads.\n"
           "\n"
           "onEnter()\n"
           "begin_script\n"
           "call randomize()\n"
           "call debugmsg(\"Day 1 - morning\")\n"
           "end_script\n";
}

// The day clock, shared by every map's loop piece: 240 ticks of 250 ms make a day of
// one minute, in four parts. The part that begins is written to the debug line, and
// the evening brings a line about the place the player is in.
std::string ClockPiece(const std::string& evening) {
    return "onLoop()\n"
           "begin_script\n"
           "t = sp_sp[64] + 1\n"
           "if (t==9600)\n"
           "t = 0\n"
           "endif\n"
           "sp_sp[64] = t\n"
           "day = t / 240 + 1\n"
           "phase = t % 240\n"
           "if (phase==0)\n"
           "call debugmsg(\"Day \" & day & \" - morning\")\n"
           "elseif (phase==60)\n"
           "call debugmsg(\"Day \" & day & \" - midday\")\n"
           "elseif (phase==120)\n"
           "call debugmsg(\"Day \" & day & \" - evening\")\n"
           "call showmsg(\"" +
           evening +
           "\",240)\n"
           "elseif (phase==180)\n"
           "call debugmsg(\"Day \" & day & \" - night\")\n"
           "endif\n"
           "# Coming in from the north leaves the player six pixels below the grid;\n"
           "# set it back on the cell it stands in.\n"
           "off = spy[1] % 16\n"
           "if (off==6)\n"
           "spy[1] = spy[1] - 6\n"
           "endif\n"
           "end_script\n";
}

// A place's entry piece ends the same way everywhere: its own tune, and a note the
// first time the player finds the place (bit is this place's bit of sprite 62's SP).
std::string Arrival(const std::string& tune, int bit, const std::string& found) {
    const std::string b = std::to_string(bit);
    return "seen = sp_sp[62]\n"
           "mine = seen / " +
           b +
           " % 2\n"
           "if (mine==0)\n"
           "sp_sp[62] = seen + " +
           b +
           "\n"
           "call showmsg(\"" +
           found +
           "\",240)\n"
           "endif\n"
           "call open_media(\"" +
           tune +
           "\")\n"
           "call play_media()\n";
}

// Leaving a place stops its tune and counts the crossing.
const char* ExitPiece() {
    return "onExit()\n"
           "begin_script\n"
           "call stop_media()\n"
           "sp_sp[61] = sp_sp[61] + 1\n"
           "end_script\n";
}

std::string Place(const std::string& about, const std::string& enterBody, const std::string& evening) {
    return about + "\n\nonEnter()\nbegin_script\n" + enterBody + "end_script\n\n" + ExitPiece() + "\n" +
           ClockPiece(evening);
}

std::string VillageScript() {
    const std::string x = std::to_string(kPlayerStartX), y = std::to_string(kPlayerStartY);
    return Place("Willowbrook, the village where the game begins.",
                 // The hero is made only once (a living hero has hit points), so coming
                 // back keeps its place, points and class.
                 "if (sp_hp[1]==0)\n"
                 "call create_new_sprite(1,\"Hero\"," +
                     x + "," + y +
                     ",1,100,60,0,\"\")\n"
                     "endif\n"
                     "call create_new_sprite(2,\"Mara\",256,64,2,40,0,0,\"villager.txt\")\n"
                     "call create_new_sprite(3,\"Elder Tobin\",112,128,3,40,0,0,\"villager.txt\")\n"
                     "call talk(3,\"Beware the slime in the southern woods!\")\n" +
                     Arrival("village.mp3", 1, "Willowbrook. Arrows walk, Shift casts, S shows your stats."),
                 "Evening falls over Willowbrook; lanterns glow in the windows.");
}

std::string MillScript() {
    return Place("The Old Mill, east of the village.",
                 "call create_new_sprite(4,\"Miller Hob\",64,128,4,40,0,0,\"villager.txt\")\n" +
                     Arrival("mill.mp3", 2, "The Old Mill: the miller grinds the village's grain."),
                 "The mill wheel creaks on through the dusk.");
}

std::string WoodsScript() {
    return Place("The Whispering Woods, south of the village.",
                 "if (sp_sp[63]==0)\n"
                 "call create_new_sprite(5,\"Slime\",208,208,5,10,0,0,\"slime.txt\")\n"
                 "endif\n" +
                     Arrival("woods.mp3", 4, "The Whispering Woods. Burn the brambles with your Fire Bolt!"),
                 "Night creeps between the trees. Something squelches nearby...");
}

std::string ShrineScript() {
    return Place("The Crystal Shrine, south of the mill and east of the woods.",
                 "call create_new_sprite(6,\"Keeper Ysolde\",96,160,6,40,0,0,\"villager.txt\")\n" +
                     Arrival("shrine.mp3", 8, "The Crystal Shrine. The crystals hum with old magic."),
                 "The crystals hum softly in the twilight.");
}

const char* VillagerScript() {
    return "The villagers' own pieces.\n"
           "\n"
           "onDie()\n"
           "begin_script\n"
           "call showmsg(\"Ouch! That was no slime. The villager runs home to cool off.\",200)\n"
           "end_script\n";
}

const char* SlimeScript() {
    return "The slime of the woods.\n"
           "\n"
           "onDie()\n"
           "begin_script\n"
           "sp_sp[63] = 1\n"
           "call showmsg(\"The slime bursts into a puddle of goo. The woods are safe again!\",300)\n"
           "end_script\n";
}

const char* MusicReadme() {
    return "The music of the bundled game is not kept here: the build renders it from\n"
           "tools/music/make-music.sh (sox and lame) into build/main/music/.\n";
}

} // namespace

int MakeBundledGameCommand(const Arguments& args) {
    if (args.size() != 1) throw UsageError("make-bundled-game takes one DIR");
    if (!args[0].empty() && args[0][0] == '-') throw UsageError("unknown option '" + args[0] + "'");
    const fs::path dir = args[0];
    for (const char* sub : {"", "sprite", "anim", "tiles", "maps", "scripts", "music"}) {
        std::error_code ec;
        fs::create_directories(dir / sub, ec);
        if (ec) throw platform::IOError("cannot create folder '" + (dir / sub).string() + "': " + ec.message());
    }

    DrawTileSet().SaveToFile((dir / "graf.dxg").string());
    platform::WaveList sounds;
    sounds.Items.push_back(starter::MakeSpellSound());
    sounds.SaveToFile((dir / "snd.dxw").string());

    WriteText(dir / "image.txt", ImageTxt());
    WriteText(dir / "magic.txt", starter::MagicTxt());

    for (int n = 1; n <= SheetCount; ++n) DrawSheet(n).SaveToBmp((dir / "sprite" / SheetFile(n)).string());
    starter::DrawBalloon().SaveToBmp((dir / "sprite" / "baloon.bmp").string());
    for (int n = 1; n <= starter::AnimatedTileCount; ++n)
        starter::DrawAnimatedTile(n).SaveToBmp((dir / "anim" / starter::AnimatedTileFile(n)).string());
    starter::DrawGauge(true).SaveToBmp((dir / "tiles" / "gauge1.bmp").string());
    starter::DrawGauge(false).SaveToBmp((dir / "tiles" / "gauge2.bmp").string());
    starter::DrawSpellPicture().SaveToBmp((dir / "tiles" / kSpellPicture).string());

    for (const BundledMap& m : BuildBundledMaps())
        WriteBytes(dir / "maps" / m.FileName, m.Block.Bytes.data(), m.Block.Bytes.size());

    WriteText(dir / "scripts" / "main.txt", MainScript());
    WriteText(dir / "scripts" / "map.txt", VillageScript());
    WriteText(dir / "scripts" / "mill.txt", MillScript());
    WriteText(dir / "scripts" / "woods.txt", WoodsScript());
    WriteText(dir / "scripts" / "shrine.txt", ShrineScript());
    WriteText(dir / "scripts" / "villager.txt", VillagerScript());
    WriteText(dir / "scripts" / "slime.txt", SlimeScript());
    WriteText(dir / "music" / "README", MusicReadme());

    std::printf("wrote the bundled game to %s\n", dir.string().c_str());
    return 0;
}

} // namespace tools
