#pragma once
// Map files: exactly the 6080 raw bytes of a TMapBlock, without header. Reading is
// all or nothing, so a failed read never leaves half a map behind.

#include <string>

#include "engine/World.h"

class MapFile {
public:
    // Reads the first TMapBlock::Size bytes of the file at `path` (a path of this
    // system). A longer file is fine: the rest is ignored. Throws platform::IOError
    // naming the file when it cannot be opened or holds fewer bytes.
    static TMapBlock Read(const std::string& path);
    // Writes `block` as a map file (tests and the designer kit). Throws platform::IOError.
    static void Write(const std::string& path, const TMapBlock& block);
};
