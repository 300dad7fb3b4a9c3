// Loading a map: the layer surfaces are cleared, the file replaces the whole map block,
// the other sprites leave, and the map's own "onEnter" piece runs.

#include "engine/Form1.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "world/MapFile.h"

namespace {

// The warning shown when a map link or load_map names no file.
constexpr const char* kMissingMapTitle = "Warning";
constexpr const char* kMissingMapText = "Ooops!,\r\nThere is no map file serving for your direction.\r\n"
                                        "Either reinstall game or contact level designer...";

} // namespace

void TForm1::LoadMap(const std::string& name) {
    // Cells that are EmptyTile in the new map must show nothing of the old one.
    for (int n = 1; n <= 3; ++n) LayerSurfaces[n].Fill(platform::kMagenta);

    // Map names are relative to the maps folder and may name a sub-folder with a
    // backslash ("caves\\deep.map").
    // A name that leaves the game folder is refused as missing (and logged).
    const std::string path = platform::ResolveGamePath(DataDir, "maps\\" + name);

    // An empty name names the maps folder itself: missing like any folder.
    if (!platform::IsRegularFile(path)) {
        Platform.MessageBox(platform::BoxKind::Map, kMissingMapTitle, kMissingMapText);
        return;
    }

    // The file is read whole into a local block first, so a short or unreadable file
    // raises before anything of the world has changed (no half-read map).
    const TMapBlock block = MapFile::Read(path);

    // The player stays, with its position; every other sprite leaves.
    for (int n = 2; n <= kMaxSprites; ++n) Sprites[n].Active = 0;
    MapBlock = block;

    // The name as given: it also names the map's script file.
    CurrentMap = name;
    // Bad tile codes of the new map are reported once again.
    platform::ResetLogOnce(kTileLogPrefix);

    RunEvent(name, "onEnter");
}
