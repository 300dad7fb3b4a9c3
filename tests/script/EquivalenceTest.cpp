// The interpreter keeps what a line's text alone decides (split operands, literal
// values, where a variable was found, the steps of a condition) and evaluates the rest
// at every execution. Whatever it keeps, a statement must do exactly what the plain
// rewriting of its text does. These tests run many generated expressions and
// conditions both ways (as assignments, conditions, for headers, command arguments and
// sprite property stores, with sprite properties and function calls among the
// operands) and compare the results, the stores and the boxes shown.

#include "ScriptFixture.h"

#include <random>

#include "platform/Errors.h"

namespace {

struct Outcome {
    bool raised = false;
    std::string error;
    bool ok = false;
    std::string text;
    std::vector<std::string> boxes;
};

class ScriptEquivalence : public ScriptFixture {
protected:
    // The variables both ways start with, as assignment lines and as stores.
    const std::vector<std::pair<std::string, std::string>> kVariables = {
        {"a", "5"}, {"b", "05"}, {"c", "abc"}, {"d", " 7"}, {"e", "-3"}, {"out", "P"}, {"s", "x"},
    };
    std::vector<std::string> Prelude() const {
        std::vector<std::string> lines;
        for (const auto& [name, value] : kVariables) lines.push_back(name + " = \"" + value + "\"");
        return lines;
    }
    void Preset(TExecute& e) const {
        for (const auto& [name, value] : kVariables) e.Variables.Store(name, value);
    }
    // What the rewriting gives for `expr`, step by step as the language gives it, in a
    // fresh interpreter holding the prelude's variables; `value` is the value it folds to.
    Outcome Rewrite(const std::string& expr, ScriptValue& value) const {
        Outcome plain;
        TExecute e;
        e.ProcArg = ScriptValue::FromInt(0);
        Preset(e);
        try {
            plain.ok = e.EvaluateExpression(expr, value);
            plain.text = ToText(value);
        } catch (const platform::EngineError& err) {
            plain.raised = true;
            plain.error = err.what();
        }
        return plain;
    }

    std::string Operand() {
        static const char* const pool[] = {
            "5",       "05",     "0",          "x1",      "$F",       "7",       "\"a\"",  "\"5\"",
            "\"\"",    "\" 7\"", "a",          "b",       "c",        "d",       "e",      "A",
            "out",     "s",      "zz",         "spx[1]",  "sp_hp[2]", "spy[70]", "foo[1]", "mapname",
            "procarg", "",       "2147483647", "\"a+b\"", "\"-\"",    "spx[a]",  "\t3",    "\"x\"\"y\"",
        };
        return pool[rng() % (sizeof pool / sizeof *pool)];
    }
    std::string Operator() {
        static const char ops[] = "+-*/\\%^&&&";
        return std::string(1, ops[rng() % (sizeof ops - 1)]);
    }
    std::string Spaces() { return rng() % 4 == 0 ? " " : ""; }

    // A flat expression, sometimes with a group or a call in it.
    std::string Expression(bool allowGroups) {
        std::string e = Spaces() + Operand();
        const int n = static_cast<int>(rng() % 4);
        for (int i = 0; i < n; ++i) {
            e += Spaces() + Operator() + Spaces();
            if (allowGroups && rng() % 6 == 0) e += "(" + Expression(false) + ")";
            else if (allowGroups && rng() % 8 == 0) e += "StrLen(" + Expression(false) + ")";
            else e += Operand();
        }
        return e + Spaces();
    }

    std::string Comparison() {
        static const char* const rel[] = {"==", "<>", "==", "<>", ">>", "<<", ">=", "<=", ""};
        const std::string op = rel[rng() % (sizeof rel / sizeof *rel)];
        std::string right = rng() % 5 == 0 ? "(" + Expression(false) + ")" : Expression(false);
        return "(" + Expression(false) + op + right + ")";
    }
    std::string Condition() {
        static const char* const connectors[] = {"&&", "||", "", " && ", " || "};
        std::string c;
        const int n = 1 + static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) {
            if (i) c += connectors[rng() % 5];
            if (rng() % 5 == 0) c += "(" + Comparison() + "||" + Comparison() + ")";
            else c += Comparison();
        }
        if (rng() % 10 == 0) c += ")";
        return c;
    }

