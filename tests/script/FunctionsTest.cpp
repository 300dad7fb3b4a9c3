// The built-in functions through CallFunction: results, failures and the clock.

#include "ScriptFixture.h"

#include <set>

#include "platform/Errors.h"

namespace {

class ScriptFunctions : public ScriptFixture {
protected:
    // The value starts as the text "untouched", so a failing call that leaves it alone can be told
    // apart from one that writes a result; Result packs the success flag, the value as ToText
    // renders it, and its kind.
    Result Call(const std::string& text) {
        ScriptValue v = ScriptValue::FromText("untouched");
        const bool ok = ex->CallFunction(text, v);
        return {ok, ToText(v), v.kind()};
    }
};

TEST_F(ScriptFunctions, ResultsAndTheirKinds) {
    using Kind = ScriptValue::Kind;
    // Each row names a call, whether CallFunction returns true, and the value and kind it leaves.
    // Negative arguments are written as subtractions such as 0-5, and Mid with a start of -5 and
    // count 2 still yields the first two characters. Asc reads its byte as unsigned, so 0xE9 gives
    // 233. The clock functions read the fixture's back end before any Sleep, the first of January
    // 2000 at midnight. A name in another letter case, such as strlen, or an extra argument, as in
    // Time(1), makes the call fail.
    const struct {
        const char* call;
        bool ok;
        const char* text;
        Kind kind;
    } cases[] = {
        {"StrLen(\"abc\")", true, "3", Kind::Integer},
        {"Asc(\"\xE9\")", true, "233", Kind::Integer},
        {"Pos(\"bc\",\"abcbc\")", true, "2", Kind::Integer},
        {"UCase(\"\xE9t\xE9\")", true, "\"\xE9T\xE9\"", Kind::Text}, // only a..z change
        {"LCase(\"\xC9T\xC9\")", true, "\"\xC9t\xC9\"", Kind::Text},
        {"Mid(\"abcdef\",0-5,2)", true, "\"ab\"", Kind::Text},
        {"Chr(0-191)", true, "\"A\"", Kind::Text}, // -191 mod 256 = 65
        {"Trim(\"\t x \r\")", true, "\"x\"", Kind::Text},
        {"Pow(2,0-2)", true, "0.25", Kind::Number},
        {"Pow(0-2,3)", true, "-8", Kind::Number},
        {"Pow(10,20)", true, "1E20", Kind::Number},
        {"Year()", true, "2000", Kind::Integer},
        {"Month()", true, "1", Kind::Integer},
        {"Day()", true, "1", Kind::Integer},
        {"Time()", true, "\"00:00:00\"", Kind::Text},
        {"Date()", true, "\"01/01/00\"", Kind::Text},
        // failures: no row, a failed argument, the mended cases
        {"Asc(\"\")", false, "untouched", Kind::Text},
        {"Random(0-1)", false, "untouched", Kind::Text},
        {"Pow(0,0-1)", false, "untouched", Kind::Text},
        {"Pow(2,2000)", false, "untouched", Kind::Text},
        {"StrLen(1/0)", false, "1", Kind::Integer}, // computed all the same: StrLen of "1"
        {"strlen(\"a\")", false, "untouched", Kind::Text},
        {"Time(1)", false, "untouched", Kind::Text},
    };
    // SCOPED_TRACE tags any failed expectation with the row's call, so the failing row is named.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const Result r = Call(c.call);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.kind, c.kind);
    }
}

// Where a function needs an integer, an argument that does not convert makes CallFunction throw
// ConversionError instead of returning false. In Mid("abc",1/0,2) the start 1/0 is what throws,
// while in the table StrLen(1/0) only returns false.
TEST_F(ScriptFunctions, IntegerArgumentsRaise) {
    for (const char* call : {"Chr(\"A\")", "Mid(\"abc\",1/0,2)", "Random(\"\")", "Pow(\"a\",1/0)"}) {
        SCOPED_TRACE(call);
        ScriptValue v;
        EXPECT_THROW(ex->CallFunction(call, v), platform::ConversionError);
    }
    // Mid reads its count before its start, Pow its base before its exponent.
    try {
        ScriptValue v;
        ex->CallFunction("Mid(\"abc\",\"s\",\"c\")", v);
    } catch (const platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'c' is not a valid integer value");
    }
    try {
        ScriptValue v;
        ex->CallFunction("Pow(\"b\",\"e\")", v);
    } catch (const platform::ConversionError& e) {
        EXPECT_STREQ(e.what(), "'b' is not a valid integer value");
    }
}

