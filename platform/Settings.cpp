#include "platform/Settings.h"

#include <limits>
#include <set>

#include "platform/GameFile.h"
#include "platform/Log.h"

namespace platform {

namespace {

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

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

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal with an optional sign, or hexadecimal after "$", "0x" or "0X" read as a
// 32-bit pattern ($FFFFFFFF is -1). Anything else, trailing characters included, fails.
bool ParseInteger(const std::string& text, int32_t& out) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= text.size()) return false;
    uint64_t value = 0;
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    for (; i < text.size(); ++i) {
        int d = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0) return false;
        value = value * (hex ? 16 : 10) + static_cast<uint64_t>(d);
        if (value > limit) return false;
    }
    uint32_t bits = static_cast<uint32_t>(value);
    if (negative) bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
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
        std::string line = Trim(text.substr(pos, end - pos));
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            size_t close = line.find(']');
            std::string name = LowerAscii(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            section = seenSections.insert(name).second ? &values_[name] : nullptr;
            continue;
        }
        size_t eq = line.find('=');
        if (eq == std::string::npos || !section) continue;
        section->emplace(LowerAscii(Trim(line.substr(0, eq))), Trim(line.substr(eq + 1)));
    }
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
    auto s = values_.find(LowerAscii(section));
    if (s != values_.end()) {
        auto k = s->second.find(LowerAscii(key));
        if (k != s->second.end()) return Unquote(k->second);
    }
    return DefaultWithoutTrailingBlanks(def);
}

int64_t IniFile::ReadInteger(const std::string& section, const std::string& key, int64_t def) const {
    int32_t value;
    return ParseInteger(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

} // namespace platform
