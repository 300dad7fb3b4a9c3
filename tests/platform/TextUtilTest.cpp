// The shared text helpers: where the two trims and the three integer readings part.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextUtil.h"

namespace {

TEST(TextUtil, TheTwoTrims) {
    struct Case {
        std::string In;
        std::string Controls; // every byte of code 0..32 goes
        std::string Spaces;   // only C white space goes
    };
    // The two trims agree on ASCII white space and part on other control bytes, NUL included,
    // which only TrimControls drops; bytes above 32 such as DEL and 0xA0 stay under both.
    const std::vector<Case> cases = {
        {"", "", ""},
        {" \t a b \r\n", "a b", "a b"},
        {"\v\fx\f\v", "x", "x"},
        {std::string("\x01x\x1a", 3), "x", std::string("\x01x\x1a", 3)},
        {std::string("\0 x \0", 5), "x", std::string("\0 x \0", 5)},
        {"\x7f x \x7f", "\x7f x \x7f", "\x7f x \x7f"}, // DEL is above 32
        {"\xa0x\xa0", "\xa0x\xa0", "\xa0x\xa0"},       // so is a code page's no-break space
        {" \t\r\n ", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.In));
        EXPECT_EQ(platform::TrimControls(c.In), c.Controls);
        // The view form must give the same text as the string form.
        EXPECT_EQ(platform::TrimControlsView(c.In), c.Controls);
        EXPECT_EQ(platform::TrimSpaces(c.In), c.Spaces);
    }
}

TEST(TextUtil, LetterCaseIsAsciiOnly) {
    // '@', '[', '`' and '{' sit next to the letter ranges and stay put, as do bytes from 0x80 up.
    EXPECT_EQ(platform::AsciiLower("AbZ09_@[`{\xc0\xdd"), "abz09_@[`{\xc0\xdd");
    EXPECT_EQ(platform::AsciiUpper("aBz09_@[`{\xe0\xfd"), "ABZ09_@[`{\xe0\xfd");
    EXPECT_TRUE(platform::SameAsciiIgnoreCase("Begin_SCRIPT", "begin_script"));
    EXPECT_FALSE(platform::SameAsciiIgnoreCase("begin_script ", "begin_script"));
    // Bytes from 0x80 up are never case pairs here.
    EXPECT_FALSE(platform::SameAsciiIgnoreCase("\xc0", "\xe0"));
    EXPECT_TRUE(platform::SameAsciiIgnoreCase("", ""));
}

TEST(TextUtil, HexDigits) {
    const std::string digits = "0123456789abcdefABCDEF";
    for (size_t i = 0; i < digits.size(); ++i)
        EXPECT_EQ(platform::HexDigitValue(digits[i]), i < 16 ? static_cast<int>(i) : static_cast<int>(i) - 6);
    // Neighbours of the digit and letter ranges, NUL and 0xFF all give -1; the length 10 keeps the
    // embedded NUL.
    for (char c : std::string("gG/:@`x \0\xff", 10)) EXPECT_EQ(platform::HexDigitValue(c), -1) << int(c);
    // The first digit is the high nibble: 7 * 16 + 15 = 127.
    EXPECT_EQ(platform::HexPairValue('7', 'f'), 127);
    EXPECT_EQ(platform::HexPairValue('F', 'f'), 255);
    EXPECT_EQ(platform::HexPairValue('0', '0'), 0);
    // Either digit invalid makes the pair -1.
    EXPECT_EQ(platform::HexPairValue('g', '0'), -1);
    EXPECT_EQ(platform::HexPairValue('0', ' '), -1);
}

// One text read by the three rules: the script's strict integer, a settings value and a
// decimal option. "-" marks a text the rule refuses.
TEST(TextUtil, TheThreeIntegerReadings) {
    struct Case {
        const char* Text;
        const char* Strict;
        const char* Setting;
        const char* Decimal;
    };
    // Only the decimal reading is 64-bit, and it rejects every hex form; strict takes leading
    // spaces but no tab, settings take a tab but no newline, and none accepts trailing blanks. Hex
    // is read as 32 bits and wraps, so $FFFFFFFF gives -1; leading zeros beyond eight digits are
    // fine, only strict takes a bare x prefix, and only settings take a sign before hex.
    const std::vector<Case> cases = {
        {"42", "42", "42", "42"},
        {"+42", "42", "42", "42"},
        {"-0042", "-42", "-42", "-42"},
        {"  7", "7", "7", "7"},
        {"\t7", "-", "7", "7"},
        {"\n7", "-", "-", "7"},
        {"7 ", "-", "-", "-"},
        {"", "-", "-", "-"},
        {"-", "-", "-", "-"},
        {"- 4", "-", "-", "-"},
        {"2147483647", "2147483647", "2147483647", "2147483647"},
        {"2147483648", "-", "-", "2147483648"},
        {"-2147483648", "-2147483648", "-2147483648", "-2147483648"},
        {"-2147483649", "-", "-", "-2147483649"},
        {"9223372036854775807", "-", "-", "9223372036854775807"},
        {"9223372036854775808", "-", "-", "-"},
        {"-9223372036854775808", "-", "-", "-9223372036854775808"},
        {"-9223372036854775809", "-", "-", "-"},
        {"99999999999999999999", "-", "-", "-"},
        {"$ff", "255", "255", "-"},
        {"0XfF", "255", "255", "-"},
        {"x10", "16", "-", "-"},
        {"X10", "16", "-", "-"},
        {"$FFFFFFFF", "-1", "-1", "-"},
        {"$100000000", "-", "-", "-"},
        {"-$1", "-", "-1", "-"},
        {"+0x10", "-", "16", "-"},
        {"$", "-", "-", "-"},
        {"0x", "-", "-", "-"},
        {"0x0000000000000010", "16", "16", "-"},
        {"$fg", "-", "-", "-"},
        {"1e3", "-", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text);
        // Preset to 12345 and reused across the three calls; each output is printed only when its
        // call returns true.
        int32_t i32 = 12345;
        int64_t i64 = 12345;
        const bool strict = platform::ParseStrictInt32(c.Text, i32);
        EXPECT_EQ(strict ? std::to_string(i32) : "-", c.Strict);
        const bool setting = platform::ParseSettingInt32(c.Text, i32);
        EXPECT_EQ(setting ? std::to_string(i32) : "-", c.Setting);
        const bool decimal = platform::ParseDecimalInt64(c.Text, i64);
        EXPECT_EQ(decimal ? std::to_string(i64) : "-", c.Decimal);
    }
}

} // namespace