// Over 500 draws, Random(7) must give each of 0 to 6 and nothing else, so its range is 0 up to
// n-1. Random(1) can only give 0.
TEST_F(ScriptFunctions, RandomStaysInRange) {
    std::set<std::string> seen;
    for (int i = 0; i < 500; ++i) {
        const Result r = Call("Random(7)");
        ASSERT_TRUE(r.ok);
        seen.insert(r.text);
        EXPECT_EQ(Call("Random(1)").text, "0");
    }
    EXPECT_EQ(seen, (std::set<std::string>{"0", "1", "2", "3", "4", "5", "6"}));
}

TEST_F(ScriptFunctions, TheClockOfTheBackEnd) {
    // 3723000 ms is 3723 s, that is 3600 + 120 + 3, so the clock reads 01:02:03. The date stays at
    // its start.
    backend->Sleep(3723000); // 1 h 2 min 3 s
    EXPECT_EQ(Call("Time()").text, "\"01:02:03\"");
    // DatePart without a context reads the engine's own clock.
    EXPECT_EQ(TExecute::DatePart(0), 2000);
    EXPECT_EQ(TExecute::DatePart(1), 1);
    EXPECT_EQ(TExecute::DatePart(2), 1);
}

} // namespace

// A run's context names its own clock, generator and platform; the engine's stay as
// they were, and what the context leaves unnamed is still the engine's.
TEST_F(ScriptFunctions, ARunUsesTheContextItIsGiven) {
    // A clock fixed at one moment, so Year, Month, Day and Time in the run have known answers.
    struct FixedClock : ScriptClock {
        platform::LocalDateTime Now() override { return {1999, 12, 31, 23, 59, 58}; }
    } clock;
    struct CountingRandom : ScriptRandom {
        // With a fraction of 0.75, Random(8) gives 6, that is 0.75 × 8.
        double Fraction() override { return 0.75; }
        // Counts Randomize calls, so the test sees that the script's randomize() reached this
        // generator.
        void Randomize() override { ++reseeds; }
        int reseeds = 0;
    } random;
    platform::HeadlessBackend other(options);
    other.SetBoxOutput(nullptr);
    other.SetBoxLog(false);

    platform::SeedRandom(5);
    const double engineDraw = platform::RandomFraction();
    platform::SeedRandom(5);

    ScriptContext context;
    context.Clock = &clock;
    context.Random = &random;
    context.Platform = &other;
    TExecute own(context);
    ASSERT_TRUE(own.Run(std::vector<std::string>{
        "begin_script", "d = Year() & \"-\" & Month() & \"-\" & Day()", "t = Time()", "r = Random(8)",
        "call randomize()", "call msgbox(\"m\", \"T\")", "call debugmsg(\"label\")", "end_script"}));
    EXPECT_EQ(own.Variables.Value("d"), "1999-12-31");
    EXPECT_EQ(own.Variables.Value("t"), "23:59:58");
    EXPECT_EQ(own.Variables.Value("r"), "6");
    EXPECT_EQ(random.reseeds, 1);
    ASSERT_EQ(other.Boxes().size(), 1u);
    EXPECT_EQ(other.Boxes()[0].Text, "m");
    EXPECT_TRUE(Boxes().empty());                      // not the engine's platform
    EXPECT_EQ(platform::RandomFraction(), engineDraw); // the engine's generator untouched
    EXPECT_EQ(form->Label2, "label");                  // no window named: the engine's

    // The default context is the engine's: its clock and its generator.
    EXPECT_EQ(TExecute::DatePart(0), 2000);
    // Given the context, DatePart reads the context's clock, which says 1999, and not the
    // engine's.
    EXPECT_EQ(TExecute::DatePart(0, context), 1999);
}
