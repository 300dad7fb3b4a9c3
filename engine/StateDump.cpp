// The world state as one JSON object: what headless runs report at their end.

#include <sstream>

#include "engine/Form1.h"
#include "platform/Text.h"

namespace {

// Converts engine text to UTF-8 and then to a quoted, escaped JSON string, so each field is
// written after its key with no quotes of its own.
std::string Str(const std::string& text8) { return platform::JsonString(platform::ToUtf8(text8)); }
// JSON booleans; a bool streamed directly would print as 1 or 0.
const char* Bool(bool b) { return b ? "true" : "false"; }

} // namespace

std::string TForm1::StateJson() const {
    std::ostringstream j;
    // TileSize and the uint8_t sprite and spell fields are cast to int so they stream as numbers
    // rather than as characters.
    j << "{\"Caption\": " << Str(Caption) << ", \"Label1\": " << Str(Label1) << ", \"Label2\": " << Str(Label2)
      << ", \"Label3\": " << Str(Label3) << ", \"CurrentMap\": " << Str(CurrentMap)
      << ", \"MapTitle\": " << Str(MapBlock.MapTitle()) << ", \"MessageText\": " << Str(MessageText)
      << ", \"MessageTime\": " << MessageTime << ", \"Anim\": " << Anim << ", \"AnimFrame\": " << AnimFrame
      << ", \"TileSize\": " << int(TileSize) << ", \"StatsShown\": " << Bool(StatsShown)
      << ", \"StatsCountdown\": " << StatsCountdown << ", \"EffectPhase\": " << EffectPhase
      << ", \"LastCastTick\": " << LastCastTick << ", \"FrameTimerEnabled\": " << Bool(DXTimer1.Enabled)
      << ", \"CursorCount\": " << CursorCount << ", \"StreamHandle\": " << StreamHandle
      << ", \"MusicCount\": " << MusicCount;
    // Three arrays of 400 codes, one per layer, in the order cell = c * 20 + r, column by column.
    // For example, element 21 is column 1, row 1.
    j << ", \"MapLayers\": [";
    for (int L = 1; L <= 3; ++L) {
        j << (L > 1 ? ", [" : "[");
        for (int cell = 0; cell < 400; ++cell) j << (cell ? ", " : "") << MapBlock.Layer(L, cell / 20, cell % 20);
        j << "]";
    }
    j << "], \"Sprites\": [";
    // Sprites 1 to kMaxSprites only; element 0 of the table is unused and is left out.
    for (int n = 1; n <= kMaxSprites; ++n) {
        const Sprite& s = Sprites[n];
        j << (n > 1 ? ", " : "") << "{\"Name\": " << Str(s.Name) << ", \"CharClass\": " << Str(s.CharClass)
          << ", \"X\": " << s.X << ", \"Y\": " << s.Y << ", \"FrameX\": " << s.FrameX << ", \"Picture\": " << s.Picture
          << ", \"Active\": " << int(s.Active) << ", \"Moving\": " << int(s.Moving) << ", \"StepX\": " << s.StepX
          << ", \"StepY\": " << s.StepY << ", \"Direction\": " << s.Direction << ", \"Facing\": " << s.Facing
          << ", \"HP\": " << s.HP << ", \"SP\": " << s.SP << ", \"Strength\": " << s.Strength
          << ", \"Magic\": " << s.Magic << ", \"Dexterity\": " << s.Dexterity << ", \"Extra\": " << s.Extra
          << ", \"Talking\": " << int(s.Talking) << ", \"Hurt\": " << int(s.Hurt) << ", \"Script\": " << Str(s.Script)
          << ", \"TalkText\": " << Str(s.TalkText) << "}";
    }
    j << "], \"Spells\": [";
    // Spells 1 to kMaxSpells, again skipping the unused element 0.
    for (int k = 1; k <= kMaxSpells; ++k) {
        const Magic_Type& m = Spells[k];
        j << (k > 1 ? ", " : "") << "{\"Name\": " << Str(m.Name) << ", \"Power\": " << m.Power
          << ", \"Damage\": " << m.Damage << ", \"Cost\": " << m.Cost << ", \"SpellType\": " << int(m.SpellType) << "}";
    }
    // Closes the Spells array and the outer object, so the result is a single JSON object on one
    // line.
    j << "]}";
    return j.str();
}
