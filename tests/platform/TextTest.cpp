// Code pages: conversion to UTF-8, letter-case comparison, JSON quoting; and the log.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Log.h"
#include "platform/Text.h"

namespace {

class CodePageTest : public ::testing::Test {
protected:
    // The code page is process-wide state, so each test puts 1254 back for the tests after it.
    void TearDown() override { platform::SetCodePage(1254); }
};

TEST_F(CodePageTest, TurkishLettersAndUndefinedBytes) {
    // SetCodePage reports success; the tests assert it before relying on the page.
    ASSERT_TRUE(platform::SetCodePage(1254));
    EXPECT_EQ(platform::CodePage(), 1254);
    // ş ğ İ ı Ş Ğ, then plain ASCII, the euro sign and an undefined byte.
    EXPECT_EQ(platform::ToUtf8("\xFE\xF0\xDD\xFD\xDE\xD0"), "ş"
                                                            "ğ"
                                                            "İ"
                                                            "ı"
                                                            "Ş"
                                                            "Ğ");
    // 0x80 maps to the euro sign and the undefined 0x81 to U+FFFD, whose UTF-8 bytes are EF BF BD.
    EXPECT_EQ(platform::ToUtf8("Ali \x80 \x81"), "Ali € \xEF\xBF\xBD");
    // A NUL byte passes through and does not end the text.
    EXPECT_EQ(platform::ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST_F(CodePageTest, OtherCodePages) {
    const std::vector<std::tuple<int, std::string, std::string>> cases = {
        {1252, "\xFE\xDD\x8E\x9F", "þÝŽŸ"},
        {1250, "\xB3\xB9\x8C\xFE", "łąŚţ"},
        {1251, "\xC6\xE6\xA8\xB9", "ЖжЁ№"},
    };
    for (const auto& [cp, in, out] : cases) {
        ASSERT_TRUE(platform::SetCodePage(cp));
        EXPECT_EQ(platform::ToUtf8(in), out) << cp;
    }
    // 932 is refused, leaving the last page set by the loop, 1251, in place.
    EXPECT_FALSE(platform::SetCodePage(932));
    EXPECT_EQ(platform::CodePage(), 1251); // unchanged
}

TEST_F(CodePageTest, SameTextIgnoresCaseByTheCodePagesLetters) {
    struct Case {
        int CodePage;
        std::string A, B;
        bool Same;
    };
    // '[' and '{' differ by the same 0x20 bit as A and a yet must not match, and a length
    // difference alone makes texts differ.
    const std::vector<Case> cases = {
        {1254, "PlayerHP", "playerhp", true},
        {1254, "I", "i", true},       // ASCII pair, whatever the language
        {1254, "I", "\xFD", false},   // I / ı
        {1254, "\xDD", "i", false},   // İ / i
        {1254, "\xDD", "\xFD", true}, // İ / ı
        {1254,
         "\xDE"
         "EH\xDD"
         "R",
         "\xFE"
         "eh\xFD"
         "r",
         true}, // ŞEHİR / şehır
        {1254,
         "\xC7"
         "A\xD0",
         "\xE7"
         "a\xF0",
         true},                        // ÇAĞ / çağ
        {1254, "\xD7", "\xF7", false}, // × and ÷ are no letters
        {1254, "ab", "abc", false},
        {1254, "a[", "A{", false},
        {1252, "\xC9T\xC9", "\xE9t\xE9", true}, // ÉTÉ / été
        {1252, "\x8A\x9F", "\x9A\xFF", true},   // ŠŸ / šÿ
        {1251, "\xC6\xA8", "\xE6\xB8", true},   // ЖЁ / жё
        {1250, "\xA3\xA5", "\xB3\xB9", true},   // ŁĄ / łą
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(platform::SetCodePage(c.CodePage));
        EXPECT_EQ(platform::SameTextIgnoreCase(c.A, c.B), c.Same) << c.CodePage << " " << c.A << " " << c.B;
        // Both argument orders must agree.
        EXPECT_EQ(platform::SameTextIgnoreCase(c.B, c.A), c.Same);
    }
}

TEST(JsonString, EscapesAndRepairs) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "\"\""},
        {"plain", "\"plain\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"a\\b", "\"a\\\\b\""},
        {"line\nnext\ttab\r", "\"line\\nnext\\ttab\\r\""},
        {std::string("\0\x1F", 2), "\"\\u0000\\u001F\""},
        {"şehir €", "\"şehir €\""},
        {"bad \xFF byte", "\"bad \xEF\xBF\xBD byte\""},
        {"cut \xC5", "\"cut \xEF\xBF\xBD\""},
        {"overlong \xC0\xAF", "\"overlong \xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(platform::JsonString(in), out);
}

TEST(Log, OnceUntilReset) {
    // stderr is captured so the exact output can be compared.
    testing::internal::CaptureStderr();
    platform::LogInfo("hello");
    platform::LogOnce("font:a", "font a missing");
    platform::LogOnce("font:a", "font a missing");
    platform::LogOnce("sound:b", "sound b missing");
    // The reset drops only keys starting with font:, so font a is logged again while sound b stays
    // silent.
    platform::ResetLogOnce("font:");
    platform::LogOnce("font:a", "font a missing");
    platform::LogOnce("sound:b", "sound b missing");
    std::string err = testing::internal::GetCapturedStderr();
    // Info lines carry only the program prefix, LogOnce lines add warning:, and each ends in a
    // newline.
    EXPECT_EQ(err, "tolvek: hello\n"
                   "tolvek: warning: font a missing\n"
                   "tolvek: warning: sound b missing\n"
                   "tolvek: warning: font a missing\n");
}

} // namespace
