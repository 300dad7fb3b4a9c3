#include "platform/Settings.h"

#include <set>

#include "platform/GameFile.h"
#include "platform/Log.h"
#include "platform/TextUtil.h"

namespace platform {

namespace {

// The profile reader hands back a value in matching quotes without them.
std::string Unquote(const std::string& v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// The profile reader cuts trailing blanks off the default it returns (so a default of
// one space, as magic.txt's spell names use, comes back empty).
std::string DefaultWithoutTrailingBlanks(const std::string& def) {
    size_t e = def.size();
    while (e > 0 && (def[e - 1] == ' ' || def[e - 1] == '\t')) --e;
    return def.substr(0, e);
}

} // namespace

IniFile::IniFile(const std::string& path) {
    std::string text, why;
    if (!TryReadGameFile(path, kMaxSettingsFileBytes, text, why)) {
        // A FIFO, a device, a folder or a huge file is read as no file at all.
        if (why != kFileMissing)
            LogOnce("settings:" + path, "settings file \"" + path + "\" " + why + "; every value takes its default");
        return;
    }
    exists_ = true;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

    // Like the Windows profile reader, only the first section of a name is consulted,
    // and within it the first line of a key.
    std::set<std::string> seenSections;
    std::map<std::string, std::string>* section = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos) end = text.size();
        std::string line = TrimSpaces(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            const size_t count = close == std::string::npos ? std::string::npos : close - 1;
            std::string name = AsciiLower(TrimSpaces(line.substr(1, count)));
            section = seenSections.insert(name).second ? &values_[name] : nullptr;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !section) continue;
        section->emplace(AsciiLower(TrimSpaces(line.substr(0, eq))), TrimSpaces(line.substr(eq + 1)));
    }
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    auto s = values_.find(AsciiLower(section));
    if (s != values_.end()) {
        auto k = s->second.find(AsciiLower(key));
        if (k != s->second.end()) return Unquote(k->second);
    }
    return DefaultWithoutTrailingBlanks(def);
}

int64_t IniFile::ReadInteger(const std::string& section, const std::string& key, int64_t def) const {
    int32_t value;
    return ParseSettingInt32(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

} // namespace platform