    // A function call around a flat expression; `oneArgument` keeps to functions of one
    // argument (a command's argument list is split at its commas).
    std::string Call(bool oneArgument) {
        static const char* const one[] = {"StrLen", "UCase", "LCase", "Trim", "Asc", "Chr"};
        const std::string inner = Expression(false);
        const unsigned pick = rng() % (oneArgument ? 6 : 8);
        if (pick < 6) return std::string(one[pick]) + "(" + inner + ")";
        if (pick == 6) return "Mid(" + inner + ", 2, 3)";
        return "Pos(\"a\", " + inner + ")";
    }
    // An expression with function calls among its operands.
    std::string ExpressionWithCalls(bool oneArgument) {
        std::string e = rng() % 2 ? Call(oneArgument) : Operand();
        const int n = static_cast<int>(rng() % 3);
        for (int i = 0; i < n; ++i) e += Spaces() + Operator() + Spaces() + (rng() % 2 ? Call(oneArgument) : Operand());
        return rng() % 3 == 0 ? Expression(true) : e;
    }

    std::mt19937 rng{20240611u};
};

TEST_F(ScriptEquivalence, AssignmentsStoreWhatTheRewritingGives) {
    Sprites[1].X = 12;
    Sprites[2].HP = -4;
    int checked = 0, failed = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string expr = Expression(true);
        // `out = out & ...` and `s = s & ...` are grown in place; give them their turn.
        if (round % 5 == 0) expr = "out&" + expr;
        if (round % 7 == 0) expr = "S &" + expr;
        const std::string target = round % 7 == 0 ? "s" : "out";
        SCOPED_TRACE(target + " = " + expr);

        ScriptValue v;
        const Outcome plain = Rewrite(expr, v);
        // The statement, run twice so that what it keeps is used the second time.
        for (int pass = 0; pass < 2; ++pass) {
            Outcome run;
            ex = std::make_unique<TExecute>();
            ex->ProcArg = ScriptValue::FromInt(0);
            std::vector<std::string> lines = Prelude();
            lines.push_back("for (k, 1, 2, 1)");
            lines.push_back(target + " = \"" + kVariables[target == "s" ? 6 : 5].second + "\"");
            lines.push_back(target + " =" + expr);
            lines.push_back("next");
            try {
                RunLines(lines);
            } catch (const platform::EngineError& err) {
                run.raised = true;
                run.error = err.what();
            }
            EXPECT_EQ(run.raised, plain.raised);
            EXPECT_EQ(run.error, plain.error);
            if (plain.raised || run.raised) continue;
            const std::string before = target == "s" ? "x" : "P";
            const std::string expected = !plain.ok ? before : plain.text;
            EXPECT_EQ(ex->Variables.IndexOf(target) >= 0, !expected.empty());
            EXPECT_EQ(Var(target), expected);
            ++checked;
            failed += plain.ok ? 0 : 1;
        }
    }
    // The generator reaches both outcomes often.
    EXPECT_GT(checked, 4000);
    EXPECT_GT(failed, 500);
}

TEST_F(ScriptEquivalence, ConditionsDecideWhatTheRewritingDecides) {
    Sprites[1].X = 5;
    int decided = 0, failedConditions = 0;
    for (int round = 0; round < 3000; ++round) {
        const std::string cond = Condition();
        SCOPED_TRACE("if " + cond);

        Outcome plain;
        bool result = false;
        const size_t boxesBefore = backend->Boxes().size();
        {
            TExecute e;
            e.ProcArg = ScriptValue::FromInt(0);
            Preset(e);
            try {
                plain.ok = e.EvaluateCondition(cond, result);
            } catch (const platform::EngineError& err) {
                plain.raised = true;
                plain.error = err.what();
            }
        }
        plain.boxes = Boxes(boxesBefore);

        for (int pass = 0; pass < 2; ++pass) {
            Outcome run;
            const size_t before = backend->Boxes().size();
            ex = std::make_unique<TExecute>();
            ex->ProcArg = ScriptValue::FromInt(0);
            std::vector<std::string> lines = Prelude();
            lines.insert(lines.end(), {"if " + cond, "t = 1", "else", "f = 1", "endif"});
            try {
                RunLines(lines);
            } catch (const platform::EngineError& err) {
                run.raised = true;
                run.error = err.what();
            }
            run.boxes = Boxes(before);
            EXPECT_EQ(run.raised, plain.raised);
            EXPECT_EQ(run.error, plain.error);
            EXPECT_EQ(run.boxes, plain.boxes);
            if (plain.raised || run.raised) continue;
            // A failed if runs both branches as ordinary lines.
            EXPECT_EQ(Var("t"), !plain.ok || result ? "1" : "");
            EXPECT_EQ(Var("f"), !plain.ok || !result ? "1" : "");
            ++decided;
            failedConditions += plain.ok ? 0 : 1;
        }
    }
    EXPECT_GT(decided, 4000);
    EXPECT_GT(failedConditions, 300);
}

