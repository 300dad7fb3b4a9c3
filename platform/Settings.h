#pragma once
// Settings files of [sections] and key=value lines (image.txt, magic.txt).
// Sections and keys match without regard to case; an integer is decimal or hexadecimal
// after "$" or "0x"; a missing or malformed value gives the default; a missing file
// gives every default.

#include <cstdint>
#include <map>
#include <string>

namespace platform {

class IniFile {
public:
    IniFile() = default;
    // Reads the file at once; a missing or unreadable file leaves the settings empty, and
    // so does one that is no regular file or is larger than kMaxSettingsFileBytes
    // (logged once, naming the file).
    explicit IniFile(const std::string& path);

    std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
    // The value as a wide integer, so arithmetic on any value of the files' 32-bit
    // range (-2147483648 .. 2147483647, or $0 .. $FFFFFFFF read as a 32-bit pattern)
    // cannot overflow.
    int64_t ReadInteger(const std::string& section, const std::string& key, int64_t def) const;
    bool ReadBool(const std::string& section, const std::string& key, bool def) const;
    bool Exists() const { return exists_; }

private:
    bool exists_ = false;
    // lower-cased section -> lower-cased key -> raw value (first occurrence wins)
    std::map<std::string, std::map<std::string, std::string>> values_;
};

} // namespace platform
