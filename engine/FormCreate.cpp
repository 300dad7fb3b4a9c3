// Start-up: from an empty world to a running game, in the window's creation handler.

#include <cstdlib>
#include <string>

#include "audio/Bass.h"
#include "engine/Form1.h"
#include "engine/TableCount.h"
#include "engine/GameFolder.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

using platform::EngineError;
using platform::kMagenta;

namespace {

// The library version the engine was written against: 1.5 (minor in the high word).
constexpr uint32_t kRequiredAudioVersion = 0x00050001;

// Loads the picture `name` of the game folder (a Windows path such as "sprite\\hero.bmp").
// A name that leaves the folder is refused (and logged) like a missing file.
void LoadPicture(platform::Surface& surface, const std::string& name) {
    const std::string path = platform::ResolveGamePath(DataDir, name);
    if (path.empty())
        throw platform::IOError("Cannot open picture file \"" + platform::ResolvePath(DataDir + name) + "\"");
    surface.LoadFromFile(path);
    surface.TransparentColor = kMagenta;
}

// A numbered picture of image.txt: [section] NameN in `folder`. An empty name would
// name the folder itself; it is reported as what it is.
void LoadNamedPicture(platform::Surface& surface, const platform::IniFile& ini, const char* section,
                      const std::string& folder, int n) {
    const std::string key = "Name" + std::to_string(n);
    const std::string name = ini.ReadString(section, key, "");
    if (name.empty())
        throw EngineError(std::string("No picture is named for ") + key + " in [" + section + "] of image.txt");
    LoadPicture(surface, folder + name);
}

} // namespace

TForm1::TForm1(platform::Backend& backend) : Platform(backend) {
    DXTimer1.Interval = 0;
    DXTimer1.Enabled = false;
    DXTimer1.OnTimer = [this] { DXTimer1Timer(); };
    Timer1.Interval = 500;
    Timer1.Enabled = true;
    Timer1.OnTimer = [this] { Timer1Timer(); };
    Timer2.Interval = 1000;
    Timer2.Enabled = true;
    Timer2.OnTimer = [this] { Timer2Timer(); };
}

TForm1::~TForm1() {
    if (Form1 == this) Form1 = nullptr;
}

void TForm1::SetCaption(const std::string& text) {
    Caption = text;
    Platform.SetCaption(text);
}

void TForm1::SetLabel(int n, const std::string& text) {
    (n == 1 ? Label1 : n == 2 ? Label2 : Label3) = text;
    Platform.SetLabel(n, text);
}

bool TForm1::FormCreate() {
    bool sized = false;
    bool ok = true;
    try {
        // 1. The drawing area exists from the window's creation (the back end).
        // 2. DataDir is set by the caller (the command line).
        // 3. The tile set and the sound set.
        Tileset.LoadFromFile(platform::ResolvePath(DataDir + "graf.dxg"));
        sndFX.LoadFromFile(platform::ResolvePath(DataDir + "snd.dxw"));
        // 4. image.txt stays open until shutdown.
        ImageIni = std::make_unique<platform::IniFile>(platform::ResolvePath(DataDir + "image.txt"));
        const platform::IniFile& ini = *ImageIni;
        // 5, 6. Animation frames, tile size, sprite frames.
        Anim = ini.ReadInteger("Info", "Anim", 1);
        TileSize = static_cast<uint8_t>(ini.ReadInteger("Info", "TileSize", TileSize));
        SpriteAnim = static_cast<uint8_t>(ini.ReadInteger("Info", "SpriteAnim", 2));
        FixedWalk = ini.ReadBool("Info", "FixedWalk", false);
        // Every position of the engine divides by the tile size.
        if (TileSize == 0) throw EngineError("TileSize in image.txt must be between 1 and 255");
        const int F = TileSize * 20;
        // 7. Window and drawing area follow the tile size.
        Platform.OpenWindow(F + 230, F + 40, F);
        sized = true;
        // 8. The animation tick. A negative AnimDelay becomes an interval above the
        // largest the loop runs; the timer queue takes it as the largest (TimerQueue.h).
        Timer1.Interval = static_cast<uint32_t>(ini.ReadInteger("Info", "AnimDelay", 500));
        // 9. The spell table.
        LoopMagic();
        // 10.
        StatsShown = false;
        LastCastTick = Platform.TickCount();
        // 11. Sprite sheets.
        const int sheets = TableCount(ini.ReadInteger("Info", "CSprite", 1), 64);
        for (int n = 1; n <= sheets; ++n) LoadNamedPicture(SpriteSheets[n], ini, "Sprites", "sprite\\", n);
        // 12. The talk balloon.
        LoadPicture(BalloonSurface, "sprite\\baloon.bmp");
        BalloonPicture = BalloonSurface;
        // 13. Sound lengths.
        const int sounds = TableCount(ini.ReadInteger("Info", "sndCount", 1), 32);
        for (int n = 1; n <= sounds; ++n)
            SoundLen[n] = static_cast<int16_t>(ini.ReadInteger("Sound", "Len" + std::to_string(n), 1));
        // 14. No map yet: every cell empty.
        for (int L = 1; L <= 3; ++L)
            for (int c = 0; c < 20; ++c)
                for (int r = 0; r < 20; ++r) MapBlock.SetLayer(L, c, r, EmptyTile);
        // 15, 16. Layer surfaces and the status overlay.
        for (int L = 1; L <= 3; ++L) {
            LayerSurfaces[L].SetSize(F, F);
            LayerSurfaces[L].Fill(kMagenta);
            LayerSurfaces[L].TransparentColor = kMagenta;
        }
        HudSurface.SetSize(F, F);
        HudSurface.Fill(kMagenta);
        HudSurface.TransparentColor = kMagenta;
        // 17. Animated tiles.
        const int animTiles = TableCount(ini.ReadInteger("Info", "CATile", 1), 32);
        for (int n = 1; n <= animTiles; ++n) LoadNamedPicture(AnimTiles[n], ini, "ATiles", "anim\\", n);
        // 18. The bar pictures.
        for (int n = 1; n <= 2; ++n) LoadPicture(Gauges[n], "tiles\\gauge" + std::to_string(n) + ".bmp");
        // 19. Spell pictures.
        const int magicImages = TableCount(ini.ReadInteger("Info", "MCount", 1), 32);
        for (int n = 1; n <= magicImages; ++n) LoadNamedPicture(MagicImages[n], ini, "IMagic", "tiles\\", n);
        // 20.
        AnimFrame = 0;
        MusicCount = 0;
        StreamHandle = 0;
        // 21. The audio library: only a wrong version ends the program.
        if (BASS_GetVersion() != kRequiredAudioVersion) {
            ShowBassError("BASS version 1.5 was not loaded");
            std::exit(0);
        }
        if (!BASS_Init(-1, 44100, 0, nullptr)) ShowBassError("Can't initialize digital sound system");
        if (!BASS_CDInit(nullptr, BASS_CD_FLAG)) ShowBassError("Can't initialize CD system");
        BASS_Start();
        // 22. The opening piece, 23. the first map.
        RunEvent("main.txt", "onEnter");
        LoadMap("map.txt");
        // 24. Frames from the next idle moment on.
        DXTimer1.Enabled = true;
    } catch (const std::exception& e) {
        // Start-up ends at the failing step; the window opens with what was set up.
        Platform.MessageBox(platform::BoxKind::Error, "Tolvek", platform::ErrorText(e));
        ok = false;
    }
    if (!sized) Platform.OpenWindow(550, 360, 0);
    return ok;
}
