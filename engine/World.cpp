/*
 * Defines the shared world tables and values, and ResetWorld, which refills each one with its
 * default-constructed or zero value.
 */
#include "engine/World.h"

std::array<Sprite, kMaxSprites + 1> Sprites;
std::array<Magic_Type, kMaxSpells + 1> Spells;
TMapBlock MapBlock;
std::string MessageText;
int32_t MessageTime = 0;
std::string DataDir;
uint8_t TileSize = 0;

void ResetWorld() {
    Sprites.fill(Sprite{});
    Spells.fill(Magic_Type{});
    MapBlock = TMapBlock{};
    MessageText.clear();
    MessageTime = 0;
    DataDir.clear();
    TileSize = 0;
}
