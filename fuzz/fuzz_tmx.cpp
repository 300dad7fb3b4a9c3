// The kit's TMX reader (tolvek-tool map-import-tmx): the bytes as a TMX map imported into
// a map block. Beside it lie the tilesets the seeds name (small.tsx, grids.tsx), so an
// input that keeps a seed's tileset lines reaches the layers; any other tileset path is
// tried as the fuzzer wrote it (links out of the folder are refused).

#include <stdexcept>
#include <string>

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "tools/Tmx.h"

namespace {

// A tileset of ten square tiles with codes 0 to 9, and the grid tileset of 256 values.
void WriteTilesets() {
    static bool written = false;
    if (written) return;
    written = true;
    std::string small = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"small\" "
                        "tilewidth=\"16\" tileheight=\"16\" tilecount=\"10\" columns=\"10\">\n"
                        " <image source=\"small.png\" width=\"160\" height=\"16\"/>\n";
    for (int id = 0; id < 10; ++id)
        small += " <tile id=\"" + std::to_string(id) + "\"><properties><property name=\"code\" type=\"int\" value=\"" +
                 std::to_string(id) + "\"/></properties></tile>\n";
    small += "</tileset>\n";
    FuzzWorld::Write("small.tsx", small);
    std::string grids = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tileset version=\"1.10\" name=\"tolvek-grids\" "
                        "tilewidth=\"16\" tileheight=\"16\" tilecount=\"256\" columns=\"16\">\n"
                        " <image source=\"grids.png\" width=\"256\" height=\"256\"/>\n";
    for (int v = 0; v < 256; ++v)
        grids += " <tile id=\"" + std::to_string(v) + "\"><properties><property name=\"value\" type=\"int\" value=\"" +
                 std::to_string(v) + "\"/></properties></tile>\n";
    grids += "</tileset>\n";
    FuzzWorld::Write("grids.tsx", grids);
}

} // namespace

int FuzzTmx(const uint8_t* data, size_t size) {
    WriteTilesets();
    try {
        tools::tmx::ImportTmx(std::string(reinterpret_cast<const char*>(data), size), FuzzWorld::Dir(), "fuzz.tmx");
    } catch (const std::runtime_error&) {
        // A refused map: every refusal is a runtime_error with a message.
    }
    return 0;
}

TOLVEK_FUZZ_ENTRY(FuzzTmx)
