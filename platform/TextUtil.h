#pragma once
// Small text helpers shared by the engine, the script interpreter and the tools:
// trimming, letter case, hexadecimal digits and integer reading. Texts are 8-bit; the
// letter case here is ASCII only (platform/Text.h folds the code page's letters).
//
// Two trims and three integer readings exist on purpose: each reads one kind of file
// as the engine always has, and a game's data must keep reading the same.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// ---- Trimming ----------------------------------------------------------------------------

// Without every leading and trailing byte of code 0..32: blanks, tabs, line-break
// leftovers and every other control character. Script lines, script values (the
// function Trim) and the checker trim so.
std::string_view TrimControlsView(std::string_view s);
std::string TrimControls(std::string_view s);

// Without leading and trailing white space in the C library's sense (space, tab, line
// feed, vertical tab, form feed, carriage return) only. The settings reader trims so:
// other control characters are part of a section name, key or value there.
std::string TrimSpaces(std::string_view s);

// ---- Letter case -------------------------------------------------------------------------

// A..Z to a..z (and back); every other byte stays as it is.
constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }
std::string AsciiLower(std::string s);
std::string AsciiUpper(std::string s);
// Equal when lower-cased by AsciiLower.
bool SameAsciiIgnoreCase(std::string_view a, std::string_view b);

// ---- Numbers -----------------------------------------------------------------------------

// The value of a hexadecimal digit of either case, or -1.
constexpr int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// The byte written as two hexadecimal digits ("7f" -> 127), or -1.
constexpr int HexPairValue(char high, char low) {
    return HexDigitValue(high) < 0 || HexDigitValue(low) < 0 ? -1 : HexDigitValue(high) * 16 + HexDigitValue(low);
}

// The script language's strict integer (ReadInt): any number of spaces (code 32 only),
// then either an optional "+" or "-" and decimal digits whose value fits in 32 signed
// bits, or a prefix "$", "x", "X", "0x" or "0X" with no sign before it and hexadecimal
// digits whose value fits in 32 bits, the pattern being the value ("$FFFFFFFF" is -1).
// Nothing may follow the digits. "  -0042" -> -42; "4 ", "- 4", "-$1", "" fail.
bool ParseStrictInt32(std::string_view s, int32_t& out);

// A settings file's integer: blanks and tabs, an optional sign, then decimal digits or
// a prefix "$", "0x" or "0X" and hexadecimal digits (no bare "x": "x10" is no number
// there). The sign also applies to a hexadecimal pattern ("-$1" is -1); the decimal
// value must fit in 32 signed bits, the hexadecimal one in 32 bits. Nothing may follow.
bool ParseSettingInt32(std::string_view s, int32_t& out);

// A decimal integer as the C library's strtoll reads it in full: white space, an
// optional sign, one or more digits and nothing after them; false also when the value
// does not fit in 64 bits. Command-line options and tool inputs are read so.
bool ParseDecimalInt64(std::string_view s, int64_t& out);

} // namespace platform
