/*
 * Writes whole files for the kit's commands, truncating any earlier content. WriteText passes a
 * string's bytes straight to WriteBytes, and every failure throws platform::IOError naming the
 * path.
 */
#include <fstream>

#include "platform/Errors.h"
#include "tools/ToolCommand.h"

namespace tools {

void WriteBytes(const std::filesystem::path& path, const void* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw platform::IOError("cannot write '" + path.string() + "'");
    out.write(static_cast<const char*>(data), std::streamsize(size));
    // Closing flushes the buffered bytes, so a write that failed late is only visible in the
    // stream state after close.
    out.close();
    if (!out) throw platform::IOError("cannot write '" + path.string() + "'");
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    WriteBytes(path, text.data(), text.size());
}

} // namespace tools
