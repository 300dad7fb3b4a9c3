#pragma once
// Maps and tile sets for the Tiled map editor: TMX maps and external TSX tilesets.
// docs/tools.md describes the layers, properties and tilesets the kit uses.

#include <map>
#include <string>

#include "engine/World.h"

namespace tools::tmx {

// The tile layers of a map in Tiled, in drawing order.
inline constexpr const char* kLayerNames[6] = {"Layer 1", "Layer 2", "Layer 3", "Walk", "Vertical", "Spell"};
// The tileset of grid values, written beside the game's tileset.
inline constexpr const char* kGridTilesetFile = "tolvek-grids.tsx";
inline constexpr const char* kGridImageFile = "tolvek-grids.png";

// A tileset as the kit reads it: tile size and the tiles that stand for a tile code
// (property "code") or a grid value (property "value").
struct Tileset {
    std::string Name;
    int TileWidth = 0;
    int TileHeight = 0;
    int TileCount = 0;
    std::map<int, int> Codes;  // tile id -> tile code
    std::map<int, int> Values; // tile id -> grid byte
};

// Reads a .tsx file. Throws std::runtime_error naming the file.
Tileset ReadTileset(const std::string& path);
// Reads a TMX or TSX file as the engine reads game files: a regular file only (no
// FIFO, no device), at most 16 MiB. Throws std::runtime_error naming the file.
std::string ReadTiledFile(const std::string& path);
// Writes the grid tileset (tile id = grid value, 0..255) into `dir`.
void WriteGridTileset(const std::string& dir, int tileSize);

// The TMX text of `block`, referring to the game's tileset as `tilesetRef` and to the
// grid tileset as `gridRef` (paths relative to the map's folder). Throws when a layer
// holds a code the tileset has no tile for.
std::string ExportTmx(const TMapBlock& block, const Tileset& tiles, const std::string& tilesetRef,
                      const std::string& gridRef);
// Reads a TMX map; its external tilesets are looked up relative to `tmxDir`. Throws
// std::runtime_error with a message for every map the engine cannot show.
TMapBlock ImportTmx(const std::string& text, const std::string& tmxDir, const std::string& name);

// Texts of the map file in Tiled's properties (UTF-8): the game's code page where it
// has a printable character, \xHH for every other byte (a backslash stays one unless
// it would read as such an escape). DecodeProperty reverses it exactly.
std::string EncodeProperty(const std::string& bytes);
std::string DecodeProperty(const std::string& utf8, const std::string& what);

} // namespace tools::tmx
