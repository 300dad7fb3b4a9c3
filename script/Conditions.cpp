// Conditions: parenthesised groups, rewritten one at a time, innermost first. A group
// holding a relational operator is a comparison; comparisons are joined by the "&&" or
// "||" chosen once after the first one; a group without an operator is an expression
// whose value takes its place in the text; "((" before a comparison starts a
// sub-condition.

#include <algorithm>

#include "platform/Platform.h"
#include "script/untExecute.h"

struct TExecute::CondState {
    bool made = false; // a first comparison has been made
    Connector connector = Connector::None;
    bool subBool = false; // the latest sub-condition's value, kept between them
    int budget = -1;      // steps left once a value went into the text (-1: not counted)
};

namespace {

using script::RelOp;

// The title of the comparison box: the application's, as a plain message dialog has none.
constexpr const char* kApplicationTitle = "Tolvek";

// Of "&&" and "||", the one that occurs in the text, or of the two the one first.
Connector ChooseConnector(const std::string& s, size_t from) {
    if (from >= s.size()) return Connector::None;
    const size_t a = s.find(script::kAndConnector, from), o = s.find(script::kOrConnector, from);
    if (a == std::string::npos && o == std::string::npos) return Connector::None;
    if (o == std::string::npos || (a != std::string::npos && a < o)) return Connector::And;
    return Connector::Or;
}

// The text with the group q..end removed: a comparison removes q..p, a sub-condition
// q..e and the character at e right after its balancing ")".
std::string RemoveGroup(const std::string& s, const CondGroup& g) {
    const size_t after = g.type == CondGroup::Type::Sub ? g.e + 1 : g.p + 1;
    return s.substr(0, g.q) + (after < s.size() ? s.substr(after) : std::string());
}

} // namespace

// ==== Finding groups =====================================================================

// "(a==1)&&(b==2)": the first ")" and the nearest "(" before it; "((" before a group that
// holds an operator makes it a sub-condition running to the ")" that balances the run.
CondGroup FindConditionGroup(const std::string& s) {
    CondGroup g;
    const size_t p = s.find(')');
    if (p == std::string::npos) return g; // Done
    const int q1 = TExecute::BackPos(s, '(', static_cast<int>(p) + 1);
    if (q1 == 0) {
        g.type = CondGroup::Type::Fail;
        return g;
    }
    g.q = static_cast<size_t>(q1 - 1);
    g.p = p;
    std::string inner = s.substr(g.q + 1, p - g.q - 1);
    size_t pos = 0;
    const RelOp rel = script::FindRelOp(inner, pos);
    if (g.q > 0 && s[g.q - 1] == '(' && rel != RelOp::None) {
        size_t k = g.q - 1;
        while (k > 0 && s[k - 1] == '(') --k;
        int open = 0, close = 0;
        for (size_t i = k; i < s.size(); ++i) {
            if (s[i] == '(') ++open;
            else if (s[i] == ')') ++close;
            if (open == close) {
                g.type = CondGroup::Type::Sub;
                g.e = i + 1;
                g.inner = s.substr(g.q, g.e - g.q);
                return g;
            }
        }
        // A sub-condition whose parentheses never balance fails the condition.
        g.type = CondGroup::Type::Fail;
        return g;
    }
    g.type = CondGroup::Type::Plain;
    g.inner = std::move(inner);
    g.relOp = rel;
    g.relPos = pos;
    return g;
}

// ==== Plans ==============================================================================

namespace {

// A comparison group's two sides and the whole group as an expression.
void CompileSides(CondStep& step) {
    const CondGroup& g = step.group;
    step.whole = CompileExpression(g.inner);
    if (g.relOp == RelOp::None) return;
    step.left = CompileExpression(TrimLine(g.inner.substr(0, g.relPos)));
    step.right = CompileExpression(TrimLine(g.inner.substr(g.relPos + script::kRelOperatorLength)));
    auto plain = [](const CompiledExpr& e) {
        return e.flat && e.f.ops.empty() && e.f.operands[0].special == CompiledOperand::Special::None;
    };
    step.plainSides = plain(step.left) && plain(step.right);
}

} // namespace

CondStep CompileGroupStep(const std::string& inner) {
    CondStep step;
    step.group.type = CondGroup::Type::Plain;
    step.group.inner = inner;
    step.group.relOp = script::FindRelOp(inner, step.group.relPos);
    CompileSides(step);
    return step;
}

