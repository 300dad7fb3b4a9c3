// The animation tick, the wandering tick, the audio error box and shutdown.

#include <string>

#include "audio/Bass.h"
#include "engine/Form1.h"
#include "engine/TableCount.h"
#include "platform/Random.h"

namespace {

constexpr const char* kCaption = "Tolvek Engine v1.0";

// SP regained per wandering tick by the player's Magic. Magic of exactly 50 falls in
// the middle band (+5), the band it closes.
int16_t RegenerationFor(int16_t magic) {
    if (magic <= 10) return 1;
    if (magic <= 50) return 5;
    return 25;
}

} // namespace

void TForm1::Timer1Timer() {
    // 1. The next frame of every animated tile.
    if (AnimFrame == int64_t(Anim) - 1) AnimFrame = 0;              // Anim comes from image.txt: any 32-bit value
    else AnimFrame = static_cast<int32_t>(uint32_t(AnimFrame) + 1); // wraps as a 32-bit count
    // 2.
    SetLabel(3, std::to_string(Sprites[2].HP));
    // 3.
    SetCaption(std::string(kCaption) + " - " + std::to_string(Platform.FrameRate()));
    // 4. The current map's loop piece.
    if (!CurrentMap.empty()) RunEvent(CurrentMap, "onLoop");
}

void TForm1::Timer2Timer() {
    // 1. The other sprites wander; the generator is re-seeded after each slot.
    for (int n = 2; n <= kMaxSprites; ++n) {
        if (Sprites[n].Active) RandomWalk(static_cast<uint8_t>(n));
        platform::Randomize();
    }
    // 2. The player's SP regenerate unless exactly 100; the frame cuts them to 100.
    Sprite& p = Sprites[1];
    if (p.SP != 100) p.SP = static_cast<int16_t>(p.SP + RegenerationFor(p.Magic));
}

void TForm1::ShowBassError(const std::string& message) {
    // The code is shown without a sign: -1 reads 4294967295.
    const uint32_t code = static_cast<uint32_t>(BASS_ErrorGetCode());
    Platform.MessageBox(platform::BoxKind::Audio, "Error", message + "\r\n(Error code: " + std::to_string(code) + ")");
}

void TForm1::FormClose() {
    if (Closed) return;
    // 1.
    DXTimer1.Enabled = false;
    Timer1.Enabled = false;
    Timer2.Enabled = false;
    // The counts are read again from image.txt to know how many surfaces to free.
    const auto count = [this](const char* key, int tableSize) {
        return TableCount(ImageIni ? ImageIni->ReadInteger("Info", key, 1) : 1, tableSize);
    };
    // 2 - 6. Surfaces; freeing one never created does nothing.
    for (int n = 1, last = count("CSprite", 64); n <= last; ++n) SpriteSheets[n] = platform::Surface();
    for (int L = 1; L <= 3; ++L) LayerSurfaces[L] = platform::Surface();
    for (int n = 1, last = count("CATile", 32); n <= last; ++n) AnimTiles[n] = platform::Surface();
    HudSurface = platform::Surface();
    BalloonSurface = platform::Surface();
    BalloonPicture = platform::Surface();
    Gauges[1] = platform::Surface();
    Gauges[2] = platform::Surface();
    for (int n = 1, last = count("MCount", 32); n <= last; ++n) MagicImages[n] = platform::Surface();
    // 7.
    ImageIni.reset();
    // 8. The audio library; results are ignored.
    BASS_Stop();
    BASS_StreamFree(StreamHandle);
    for (int i = 0; i < MusicCount && i < static_cast<int>(MusicHandles.size()); ++i) BASS_MusicFree(MusicHandles[i]);
    BASS_Free();
    BASS_CDFree();
    // 9. The caller ends the program with exit code 0.
    Closed = true;
}
