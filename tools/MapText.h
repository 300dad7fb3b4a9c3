#pragma once
// The text form of a map file: every byte of the 6080 in a form a designer can read
// and edit (docs/tools.md describes it). ParseMapText(DumpMapText(b)) == b for every
// block, whatever its bytes.

#include <string>

#include "engine/World.h"

namespace tools {

std::string DumpMapText(const TMapBlock& block);
// Throws std::runtime_error "NAME:LINE: message" for text that is not a map; `name`
// is the file's name in messages.
TMapBlock ParseMapText(const std::string& text, const std::string& name);

// Map file reading for the kit: exactly TMapBlock::Size bytes, or an error that says
// what is wrong (missing, a folder, too short, too long).
TMapBlock ReadMapForKit(const std::string& path);
// Reads a whole input file; throws naming the file when it cannot.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);

} // namespace tools
