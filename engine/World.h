#pragma once
// The world state: one map, 64 sprites, 32 spells, the message line, the game-data
// folder and the tile size. Plain tables shared by every subsystem, zero-filled at
// program start (ResetWorld restores that state for tests).

#include <array>
#include <cstdint>
#include <cstring>
#include <string>

// Tile codes: 0..999 tile-set pictures, 1000..1031 animated tiles (code - 999),
// EmptyTile draws nothing and lets the over-layer show.
constexpr int16_t EmptyTile = 9999;
// The tile pass logs a tile code that names no picture once per map, under this key
// followed by the code; loading a map forgets those keys.
inline constexpr const char* kTileLogPrefix = "tile:";
inline std::string TileLogKey(int code) { return kTileLogPrefix + std::to_string(code); }
constexpr int kFieldCells = 20; // the field is 20 x 20 tiles
constexpr int kMaxSprites = 64;
constexpr int kMaxSpells = 32;

struct Sprite {
    std::string Name;
    std::string CharClass;
    int16_t X = 0;
    int16_t Y = 0;
    int16_t FrameX = 0;
    int16_t Picture = 0;
    uint8_t Active = 0;
    uint8_t Moving = 0;
    int16_t StepX = 0;
    int16_t StepY = 0;
    int16_t Direction = 0; // 0 left, 1 right, 2 up, 3 down, 5 standing
    int16_t Facing = 0;
    int16_t HP = 0;
    int16_t SP = 0;
    int16_t Strength = 0;
    int16_t Magic = 0;
    int16_t Dexterity = 0;
    int16_t Extra = 0;
    uint8_t Talking = 0;
    uint8_t Hurt = 0;
    std::string Script; // at most 255 characters
    std::string TalkText;
};

struct Magic_Type {
    std::string Name;
    int16_t Power = 0;
    int16_t Damage = 0;
    int16_t Cost = 0;
    uint8_t SpellType = 0;
};

// The current map: the 6080 bytes of a map file, byte for byte (little-endian, every
// grid column by column, cell (c, r) at element c*20 + r).
struct TMapBlock {
    static constexpr int Size = 6080;
    static constexpr int LayersOffset = 0; // 3 layers of 400 int16 tile codes
    static constexpr int WalkGridOffset = 2400;
    static constexpr int VerticalGridOffset = 2800;
    static constexpr int SpareGrid1Offset = 3200;
    static constexpr int NorthMapOffset = 3600;
    static constexpr int SouthMapOffset = 3856;
    static constexpr int EastMapOffset = 4112;
    static constexpr int WestMapOffset = 4368;
    static constexpr int MapTitleOffset = 4624;
    static constexpr int SpareGrid2Offset = 4880;
    static constexpr int SpellGridOffset = 5280;
    static constexpr int SpareGrid3Offset = 5680;

    std::array<uint8_t, Size> Bytes{};

    // Raw reads at a computed offset. Grid and over-layer tests compute offsets for
    // cells just outside the field and land in neighbouring data on purpose; an offset
    // outside the block reads as 0.
    uint8_t ByteAt(long offset) const { return offset >= 0 && offset < Size ? Bytes[static_cast<size_t>(offset)] : 0; }
    int16_t Int16At(long offset) const { return static_cast<int16_t>(ByteAt(offset) | (ByteAt(offset + 1) << 8)); }
    // Grid G (its offset) at cell (c, r), with c and r as they are.
    uint8_t Grid(int gridOffset, int c, int r) const { return ByteAt(gridOffset + 20L * c + r); }

    // Layer L = 1..3 at cell (c, r) inside the field.
    int16_t Layer(int L, int c, int r) const { return Int16At((L - 1) * 800L + 40L * c + 2L * r); }
    void SetLayer(int L, int c, int r, int16_t code) {
        const long o = (L - 1) * 800L + 40L * c + 2L * r;
        Bytes[o] = static_cast<uint8_t>(code & 0xFF);
        Bytes[o + 1] = static_cast<uint8_t>((code >> 8) & 0xFF);
    }
    // A text field: a length byte and up to 255 characters.
    std::string Text(int offset) const {
        return std::string(reinterpret_cast<const char*>(&Bytes[offset + 1]), Bytes[offset]);
    }
    void SetText(int offset, const std::string& text) {
        const size_t n = text.size() > 255 ? 255 : text.size();
        Bytes[offset] = static_cast<uint8_t>(n);
        std::memcpy(&Bytes[offset + 1], text.data(), n);
    }
    std::string NorthMap() const { return Text(NorthMapOffset); }
    std::string SouthMap() const { return Text(SouthMapOffset); }
    std::string EastMap() const { return Text(EastMapOffset); }
    std::string WestMap() const { return Text(WestMapOffset); }
    std::string MapTitle() const { return Text(MapTitleOffset); }
};

// Tables numbered from 1 as the engine counts them; element 0 is unused.
extern std::array<Sprite, kMaxSprites + 1> Sprites;
extern std::array<Magic_Type, kMaxSpells + 1> Spells;
extern TMapBlock MapBlock;
extern std::string MessageText;
extern int32_t MessageTime;
extern std::string DataDir; // the game-data folder, ending with a separator
extern uint8_t TileSize;

// Back to the zero-filled state of program start.
void ResetWorld();
