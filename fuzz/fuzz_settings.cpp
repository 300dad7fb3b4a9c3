// The settings-file reader: the bytes as image.txt, then the keys start-up reads and
// the sections and keys the input itself names.

#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Settings.h"

namespace {

// Sections and keys named by the first lines of the input ("[s]" and "k=...").
void NamesIn(const std::string& text, std::vector<std::string>& sections, std::vector<std::string>& keys) {
    size_t start = 0;
    for (int line = 0; line < 32 && start < text.size(); ++line) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) end = text.size();
        const std::string l = text.substr(start, end - start);
        if (!l.empty() && l[0] == '[')
            sections.push_back(l.substr(1, l.find(']') == std::string::npos ? std::string::npos : l.find(']') - 1));
        else if (const size_t eq = l.find('='); eq != std::string::npos) keys.push_back(l.substr(0, eq));
        start = end + 1;
    }
}

} // namespace

int FuzzSettings(const uint8_t* data, size_t size) {
    FuzzWorld::Write("image.txt", data, size);
    const platform::IniFile ini(FuzzWorld::Dir() + "image.txt");
    std::vector<std::string> sections = {"Info", "Sprites", "Sound", "ATiles", "IMagic", ""};
    std::vector<std::string> keys = {"Anim",     "TileSize", "SpriteAnim", "FixedWalk", "AnimDelay", "CSprite",
                                     "sndCount", "CATile",   "MCount",     "Name1",     "Len1",      ""};
    NamesIn(std::string(reinterpret_cast<const char*>(data), size), sections, keys);
    size_t total = 0;
    for (const std::string& s : sections)
        for (const std::string& k : keys) {
            total += ini.ReadString(s, k, "default").size();
            total += static_cast<size_t>(ini.ReadInteger(s, k, -7) & 1);
            total += ini.ReadBool(s, k, true) ? 1 : 0;
        }
    return total == static_cast<size_t>(-1) ? 1 : 0; // keeps the reads from being dropped
}

TOLVEK_FUZZ_ENTRY(FuzzSettings)
