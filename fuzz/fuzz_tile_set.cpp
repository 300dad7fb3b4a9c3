// The tile-set reader: the bytes as graf.dxg, then every picture drawn as the tile
// pass draws it, also partly outside the field.

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Errors.h"
#include "platform/ImageList.h"

int FuzzTileSet(const uint8_t* data, size_t size) {
    FuzzWorld::Write("graf.dxg", data, size);
    platform::ImageList list;
    try {
        list.LoadFromFile(FuzzWorld::Dir() + "graf.dxg");
    } catch (const platform::EngineError&) {
        return 0;
    }
    platform::Surface field;
    field.SetSize(64, 64);
    for (int n = -1; n <= list.Count(); ++n) {
        list.Draw(field, n, 8, 8);
        list.Draw(field, n, -5, 60);
    }
    return 0;
}

TOLVEK_FUZZ_ENTRY(FuzzTileSet)
