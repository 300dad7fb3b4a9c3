// Spells: the table from magic.txt, casting spell 1 in the player's facing direction,
// and what a spell's area does to the map and the sprites.

#include <cstdint>
#include <string>

#include "audio/Bass.h"
#include "engine/Form1.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Settings.h"

namespace {

// The profile reader strips trailing blanks from a default, so the default name " "
// that magic.txt's reader passes arrives as the empty text.
constexpr const char* kDefaultSpellName = "";
constexpr int32_t kDefaultMagicCount = 1;
constexpr int32_t kDefaultSpellType = 2;
constexpr int32_t kDefaultManaCost = 50;

// Power = the player's Magic div 10 + 5.
constexpr int kPowerDivisor = 10;
constexpr int kPowerBase = 5;

// The up, down and right strips are 32 pixels per point of Power whatever the tile
// size; only the left strip follows it (2 * T * Power). Both agree at T = 16.
constexpr int kFixedStripUnit = 32;

// The spell picture's four strips (left, top, right, bottom).
constexpr platform::Rect kStripRight{0, 0, 96, 48};
constexpr platform::Rect kStripLeft{0, 48, 96, 96};
constexpr platform::Rect kStripUp{96, 0, 144, 96};
constexpr platform::Rect kStripDown{144, 0, 192, 96};

// The horizontal wave of the spell picture: 2 pixels wide, 80 rows long, its phase
// moving 4/256 of a period with every cast.
constexpr int kWaveAmplitude = 2;
constexpr int kWaveLength = 80;
constexpr int kWavePhaseStep = 4;

// EffectPhase starts over when it equals 10000 * a fresh random fraction exactly: in
// practice only when both are 0.
constexpr double kPhaseResetScale = 10000.0;

// The spell sound plays at -10 dB (hundredths of a decibel).
constexpr int kSpellVolume = -1000;

// Marked tiles (SpellGrid exactly 1) turn into animated tile 6.
constexpr uint8_t kSpellGridMark = 1;
constexpr int16_t kSpellTile = 1005;

// A sprite in the area is hit when the nearest integer to 3x exceeds 2: one in six.
constexpr int kHitRoll = 3;
constexpr int kHitAbove = 2;

inline int16_t Wrap16(int v) { return static_cast<int16_t>(v); }

} // namespace

void TForm1::LoopMagic() {
    const platform::IniFile ini(platform::ResolvePath(DataDir + "magic.txt"));
    const int16_t count = Wrap16(ini.ReadInteger("Info", "MagicCount", kDefaultMagicCount));
    if (count <= 0) return;
    // The table has 32 entries; further spells in the file are not read.
    const int last = count < kMaxSpells ? count : kMaxSpells;
    for (int k = 1; k <= last; ++k) {
        const std::string n = std::to_string(k);
        Magic_Type& spell = Spells[k];
        spell.Name = ini.ReadString("Magic", "Name" + n, kDefaultSpellName);
        spell.SpellType = static_cast<uint8_t>(ini.ReadInteger("Magic", "Type" + n, kDefaultSpellType));
        spell.Power = Wrap16(Sprites[1].Magic / kPowerDivisor + kPowerBase);
        // Worked out wide: ManaCost may be any 32-bit value; the low 16 bits are kept.
        spell.Cost = static_cast<int16_t>(ini.ReadInteger("Magic", "ManaCost" + n, kDefaultManaCost) - spell.Power + 1);
    }
}

void TForm1::CastMagic() {
    Magic_Type& spell = Spells[1];
    const Sprite& player = Sprites[1];
    const int P = spell.Power;
    const int T = TileSize;
    const int PX = player.X;
    const int PY = player.Y;

    spell.Damage = Wrap16(2 * P);

    // The strip next to the player in its facing direction, and its area.
    platform::Rect src{}, dst{};
    bool facingKnown = true;
    switch (player.Facing) {
    case 0:
        src = kStripLeft;
        dst = {PX - 2 * T * P, PY, PX, PY + T};
        break;
    case 1:
        src = kStripRight;
        dst = {PX + T, PY, PX + T + kFixedStripUnit * P, PY + T};
        break;
    case 2:
        src = kStripUp;
        dst = {PX, PY - kFixedStripUnit * P, PX + T, PY};
        break;
    case 3:
        src = kStripDown;
        dst = {PX, PY + T, PX + T, PY + T + kFixedStripUnit * P};
        break;
    default:
        facingKnown = false; // draws nothing and hits nothing
        break;
    }
    if (facingKnown) {
        const int phase = static_cast<int>(static_cast<uint32_t>(EffectPhase) * kWavePhaseStep);
        Platform.BackBuffer().WaveDraw(dst, MagicImages[1], src, kWaveAmplitude, kWaveLength, phase);
        MagicDamage(1, dst.Left, dst.Top, dst.Width(), dst.Height(), spell.Damage);
    }

    // The wave's phase moves on with every cast (see kPhaseResetScale).
    platform::Randomize();
    const double x = platform::RandomFraction();
    if (static_cast<double>(EffectPhase) == kPhaseResetScale * x) EffectPhase = 0;
    else EffectPhase = static_cast<int32_t>(static_cast<uint32_t>(EffectPhase) + 1u);

    // Sound and cost come once per SoundLen[1] seconds; the strip hits in every frame.
    const uint32_t now = Platform.TickCount();
    const int64_t sinceLastCast = static_cast<uint32_t>(now - LastCastTick);
    const bool due = SoundLen[1] < 0 || int64_t{SoundLen[1]} * 1000 <= sinceLastCast;
    if (due && spell.Power >= 1) {
        LastCastTick = now;
        // A sound set without waves still pays for the cast, silently.
        if (sndFX.Count() > 0) AudioPlayWave(sndFX.Items[0], kSpellVolume);
        Sprites[1].SP = Wrap16(Sprites[1].SP - spell.Cost);
    }
}

void TForm1::MagicDamage(uint8_t caster, int32_t x, int32_t y, int32_t width, int32_t height, int16_t damage) {
    // The corner is raised into the field before the far edges are computed, so an area
    // reaching past the left or top edge grows toward the right or bottom.
    const int64_t left = x < 0 ? 0 : x;
    const int64_t top = y < 0 ? 0 : y;
    const int64_t right = left + width;
    const int64_t bottom = top + height;
    const auto inside = [&](int64_t px, int64_t py) {
        return left <= px && px <= right && top <= py && py <= bottom; // edges included
    };

    const int T = TileSize;
    for (int i = 0; i < kFieldCells; ++i) {
        for (int j = 0; j < kFieldCells; ++j) {
            if (inside(int64_t{i} * T, int64_t{j} * T) &&
                MapBlock.Grid(TMapBlock::SpellGridOffset, i, j) == kSpellGridMark)
                MapBlock.SetLayer(2, i, j, kSpellTile);
        }
    }

    for (int k = 1; k <= kMaxSprites; ++k) {
        Sprite& s = Sprites[k];
        if (s.HP <= 0 || k == caster) continue;
        if (!inside(s.X, s.Y)) continue;
        if (platform::RandomRound(kHitRoll) > kHitAbove) {
            s.HP = Wrap16(s.HP - damage);
            s.Hurt = 1;
        }
    }
}
