/*
 * Implements the trims, ASCII case helpers and integer readers declared in TextUtil.h. Both trims
 * share one template that takes a predicate for which bytes count as blank. Each integer reader
 * skips its own leading blanks and sign or prefix forms, then hands the remaining bytes to
 * ReadDigits with that reader's upper bound.
 */
#include "platform/TextUtil.h"

#include <limits>

namespace platform {

namespace {

// The byte is read as unsigned, so bytes 128..255 are never treated as control characters and stay
// in the text.
bool IsControl(char c) { return static_cast<unsigned char>(c) <= 32; }
bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// The result is a view into `s`, so it is only valid while the caller's string lives.
template <class Blank> std::string_view TrimBy(std::string_view s, Blank blank) {
    size_t b = 0, e = s.size();
    while (b < e && blank(s[b])) ++b;
    while (e > b && blank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

// Digits from `i` to the end in base 10 or 16, at least one, none above `limit`.
bool ReadDigits(std::string_view s, size_t i, bool hex, uint64_t limit, uint64_t& value) {
    // No digits at all fails, so a lone "-" or "$" is not a number.
    if (i >= s.size()) return false;
    const uint64_t base = hex ? 16 : 10;
    value = 0;
    for (; i < s.size(); ++i) {
        const int d = hex ? HexDigitValue(s[i]) : (s[i] >= '0' && s[i] <= '9' ? s[i] - '0' : -1);
        // Overflow is caught before multiplying: value*base+d stays within limit only if value <=
        // (limit-d)/base. For example, with limit 2147483647, value 214748364 and d 8, the bound
        // is 214748363, so the read fails.
        if (d < 0 || value > (limit - static_cast<uint64_t>(d)) / base) return false;
        value = value * base + static_cast<uint64_t>(d);
    }
    return true;
}

} // namespace

std::string_view TrimControlsView(std::string_view s) { return TrimBy(s, IsControl); }
std::string TrimControls(std::string_view s) { return std::string(TrimBy(s, IsControl)); }
std::string TrimSpaces(std::string_view s) { return std::string(TrimBy(s, IsCSpace)); }

std::string AsciiLower(std::string s) {
    for (char& c : s) c = AsciiLower(c);
    return s;
}

std::string AsciiUpper(std::string s) {
    for (char& c : s) c = AsciiUpper(c);
    return s;
}

bool SameAsciiIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    return true;
}

bool ParseStrictInt32(std::string_view s, int32_t& out) {
    size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    if (i == s.size()) return false;
    // Hexadecimal: a prefix with no sign before it, the 32-bit pattern is the value.
    size_t hexStart = 0;
    // A zero hexStart means no prefix, since any prefix makes it at least 1. With "-$1" the sign
    // comes first, so the decimal path reads "$1" and fails.
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') hexStart = i + 1;
    else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) hexStart = i + 2;
    uint64_t v = 0;
    if (hexStart) {
        if (!ReadDigits(s, hexStart, true, 0xFFFFFFFFull, v)) return false;
        out = static_cast<int32_t>(static_cast<uint32_t>(v));
        return true;
    }
    bool negative = false;
    if (s[i] == '+' || s[i] == '-') {
        negative = s[i] == '-';
        ++i;
    }
    if (!ReadDigits(s, i, false, negative ? 2147483648ull : 2147483647ull, v)) return false;
    // The negative limit is 2147483648, and negating in 64 bits turns "-2147483648" into the
    // 32-bit minimum without overflowing.
    out = static_cast<int32_t>(negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v));
    return true;
}

bool ParseSettingInt32(std::string_view s, int32_t& out) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool hex = false;
    if (i < s.size() && s[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    uint64_t value = 0;
    const uint64_t limit = hex ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    if (!ReadDigits(s, i, hex, limit, value)) return false;
    uint32_t bits = static_cast<uint32_t>(value);
    // The negation wraps in unsigned arithmetic: "-$1" gives 1, then 0xFFFFFFFF, which is -1.
    if (negative) bits = 0u - bits;
    out = static_cast<int32_t>(bits);
    return true;
}

bool ParseDecimalInt64(std::string_view s, int64_t& out) {
    size_t i = 0;
    while (i < s.size() && IsCSpace(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    uint64_t value = 0;
    // The negative limit is one larger, so the 64-bit minimum can still be read.
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0);
    if (!ReadDigits(s, i, false, limit, value)) return false;
    out = negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
    return true;
}

} // namespace platform