// The steps of a condition text up to its end or its first expression group, whose value
// changes the text that follows it.
std::shared_ptr<CondPlan> CompileCondition(const std::string& text, int depth) {
    auto plan = std::make_shared<CondPlan>();
    plan->stripped = TExecute::StripSpaces(text);
    if (depth > TExecute::kMaxEvalDepth) {
        plan->tooDeep = true;
        return plan;
    }
    std::string s = plan->stripped;
    for (;;) {
        CondStep step;
        step.group = FindConditionGroup(s);
        const CondGroup& g = step.group;
        switch (g.type) {
        case CondGroup::Type::Done:
        case CondGroup::Type::Fail:
            plan->oneComparison = g.type == CondGroup::Type::Done && plan->steps.size() == 1 &&
                                  plan->steps[0].group.type == CondGroup::Type::Plain;
            plan->plainComparison = plan->oneComparison && plan->steps[0].plainSides;
            plan->steps.push_back(std::move(step));
            return plan;
        case CondGroup::Type::Sub:
            step.sub = CompileCondition(g.inner, depth + 1);
            step.connectorIfFirst = ChooseConnector(s, g.e);
            s = RemoveGroup(s, g);
            plan->steps.push_back(std::move(step));
            break;
        case CondGroup::Type::Plain:
            CompileSides(step);
            if (g.relOp == RelOp::None) {
                // An expression group: its value goes into the text, the rest follows it.
                step.before = s;
                plan->steps.push_back(std::move(step));
                return plan;
            }
            step.before = s; // a side that fails makes the group an expression
            step.connectorIfFirst = ChooseConnector(s, g.p + 1);
            s = RemoveGroup(s, g);
            plan->steps.push_back(std::move(step));
            break;
        }
    }
}

// Their texts stay where they are (a name that finds nothing reads ""); the decimal texts
// of two integers are equal when the integers are.
bool TExecute::ComparePlain(const CondStep& step) {
    const RelOp relOp = step.group.relOp;
    const CompiledOperand& lo = step.left.f.operands[0];
    const CompiledOperand& ro = step.right.f.operands[0];
    int32_t a, b;
    if ((relOp == RelOp::Equal || relOp == RelOp::Different) && CanonicalIntOf(lo, a) && CanonicalIntOf(ro, b))
        return (a == b) == (relOp == RelOp::Equal);
    OperandView l, r;
    if (!ResolveView(lo, l, nullptr, 0)) l = OperandView::Empty();
    if (!ResolveView(ro, r, nullptr, 0)) r = OperandView::Empty();
    return Compare(relOp, ViewText(l), ViewText(r));
}

bool TExecute::CompareSides(const CondStep& step, bool& compared) {
    if (step.plainSides) {
        compared = ComparePlain(step);
        return true;
    }
    SideValue l, r;
    if (!EvalSide(step.left, l) || !EvalSide(step.right, r)) return false;
    compared = Compare(step.group.relOp, l, r);
    return true;
}

bool TExecute::RunGroup(const CondStep& step, GroupKind& kind, bool& compared, ScriptValue& value) {
    if (step.group.relOp != RelOp::None && CompareSides(step, compared)) {
        kind = GroupKind::Comparison;
        return true;
    }
    kind = GroupKind::Expression;
    return EvalCompiled(step.whole, value);
}

