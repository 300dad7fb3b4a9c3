#include "world/MapFile.h"

#include <cerrno>
#include <fstream>
#include <unistd.h>

#include "platform/Errors.h"
#include "platform/GameFile.h"

TMapBlock MapFile::Read(const std::string& path) {
    // Only the first 6080 bytes are read, so a file of any size is fine; a FIFO or a
    // device is not.
    platform::GameFile file;
    if (!file.Open(path, UINT64_MAX)) {
        if (file.Why() == platform::kFileMissing) throw platform::IOError("Cannot open map file " + path);
        throw platform::IOError("Cannot open map file " + path + ": it " + file.Why());
    }
    TMapBlock block;
    size_t got = 0;
    while (got < TMapBlock::Size) {
        ssize_t n = ::read(file.Descriptor(), block.Bytes.data() + got, TMapBlock::Size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    if (got != TMapBlock::Size) {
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
