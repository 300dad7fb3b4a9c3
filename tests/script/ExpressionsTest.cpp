// Expression evaluation through the public operations: the rewriting, the fold, the
// operands and the limits that keep every rewriting finite.

#include "ScriptFixture.h"

#include "platform/Errors.h"

namespace {

using Kind = ScriptValue::Kind;

class ScriptExpressions : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        ex->Variables.Store("x", "5");
        ex->Variables.Store("t", "05");
        ex->Variables.Store("x1", "7");
        ex->Variables.Store("ab", "found");
        Sprites[1].X = 32;
        Sprites[2].HP = -3;
        Sprites[3].Picture = 9;
        MapBlock.SetText(TMapBlock::MapTitleOffset, "Cave");
    }
};

TEST_F(ScriptExpressions, EvaluatesByTheLanguagesRules) {
    const struct {
        const char* expression;
        bool ok;
        const char* text;
        Kind kind;
    } cases[] = {
        // one precedence level, left to right
        {"2+3*4", true, "20", Kind::Integer},
        {"3*(1+2)", true, "9", Kind::Integer},
        {" 1 + 2 ", true, "3", Kind::Integer},
        {"7/2", true, "3", Kind::Integer},
        {"7\\2", true, "3", Kind::Integer},
        {"0-7/2", true, "-3", Kind::Integer},
        {"0-7%3", true, "-1", Kind::Integer},
        {"5^3", true, "6", Kind::Integer},
        {"2147483647+1", true, "-2147483648", Kind::Integer},
        {"65536*65536", true, "0", Kind::Integer},
        // failures keep what the fold reached
        {"1/0", false, "1", Kind::Text},
        {"2+2%0", false, "4", Kind::Integer},
        {"-5", false, "", Kind::Text},
        {"\"a\"+1", false, "a", Kind::Text},
        // a single operand is a text; & makes a text
        {"5", true, "5", Kind::Text},
        {"05", true, "5", Kind::Text},
        {"t", true, "05", Kind::Text},
        {"5&5", true, "55", Kind::Text},
        {"\"a+b\"", true, "a+b", Kind::Text},
        {"\"a\"&\" b\"", true, "a b", Kind::Text},
        {"x&(1+1)", true, "52", Kind::Text},
        {"(\"a\"&\"b\")&\"c\"", true, "foundc", Kind::Text},
        {"()", true, "", Kind::Text},
        // operands: integers first, then quotes, variables, sprites, special names
        {"x1", true, "1", Kind::Text},
        {"X1+0", true, "1", Kind::Integer},
        {"xFF+0", true, "255", Kind::Integer},
        {"X", true, "5", Kind::Text},
        {"spx[1]", true, "32", Kind::Text},
        {"sp_hp[2]*2", true, "-6", Kind::Integer},
        {"sp_piccode[3]", true, "9", Kind::Text},
        {"sp_picname[3]", true, "", Kind::Text},
        {"spx[99]", true, "0", Kind::Text},
        {"foo[abc]", true, "", Kind::Text},
        {"mapname", true, "Cave", Kind::Text},
        {"procarg+1", true, "1", Kind::Integer},
        {"PROCARG", true, "", Kind::Text},
        // an operand naming nothing repeats the one before
        {"5+", true, "10", Kind::Integer},
        {"x-", true, "0", Kind::Integer},
        {"\"a\"&zz&zz", true, "aaa", Kind::Text},
        // parentheses are found without regard to quotes
        {"\"a)b\"", false, "", Kind::Empty},
        {"\"x (1+2)\"", true, "x 3", Kind::Text},
        {"(1+2", false, "", Kind::Text},
        {"1+2)", false, "", Kind::Empty},
        // calls: the name runs back to a name stop, so a "(" after a comma is a call
        {"StrLen(\"abc\")+1", true, "4", Kind::Integer},
        {"UCase(Mid(\"hello\",1,2))", true, "HE", Kind::Text},
        {"Mid(\"abc\",(1+1),2)", false, "", Kind::Empty},
        {"Pow(2,10)+1", true, "1025", Kind::Integer},
        {"Pow(2,0-1)", true, "", Kind::Text},
        {"nofunction(1)", false, "", Kind::Empty},
        {"Chr(34)&\"x\"", true, "\"\"&\"x", Kind::Text},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expression);
        const Result r = Eval(c.expression);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.kind, c.kind);
    }
}

