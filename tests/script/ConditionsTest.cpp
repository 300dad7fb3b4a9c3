// Conditions through the public operations: the operator lookup, the comparison of one
// group, the order keys with their box, and the rewriting of whole conditions.

#include "ScriptFixture.h"

namespace {

class ScriptConditions : public ScriptFixture {};

TEST_F(ScriptConditions, FindRelOperatorTakesTheFirstOfItsTable) {
    const struct {
        const char* text;
        int index;
        int position;
    } cases[] = {
        {"a==b", 0, 2}, {"a>>b", 1, 2},    {"a<<b", 2, 2},      {"a>=b", 3, 2},  {"a<=b", 4, 2},
        {"a<>b", 5, 2}, {"a<<b==c", 0, 5}, {"a<>\"==\"", 0, 5}, {"a<b", -1, 0},  {"a>b", -1, 0},
        {"a=b", -1, 0}, {"", -1, 0},       {"a>>=b", 1, 2},     {"a<<=b", 2, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int position = -7;
        EXPECT_EQ(TExecute::FindRelOperator(c.text, position), c.index);
        EXPECT_EQ(position, c.position);
    }
}

TEST_F(ScriptConditions, OrderKeysShowsTheBoxThenCompares) {
    int64_t l = 0, r = 0;
    ex->OrderKeys("10", " 9", l, r);
    EXPECT_EQ(l, 10);
    EXPECT_EQ(r, 9);
    ex->OrderKeys("ab", "z", l, r);
    EXPECT_EQ(l, 195);
    EXPECT_EQ(r, 122);
    ex->OrderKeys("10", "z", l, r); // one side not an integer: both by sums
    EXPECT_EQ(l, 49 + 48);
    EXPECT_EQ(r, 122);
    ex->OrderKeys("", "\xFF", l, r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 255);
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"compare:Tolvek:10 @  9", "compare:Tolvek:ab @ z",
                                                 "compare:Tolvek:10 @ z", "compare:Tolvek: @ \xFF"}));
}

TEST_F(ScriptConditions, TheSixTests) {
    EXPECT_TRUE(TExecute::IsEqual("a", "a"));
    EXPECT_FALSE(TExecute::IsEqual("a", "A"));
    EXPECT_TRUE(TExecute::IsDifferent("05", "5"));
    EXPECT_TRUE(ex->IsGreater("b", "a"));
    EXPECT_FALSE(ex->IsLess("b", "a"));
    EXPECT_FALSE(ex->IsGreaterOrEqual("05", "5"));
    EXPECT_FALSE(ex->IsLessOrEqual("05", "5"));
    EXPECT_TRUE(ex->IsGreaterOrEqual("x", "x"));
    EXPECT_FALSE(ex->IsLessOrEqual("ba", "ab")); // equal sums: not less, but the box was shown
    EXPECT_EQ(Boxes().size(), 5u);               // none for the equal texts
}

TEST_F(ScriptConditions, EvaluateComparisonFallsBackToAnExpression) {
    ex->Variables.Store("x", "5");
    ScriptValue v;
    TExecute::GroupKind kind;
    EXPECT_TRUE(ex->EvaluateComparison("x == 5", v, kind));
    EXPECT_EQ(kind, TExecute::GroupKind::Comparison);
    EXPECT_TRUE(v.RawBool());
    EXPECT_TRUE(ex->EvaluateComparison("x+1", v, kind));
    EXPECT_EQ(kind, TExecute::GroupKind::Expression);
    EXPECT_EQ(ToText(v), "6");
    // A side that fails: the whole text is evaluated as an expression instead.
    EXPECT_TRUE(ex->EvaluateComparison("1/0==x", v, kind));
    EXPECT_EQ(kind, TExecute::GroupKind::Expression);
    // 1/0==x splits at "/" into 1 and "0==x", which names nothing and repeats 1: 1/1.
    EXPECT_EQ(ToText(v), "1");
}

TEST_F(ScriptConditions, EvaluateConditionRewritesGroupByGroup) {
    ex->Variables.Store("x", "5");
    ex->Variables.Store("a", "0");
    ex->Variables.Store("b", "2");
    const struct {
        const char* text;
        bool ok;
        bool written; // a comparison was made
        bool result;
    } cases[] = {
        {"(x==5)", true, true, true},
        {"(x==05)", true, true, true},
        {"(x<>5)", true, true, false},
        {"(a==1)||(b==2)&&(a==3)", true, true, true},
        {"(a==0)&&(b==2)||(b==3)", true, true, false},
        {"((a==1)||(b==2))", true, true, true},
        {"(x==1)&&((a==1)||(b==2))", true, true, false},
        {"(x==(2+3))", true, true, true},
        {"(x==5)(a==1)", true, true, true},
        {"(x)", true, false, false},
        {"x==5", true, false, false},
        {"(x==5))", false, true, true},
        {"((x==5)", false, false, false},
        {"(1/0)", false, false, false},
        {"(x==5) trailing words", true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (bool start : {false, true}) {
            bool result = start;
            EXPECT_EQ(ex->EvaluateCondition(c.text, result), c.ok);
            EXPECT_EQ(result, c.written ? c.result : start);
        }
    }
}

} // namespace
