#pragma once
// The main window TForm1 and its single instance Form1: the surfaces, counters and
// audio handles start-up creates, and every operation of the engine shell. The
// operations are implemented by topic across the folders:
//   engine/FormCreate.cpp   FormCreate                     (start-up)
//   engine/FrameLoop.cpp    DXTimer1Timer, ShowMsg          (one frame)
//   engine/Input.cpp        InputStep                       (player input, crossings)
//   engine/Timers.cpp       Timer1Timer, Timer2Timer, FormClose, ShowBassError
//   world/LoadMap.cpp       LoadMap
//   world/Sprites.cpp       DrawSprites, RandomWalk, CreateChar, Button1Click
//   magic/Magic.cpp         LoopMagic, CastMagic, MagicDamage
//   script/RunPiece.cpp     RunPiece
//   audio/Music.cpp         OpenMP3 .. StopIT, Button2Click

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/World.h"
#include "platform/ImageList.h"
#include "platform/Platform.h"
#include "platform/Settings.h"
#include "platform/Surface.h"

class ScriptValue;

class TForm1 {
public:
    explicit TForm1(platform::Backend& backend);
    ~TForm1();

    // ---- Components --------------------------------------------------------------
    platform::Backend& Platform; // window, drawing area DXDraw1, input DXInput1
    platform::ImageList Tileset; // graf.dxg
    platform::WaveList sndFX;    // snd.dxw
    platform::Timer DXTimer1;    // the frame timer
    platform::Timer Timer1;      // the animation tick
    platform::Timer Timer2;      // wandering and regeneration
    // The input states as InputStep last updated them; kept while the player steps,
    // when they are not updated, so the buttons act on them.
    platform::InputStates LastInput;
    std::string Caption = "Tolvek Engine v1.0";
    std::string Label1 = "Label1", Label2 = "Label2", Label3 = "Label3";
    void SetCaption(const std::string& text);
    void SetLabel(int n, const std::string& text);

    // ---- Fields, in the form's order ------------------------------------------------
    std::array<platform::Surface, 33> AnimTiles; // 1..32
    int32_t AnimFrame = 0;
    int32_t Anim = 0;
    std::array<platform::Surface, 4> LayerSurfaces; // 1..3
    std::array<platform::Surface, 3> Gauges;        // 1 SP bar, 2 HP bar
    platform::Surface BalloonSurface;
    platform::Surface BalloonPicture;              // baloon.bmp as loaded: each talker starts from it
    std::array<platform::Surface, 33> MagicImages; // 1..32
    std::array<int16_t, 33> SoundLen{};            // 1..32, seconds
    uint32_t LastCastTick = 0;
    int32_t EffectPhase = 0;
    int16_t StatsCountdown = 0;
    bool StatsShown = false;
    bool FixedWalk = false;
    std::string CurrentMap;
    std::unique_ptr<platform::IniFile> ImageIni;
    std::array<platform::Surface, 65> SpriteSheets; // 1..64
    uint8_t SpriteAnim = 0;
    std::array<uint32_t, 129> MusicHandles{}; // 0..128
    int32_t MusicCount = 0;
    uint32_t StreamHandle = 0;
    platform::Surface HudSurface;
    int CursorCount = 0; // the cursor's display count

    // ---- Operations -------------------------------------------------------------------
    // Start-up; returns false when it ended early (the error was shown).
    bool FormCreate();
    void DXTimer1Timer();
    // The tile pass over layer L (1..3) of the current map.
    void DrawTileLayer(int L);
    void InputStep();
    void Timer1Timer();
    void Timer2Timer();
    void FormClose();
    void ShowMsg();
    void ShowBassError(const std::string& message);

    void LoadMap(const std::string& name);
    void DrawSprites();
    void RandomWalk(uint8_t n);
    void CreateChar(Sprite& sprite);
    void Button1Click();

    void LoopMagic();
    void CastMagic();
    void MagicDamage(uint8_t caster, int32_t x, int32_t y, int32_t width, int32_t height, int16_t damage);

    void RunPiece(const std::string& fileName, const std::string& pieceName, const ScriptValue& argument);
    // RunPiece with the integer 0, as every engine event passes it.
    void RunEvent(const std::string& fileName, const std::string& pieceName);

    void OpenMP3(const std::string& name);
    void PlayMP3();
    void StopMP3();
    void OpenIT(const std::string& name);
    void PlayIT();
    void StopIT();
    void Button2Click();

    // The world state as one JSON object (the headless state dump).
    std::string StateJson() const;

    // Set once FormClose has run: nothing of the engine runs after it.
    bool Closed = false;

    // What the tile pass drew on each layer surface (engine/FrameLoop.cpp): a static
    // tile still on its cell, with nothing drawn over the layer since, is not drawn again.
    struct DrawnTile {
        uint64_t picture = 0; // the picture's stamp; 0: nothing known of the cell
        uint32_t key = 0;     // its transparent colour
        int16_t code = 0;
        bool transparent = false;
    };
    struct DrawnLayer {
        uint64_t layerStamp = 0; // the layer's stamp when the pass left it
        int tileSize = 0;
        std::array<DrawnTile, 400> cells{}; // cell (c, r) at c * 20 + r
    };
    std::array<DrawnLayer, 4> DrawnLayers; // 1..3
};

// The one main window; null before it is created and after it is destroyed.
extern TForm1* Form1;