bool TExecute::RunPlan(const CondPlan& plan, bool& result) {
    try {
        DepthGuard guard(*this);
        if (plan.tooDeep) throw EvalDepthExceeded{};
        // One comparison: its value is the condition's (the first comparison sets it).
        if (plan.oneComparison && plan.steps[0].group.relOp != RelOp::None && CompareSides(plan.steps[0], result))
            return true;
        CondState state;
        StepsEnd end = RunSteps(plan, result, state);
        if (end == StepsEnd::Spliced) {
            // A text made by putting a value into the condition: its steps are worked
            // out afresh, and a value that brings new parentheses into the text cannot
            // make it rewrite for ever.
            std::shared_ptr<CondPlan> next;
            do {
                const std::string spliced = std::move(spliced_);
                if (state.budget < 0)
                    state.budget =
                        static_cast<int>(std::count(spliced.begin(), spliced.end(), ')')) + kSpareRewriteSteps;
                next = CompileCondition(spliced);
                end = RunSteps(*next, result, state);
            } while (end == StepsEnd::Spliced);
        }
        return end == StepsEnd::Done;
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

// Each step in turn: a sub-condition or comparison joins the result; an expression
// group puts its value's text in its place (left in spliced_), from which the condition
// goes on.
TExecute::StepsEnd TExecute::RunSteps(const CondPlan& plan, bool& result, CondState& state) {
    for (const CondStep& step : plan.steps) {
        if (state.budget >= 0 && --state.budget < 0) return StepsEnd::Failed;
        const CondGroup& g = step.group;
        switch (g.type) {
        case CondGroup::Type::Done: return StepsEnd::Done;
        case CondGroup::Type::Fail: return StepsEnd::Failed;
        case CondGroup::Type::Sub:
            RunPlan(*step.sub, state.subBool); // its success is not looked at
            ApplyComparison(state.subBool, step.connectorIfFirst, result, state);
            break;
        case CondGroup::Type::Plain: {
            GroupKind kind;
            bool compared = false;
            ScriptValue v;
            if (!RunGroup(step, kind, compared, v)) return StepsEnd::Failed;
            if (kind == GroupKind::Comparison) {
                ApplyComparison(compared, step.connectorIfFirst, result, state);
                break;
            }
            const std::string t = ToText(v);
            if (step.before.size() + t.size() > kMaxRewriteLength) return StepsEnd::Failed;
            spliced_ = step.before.substr(0, g.q) + t + step.before.substr(g.p + 1);
            return StepsEnd::Spliced;
        }
        }
    }
    return StepsEnd::Done;
}

// ==== EvaluateCondition ==================================================================

bool TExecute::EvaluateCondition(const std::string& text, bool& result) {
    const auto plan = CompileCondition(text);
    return RunPlan(*plan, result);
}

void TExecute::ApplyComparison(bool value, Connector connectorIfFirst, bool& result, CondState& state) {
    if (!state.made) {
        result = value;
        state.made = true;
        state.connector = connectorIfFirst;
    } else if (state.connector == Connector::And) {
        result = result && value;
    } else if (state.connector == Connector::Or) {
        result = result || value;
    }
}

// ==== EvaluateComparison =================================================================

// "x==5": both sides evaluated, their texts compared. With no operator, or a side that
// fails, the whole text is evaluated as an expression instead.
bool TExecute::EvaluateComparison(const std::string& text, ScriptValue& value, GroupKind& kind) {
    const CondStep step = CompileGroupStep(text);
    bool compared = false;
    const bool ok = RunGroup(step, kind, compared, value);
    if (kind == GroupKind::Comparison) value = ScriptValue::FromBool(compared);
    return ok;
}

int TExecute::FindRelOperator(const std::string& text, int& position) {
    size_t at = 0;
    const RelOp rel = script::FindRelOp(text, at);
    position = rel == RelOp::None ? 0 : static_cast<int>(at) + 1;
    return static_cast<int>(rel);
}

// ==== The tests ==========================================================================

// "==" and "<>" of two integers' decimal texts compare the integers.
bool TExecute::Compare(RelOp relOp, SideValue& l, SideValue& r) {
    if (l.isInt && r.isInt) {
        if (relOp == RelOp::Equal) return l.i == r.i;
        if (relOp == RelOp::Different) return l.i != r.i;
    }
    return Compare(relOp, SideText(l), SideText(r));
}

bool TExecute::Compare(RelOp relOp, std::string_view l, std::string_view r) {
    switch (relOp) {
    case RelOp::Equal: return l == r;     // IsEqual
    case RelOp::Different: return l != r; // IsDifferent
    case RelOp::Greater: return IsGreater(std::string(l), std::string(r));
    case RelOp::Less: return IsLess(std::string(l), std::string(r));
    case RelOp::GreaterOrEqual: return IsGreaterOrEqual(std::string(l), std::string(r));
    case RelOp::LessOrEqual: return IsLessOrEqual(std::string(l), std::string(r));
    case RelOp::None: break;
    }
    return false;
}

// The box "L @ R" is shown for every ordering; then both integers when both texts read
// as integers, else both sums of character codes ("ab" 195 is greater than "z" 122).
void TExecute::OrderKeys(const std::string& left, const std::string& right, int64_t& leftKey, int64_t& rightKey) {
    if (platform::Backend* p = context_.PlatformNow())
        p->MessageBox(platform::BoxKind::Compare, kApplicationTitle, left + " @ " + right);
    int32_t a, b;
    if (TryReadInt(left, a) && TryReadInt(right, b)) {
        leftKey = a;
        rightKey = b;
        return;
    }
    auto sum = [](const std::string& s) {
        int64_t k = 0;
        for (unsigned char c : s) k += c;
        return k;
    };
    leftKey = sum(left);
    rightKey = sum(right);
}

bool TExecute::IsEqual(const std::string& left, const std::string& right) { return left == right; }
bool TExecute::IsDifferent(const std::string& left, const std::string& right) { return left != right; }

bool TExecute::IsGreater(const std::string& left, const std::string& right) {
    int64_t a, b;
    OrderKeys(left, right, a, b);
    return a > b;
}

bool TExecute::IsLess(const std::string& left, const std::string& right) {
    int64_t a, b;
    OrderKeys(left, right, a, b);
    return a < b;
}

// Equal texts answer at once (no box); only different texts are ordered.
bool TExecute::IsGreaterOrEqual(const std::string& left, const std::string& right) {
    return IsEqual(left, right) || IsGreater(left, right);
}

bool TExecute::IsLessOrEqual(const std::string& left, const std::string& right) {
    return IsEqual(left, right) || IsLess(left, right);
}