TEST_F(ScriptExpressions, ResolveOperandLeavesTheSlotForNothing) {
    ScriptValue slot = ScriptValue::FromText("kept");
    ex->ResolveOperand("nothing", slot);
    EXPECT_EQ(ToText(slot), "kept");
    ex->ResolveOperand("\"", slot);
    EXPECT_EQ(ToText(slot), "");
    ex->ResolveOperand("x", slot);
    EXPECT_EQ(ToText(slot), "5");
    ex->ResolveOperand("$10", slot);
    EXPECT_EQ(slot.kind(), Kind::Integer);
    EXPECT_EQ(slot.RawInt(), 16);
}

TEST_F(ScriptExpressions, SpriteIndexErrorsAreRaised) {
    for (const char* bad : {"spx[]", "spx[1", "spx[abc]+1", "1+spy[\"a\"]"}) {
        SCOPED_TRACE(bad);
        ScriptValue v;
        EXPECT_THROW(ex->EvaluateExpression(bad, v), platform::ConversionError);
    }
}

TEST_F(ScriptExpressions, StripSpacesAndBackPos) {
    EXPECT_EQ(TExecute::StripSpaces("  a + \"b  c\" - d \t"), "a+\"b  c\"-d");
    EXPECT_EQ(TExecute::StripSpaces("a\t+ b"), "a\t+b");
    EXPECT_EQ(TExecute::StripSpaces("\"open  quote"), "\"open  quote");
    EXPECT_EQ(TExecute::BackPos("a(b(c", '(', 5), 4);
    EXPECT_EQ(TExecute::BackPos("a(b(c", '(', 3), 2);
    EXPECT_EQ(TExecute::BackPos("a(b(c", '(', 1), 0);
    EXPECT_EQ(TExecute::BackPos("a(b", '(', 99), 2);
}

TEST_F(ScriptExpressions, ApplyOperatorRaisesWhereTheFoldFails) {
    auto text = [](const char* t) { return ScriptValue::FromText(t); };
    EXPECT_EQ(ToText(TExecute::ApplyOperator(text("a"), text("b"), '&')), "ab");
    EXPECT_EQ(TExecute::ApplyOperator(text("7"), text("-2"), '%').RawInt(), 1);
    EXPECT_EQ(TExecute::ApplyOperator(text("-7"), text("2"), '\\').RawInt(), -3);
    EXPECT_EQ(TExecute::ApplyOperator(text("-2147483648"), text("-1"), '%').RawInt(), 0);
    EXPECT_THROW(TExecute::ApplyOperator(text("1"), text("0"), '/'), platform::EngineError);
    EXPECT_THROW(TExecute::ApplyOperator(text("1"), text("0"), '%'), platform::EngineError);
    EXPECT_THROW(TExecute::ApplyOperator(text("-2147483648"), text("-1"), '/'), platform::EngineError);
    EXPECT_THROW(TExecute::ApplyOperator(text("1 "), text("1"), '+'), platform::ConversionError);
}

// A value that brings its own parentheses back into the text would be rewritten for
// ever; nesting without end would exhaust the stack. Both fail the evaluation.
TEST_F(ScriptExpressions, EveryRewritingEnds) {
    ex->Variables.Store("loop", "(loop)");
    ex->Variables.Store("grow", "(grow)(grow)");
    EXPECT_FALSE(Eval("(loop)").ok);
    EXPECT_FALSE(Eval("(grow)").ok);
    bool result = false;
    EXPECT_FALSE(ex->EvaluateCondition("(loop)", result));

    std::string deep(5000, '(');
    deep += "1" + std::string(5000, ')');
    EXPECT_TRUE(Eval(deep).ok); // many groups, one after another, are fine

    std::string calls;
    for (int i = 0; i < 200; ++i) calls += "StrLen(";
    calls += "\"a\"" + std::string(200, ')');
    EXPECT_TRUE(Eval(calls).ok); // calls resolve innermost first: no nesting

    std::string sub;
    for (int i = 0; i < 300; ++i) sub += "((x==5)&&";
    sub += "(x==5)" + std::string(300, ')');
    EXPECT_FALSE(ex->EvaluateCondition(sub, result)); // sub-conditions nest: too deep
    RunLines({"x = 5", "if " + sub, "r = 1", "endif"});
    EXPECT_EQ(Var("r"), "1"); // the failed if ran its lines as ordinary lines
}

} // namespace
