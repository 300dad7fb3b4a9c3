// The interpreter compiles a line's text once (split operands, literal values, where a
// variable was found, the steps of a condition), keeps it between runs, and takes short
// ways through common shapes (integer arithmetic, lone comparisons, appending to a
// variable). Whatever it keeps and whichever way it takes, a statement must do exactly
// what the plain rewriting of its text does. The reference below is that rewriting,
// written here from the language's rules on the text itself; these tests run many
// generated expressions and conditions both ways (as assignments, conditions, for
// headers, command arguments and sprite property stores, with sprite properties and
// function calls among the operands) and compare the results, the stores, the errors
// and the boxes shown.

#include "ScriptFixture.h"

#include <random>

#include "platform/Errors.h"
#include "script/Language.h"

namespace {

// The rules applied to the text, step by step: a single operand is read as
// ResolveOperand reads it, a function as CallFunction computes it, an ordering as
// IsGreater and IsLess decide it (box included); everything else is done here.
class Reference {
public:
    explicit Reference(TExecute& e) : ex_(e) {}

    // Operands cut at every operator character outside quotes, each resolved into one
    // slot (an operand naming nothing repeats the one before), then folded from the left
    // with ApplyOperator; a failed operator leaves the value reached.
    bool Operators(const std::string& text, ScriptValue& value) {
        std::vector<std::string> operands;
        std::string ops, cur;
        ScriptValue slot;
        bool quoted = false;
        for (char c : TrimLine(text)) {
            if (c == '"') quoted = !quoted;
            else if (!quoted && script::IsOperatorChar(c)) {
                ex_.ResolveOperand(TrimLine(cur), slot);
                operands.push_back(ToText(slot));
                ops += c;
                cur.clear();
                continue;
            }
            cur += c;
        }
        ex_.ResolveOperand(TrimLine(cur), slot);
        operands.push_back(ToText(slot));
        ScriptValue result = ScriptValue::FromText(operands[0]);
        for (size_t i = 0; i < ops.size(); ++i) {
            try {
                result = TExecute::ApplyOperator(result, ScriptValue::FromText(operands[i + 1]), ops[i]);
            } catch (const platform::EngineError&) {
                value = result;
                return false;
            }
        }
        value = result;
        return true;
    }

    // The first ")" and the nearest "(" before it: a call when a name stands before the
    // "(", else a group; the value's text takes their place until no ")" is left.
    bool Expression(const std::string& text, ScriptValue& value) {
        std::string s = TExecute::StripSpaces(text);
        for (size_t p = s.find(')'); p != std::string::npos; p = s.find(')')) {
            const int q1 = TExecute::BackPos(s, '(', static_cast<int>(p) + 1);
            if (q1 == 0) return false;
            const size_t q = static_cast<size_t>(q1 - 1);
            ScriptValue v;
            size_t span = q;
            if (q > 0 && !script::IsCallSeparator(s[q - 1])) {
                span = q - 1;
                while (span > 0 && !script::IsNameStop(s[span - 1])) --span;
                if (!ex_.CallFunction(s.substr(span, p - span + 1), v)) return false;
            } else if (!Operators(s.substr(q + 1, p - q - 1), v)) {
                return false;
            }
            s.replace(span, p + 1 - span, ToText(v));
        }
        return Operators(s, value);
    }