// A command's arguments and a sprite property's store take the value the rewriting gives,
// with sprite properties and function calls among the operands.
TEST_F(ScriptEquivalence, CommandArgumentsAndSpriteStoresGetWhatTheRewritingGives) {
    int shown = 0, stored = 0;
    for (int round = 0; round < 2000; ++round) {
        const bool forCommand = round % 2 == 0;
        const std::string expr = ExpressionWithCalls(forCommand);
        // A blank argument is a matter of splitting the argument list, not of evaluating.
        if (forCommand && TrimLine(expr).empty()) continue;
        SCOPED_TRACE(expr);
        Sprites[1].X = 12;
        Sprites[2].HP = -4;

        ScriptValue value;
        const Outcome plain = Rewrite(expr, value);

        for (int pass = 0; pass < 2; ++pass) {
            Outcome run;
            ex = std::make_unique<TExecute>();
            ex->ProcArg = ScriptValue::FromInt(0);
            std::vector<std::string> lines = Prelude();
            // Run twice in a loop, so that what the statement keeps is used too.
            lines.push_back("for (k, 1, 2, 1)");
            lines.push_back(forCommand ? "call showmsg(" + expr + ", 7)" : "spx[3] =" + expr);
            lines.push_back("next");
            MessageText = "before";
            Sprites[3].X = 99;
            try {
                RunLines(lines);
            } catch (const platform::EngineError& err) {
                run.raised = true;
                run.error = err.what();
            }
            if (forCommand) {
                // A failed argument leaves the arguments after it unevaluated: the
                // message's frame count is then the empty text, which is no integer.
                const bool raises = plain.raised || !plain.ok;
                EXPECT_EQ(run.raised, raises);
                EXPECT_EQ(run.error, plain.raised ? plain.error : !plain.ok ? "'' is not a valid integer value" : "");
                if (raises || run.raised) continue;
                EXPECT_EQ(MessageText, plain.text);
                ++shown;
                continue;
            }
            // A failed evaluation stores nothing; a value that is no integer raises.
            std::string error = plain.error;
            bool raises = plain.raised;
            int16_t expected = 99;
            if (!raises && plain.ok) {
                try {
                    expected = static_cast<int16_t>(ToInteger(value));
                } catch (const platform::EngineError& err) {
                    raises = true;
                    error = err.what();
                }
            }
            EXPECT_EQ(run.raised, raises);
            EXPECT_EQ(run.error, error);
            if (raises || run.raised) continue;
            EXPECT_EQ(Sprites[3].X, expected);
            ++stored;
        }
    }
    EXPECT_GT(shown, 300);
    EXPECT_GT(stored, 300);
}

// The header of a for loop is evaluated at every pass like any expression.
TEST_F(ScriptEquivalence, ForHeadersConvertWhatTheRewritingGives) {
    for (int round = 0; round < 1500; ++round) {
        const std::string end = Expression(true);
        SCOPED_TRACE("for (i, 1, " + end + ", 1)");
        Outcome plain;
        int64_t passes = 0; // 0: the header is not accepted
        {
            TExecute e;
            e.ProcArg = ScriptValue::FromInt(0);
            Preset(e);
            ScriptValue v;
            try {
                plain.ok = e.EvaluateExpression(end, v);
                if (plain.ok) passes = std::max(ToInteger(v), 0);
            } catch (const platform::EngineError& err) {
                plain.raised = true;
                plain.error = err.what();
            }
        }
        if (passes > 1000) continue; // long loops add nothing here
        Outcome run;
        ex = std::make_unique<TExecute>();
        ex->ProcArg = ScriptValue::FromInt(0);
        std::vector<std::string> lines = Prelude();
        // A loop that runs far longer than the rewriting says stops with an error.
        lines.insert(lines.end(), {"n = 0", "for (i, 1, " + end + ", 1)", "n = n + 1", "if (n == 1001)",
                                   "x = Chr(\"runaway\")", "endif", "next"});
        try {
            RunLines(lines);
        } catch (const platform::EngineError& err) {
            run.raised = true;
            run.error = err.what();
        }
        EXPECT_EQ(run.raised, plain.raised);
        EXPECT_EQ(run.error, plain.error);
        if (plain.raised || run.raised) continue;
        // Not accepted: the body ran once as an ordinary line.
        EXPECT_EQ(Var("n"), std::to_string(passes > 0 ? passes : 1));
    }
}

} // namespace
