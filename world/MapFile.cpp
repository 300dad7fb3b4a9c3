#include "world/MapFile.h"

#include <fstream>

#include "platform/Errors.h"

TMapBlock MapFile::Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw platform::IOError("Cannot open map file " + path);
    TMapBlock block;
    in.read(reinterpret_cast<char*>(block.Bytes.data()), TMapBlock::Size);
    if (in.gcount() != TMapBlock::Size) {
        // Also what a folder or an unreadable file gives once opened: nothing to read.
        throw platform::IOError("Read beyond end of file: " + path);
    }
    return block;
}

void MapFile::Write(const std::string& path, const TMapBlock& block) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw platform::IOError("Cannot create map file " + path);
    out.write(reinterpret_cast<const char*>(block.Bytes.data()), TMapBlock::Size);
    if (!out) throw platform::IOError("Cannot write map file " + path);
}