    // Groups taken one at a time: a sub-condition or a comparison joins the result with
    // the connector chosen after the first one; an expression group's value goes into
    // the text. A condition that compares nothing leaves `result` as it was.
    bool Condition(const std::string& text, bool& result) {
        std::string s = TExecute::StripSpaces(text);
        bool made = false, subBool = false;
        int connector = -1; // 0 "&&", 1 "||"
        auto join = [&](bool v, size_t from) {
            if (!made) {
                made = true;
                result = v;
                const size_t a = s.find("&&", from), o = s.find("||", from);
                connector = a == std::string::npos && o == std::string::npos ? -1
                            : (o == std::string::npos || a < o)              ? 0
                                                                             : 1;
            } else if (connector == 0) result = result && v;
            else if (connector == 1) result = result || v;
        };
        for (int steps = 0; steps < 10000; ++steps) {
            const CondGroup g = FindConditionGroup(s);
            switch (g.type) {
            case CondGroup::Type::Done: return true;
            case CondGroup::Type::Fail: return false;
            case CondGroup::Type::Sub:
                Condition(g.inner, subBool);
                join(subBool, g.e);
                s = s.substr(0, g.q) + (g.e + 1 < s.size() ? s.substr(g.e + 1) : "");
                continue;
            case CondGroup::Type::Plain: break;
            }
            size_t pos = 0;
            const script::RelOp rel = script::FindRelOp(g.inner, pos);
            ScriptValue l, r;
            if (rel != script::RelOp::None && Expression(TrimLine(g.inner.substr(0, pos)), l) &&
                Expression(TrimLine(g.inner.substr(pos + script::kRelOperatorLength)), r)) {
                join(Compare(rel, ToText(l), ToText(r)), g.p + 1);
                s = s.substr(0, g.q) + s.substr(g.p + 1);
                continue;
            }
            ScriptValue v;
            if (!Expression(g.inner, v)) return false;
            s = s.substr(0, g.q) + ToText(v) + s.substr(g.p + 1);
        }
        return false;
    }

private:
    bool Compare(script::RelOp rel, const std::string& l, const std::string& r) {
        switch (rel) {
        case script::RelOp::Equal: return l == r;
        case script::RelOp::Different: return l != r;
        case script::RelOp::Greater: return ex_.IsGreater(l, r);
        case script::RelOp::Less: return ex_.IsLess(l, r);
        case script::RelOp::GreaterOrEqual: return l == r || ex_.IsGreater(l, r);
        case script::RelOp::LessOrEqual: return l == r || ex_.IsLess(l, r);
        case script::RelOp::None: break;
        }
        return false;
    }
    TExecute& ex_;
};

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
            plain.ok = Reference(e).Expression(expr, value);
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
            // The store spells the name as this line does.
            const std::string spelled = round % 3 == 0 ? (target == "s" ? "S" : "OuT") : target;
            lines.push_back(spelled + " =" + expr);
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
            const int at = ex->Variables.IndexOf(target);
            EXPECT_EQ(at >= 0, !expected.empty());
            EXPECT_EQ(Var(target), expected);
            if (at >= 0) {
                EXPECT_EQ(ex->Variables.Text(at), (plain.ok ? spelled : target) + "=" + expected);
            }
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
                plain.ok = Reference(e).Condition(cond, result);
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
                plain.ok = Reference(e).Expression(end, v);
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

// A stored name keeps the spelling of the line that stored it last, also when the
// interpreter remembers where the name was found and how it was spelled.
TEST_F(ScriptEquivalence, EveryStoreSpellsTheNameAsItsLineDoes) {
    const struct {
        std::vector<std::string> lines;
        std::string store;
    } cases[] = {
        // The loop variable is stored before each body line, in the header's spelling.
        {{"for (k, 1, 2, 1)", "K = 5", "x = 1", "next"}, "k=2;x=1;"},
        {{"for (k, 1, 2, 1)", "x = 1", "K = k * 7", "next"}, "K=14;x=1;"},
        // Arithmetic, texts and copies each respell.
        {{"n = 1", "for (i, 1, 2, 1)", "N = n + 1", "n = n + 1", "next"}, "n=5;i=2;"},
        {{"n = 1", "for (i, 1, 2, 1)", "n = n + 1", "N = n + 1", "next"}, "N=5;i=2;"},
        {{"s = \"a\"", "for (i, 1, 2, 1)", "S = s & \"b\"", "next"}, "S=abb;i=2;"},
        {{"s = \"a\"", "for (i, 1, 2, 1)", "s = s & \"b\"", "S = s", "next"}, "S=abb;i=2;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines[1] + " / " + c.lines[2]);
        // Twice through one compiled piece: what it remembers from the first run must
        // not carry into the second.
        std::vector<std::string> lines = {"begin_script"};
        lines.insert(lines.end(), c.lines.begin(), c.lines.end());
        lines.push_back("end_script");
        const auto compiled = std::make_shared<CompiledPiece>(lines);
        for (int run = 0; run < 2; ++run) {
            ex->Run(compiled);
            std::string store;
            for (int i = 0; i < ex->Variables.Count(); ++i) store += ex->Variables.Text(i) + ";";
            EXPECT_EQ(store, c.store);
        }
    }
}

} // namespace
