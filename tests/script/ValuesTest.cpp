// The value type's conversions: strict integer reading, the general conversion and the
// text of numbers.

#include <gtest/gtest.h>

#include <limits>

#include "platform/Errors.h"
#include "script/ScriptValue.h"

namespace {

struct IntCase {
    const char* text;
    bool ok;
    int32_t value;
};

// ReadInt's syntax: spaces first, a sign or a hexadecimal prefix, digits, nothing after.
const IntCase kStrictCases[] = {
    {"0", true, 0},
    {"42", true, 42},
    {"+42", true, 42},
    {"-42", true, -42},
    {"  7", true, 7},
    {"0042", true, 42},
    {"2147483647", true, 2147483647},
    {"-2147483648", true, std::numeric_limits<int32_t>::min()},
    {"$FF", true, 255},
    {"$ff", true, 255},
    {"x1", true, 1},
    {"X1F", true, 31},
    {"0x10", true, 16},
    {"0X10", true, 16},
    {"$FFFFFFFF", true, -1},
    {"$000000001", true, 1},
    {"$80000000", true, std::numeric_limits<int32_t>::min()},
    {"", false, 0},
    {" ", false, 0},
    {"7 ", false, 0},
    {"\t7", false, 0},
    {"- 7", false, 0},
    {"+-7", false, 0},
    {"2147483648", false, 0},
    {"-2147483649", false, 0},
    {"$100000000", false, 0},
    {"-$1", false, 0},
    {"$", false, 0},
    {"0x", false, 0},
    {"1.5", false, 0},
    {"1e3", false, 0},
    {"abc", false, 0},
    {"00x1", false, 0},
    {"12a", false, 0},
};

// Every entry must give the same answer from ParseStrictInt and from ReadInt. An accepted text
// yields its value through both, and a refused text makes ReadInt throw ConversionError with the
// text quoted in the message. Hexadecimal texts are taken as 32 raw bits, so "$FFFFFFFF" gives -1
// and "$80000000" gives the minimum. "$100000000" needs a 33rd bit and is refused, while leading
// zeros as in "$000000001" still pass.
TEST(ScriptValues, ReadIntFollowsTheStrictSyntax) {
    for (const IntCase& c : kStrictCases) {
        // The quotes make the empty and the one-space entries visible in a failure's trace.
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int32_t v = 0;
        EXPECT_EQ(ParseStrictInt(c.text, v), c.ok);
        if (c.ok) {
            EXPECT_EQ(v, c.value);
            EXPECT_EQ(ReadInt(c.text), c.value);
        } else {
            // try and catch rather than EXPECT_THROW, so that the message text can be compared as
            // well.
            try {
                ReadInt(c.text);
                ADD_FAILURE() << "no error raised";
            } catch (const platform::ConversionError& e) {
                EXPECT_EQ(std::string(e.what()), std::string("'") + c.text + "' is not a valid integer value");
            }
        }
    }
}

// Unlike ReadInt, TryReadInt strips spaces, tabs, CR and LF on both sides first, so "\tx1\t" reads
// as hexadecimal 1. A blank inside the digits still fails, and so does an empty text.
TEST(ScriptValues, TryReadIntTrimsBlanksFirst) {
    int32_t v = 0;
    EXPECT_TRUE(TryReadInt(" \t 12 \r\n", v));
    EXPECT_EQ(v, 12);
    EXPECT_TRUE(TryReadInt("\tx1\t", v));
    EXPECT_EQ(v, 1);
    EXPECT_FALSE(TryReadInt("1 2", v));
    EXPECT_FALSE(TryReadInt("", v));
}

TEST(ScriptValues, ToTextOfEachKind) {
    EXPECT_EQ(ToText(ScriptValue()), "");
    EXPECT_EQ(ToText(ScriptValue::FromText("05")), "05");
    // Written as -2147483647 - 1 because the literal 2147483648 does not fit an int before it is
    // negated.
    EXPECT_EQ(ToText(ScriptValue::FromInt(-2147483647 - 1)), "-2147483648");
    EXPECT_EQ(ToText(ScriptValue::FromInt(0)), "0");
    EXPECT_EQ(ToText(ScriptValue::FromInt(1234567)), "1234567");
}

TEST(ScriptValues, NumbersHaveFifteenSignificantDigits) {
    const struct {
        double value;
        const char* point;
        const char* comma;
    } cases[] = {
        {1024, "1024", "1024"},
        {0.5, "0.5", "0,5"},
        {-0.25, "-0.25", "-0,25"},
        {0.1 + 0.2, "0.3", "0,3"},
        {1.0 / 3, "0.333333333333333", "0,333333333333333"},
        {999999999999999, "999999999999999", "999999999999999"},
        {1e15, "1E15", "1E15"},
        {1.5e20, "1.5E20", "1,5E20"},
        {0.00001, "0.00001", "0,00001"},
        {0.000001, "1E-6", "1E-6"},
        {1.2676506002282294e30, "1.26765060022823E30", "1,26765060022823E30"},
        {0.0, "0", "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(FloatToText(c.value, '.'), c.point);
        EXPECT_EQ(FloatToText(c.value, ','), c.comma);
    }
}

TEST(ScriptValues, ToIntegerConvertsTextsAndNumbers) {
    SetDecimalSeparator('.');
    const struct {
        ScriptValue value;
        int32_t expected;
    } ok[] = {
        {ScriptValue(), 0},
        {ScriptValue::FromInt(-7), -7},
        {ScriptValue::FromText("12"), 12},
        {ScriptValue::FromText("  -12  "), -12},
        {ScriptValue::FromText("$10"), 16},
        {ScriptValue::FromText("2.5"), 2}, // halves go to the even neighbour
        {ScriptValue::FromText("3.5"), 4},
        {ScriptValue::FromText("-2.5"), -2},
        {ScriptValue::FromText("2.51"), 3},
        {ScriptValue::FromText("1e3"), 1000},
        {ScriptValue::FromText(".5"), 0},
        {ScriptValue::FromNumber(1024.0), 1024},
        {ScriptValue::FromNumber(0.5), 0},
        {ScriptValue::FromNumber(1.5), 2},
    };
    for (const auto& c : ok) {
        SCOPED_TRACE(ToText(c.value));
        EXPECT_EQ(ToInteger(c.value), c.expected);
    }
    // Every refusal throws ConversionError with one fixed message that does not name the text.
    // This covers the empty text, a comma under '.', values past the int32 range ("2147483648",
    // "1e10"), inf, nan and a bare "0x".
    for (const char* bad : {"", "abc", "1,5", "2147483648", "1e10", "--1", "inf", "nan", "0x"}) {
        SCOPED_TRACE(bad);
        try {
            ToInteger(ScriptValue::FromText(bad));
            ADD_FAILURE() << "no error raised";
        } catch (const platform::ConversionError& e) {
            EXPECT_STREQ(e.what(), "Invalid variant type conversion");
        }
    }
}

// The separator works in both directions: with ',' a point text is refused. It is set back to '.'
// so that later tests in the same process read points.
TEST(ScriptValues, DecimalSeparatorIsTheLocales) {
    SetDecimalSeparator(',');
    EXPECT_EQ(ToText(ScriptValue::FromNumber(0.5)), "0,5");
    EXPECT_EQ(ToInteger(ScriptValue::FromText("2,5")), 2);
    EXPECT_THROW(ToInteger(ScriptValue::FromText("2.5")), platform::ConversionError);
    SetDecimalSeparator('.');
    EXPECT_EQ(ToText(ScriptValue::FromNumber(0.5)), "0.5");
}

} // namespace
