// The block statements: for ... next, if ... elseif ... else ... endif, while ... wend,
// repeat ... until. Each reads the lines after its opening line itself, hands every
// body line back to the statement dispatcher (so blocks nest), and leaves the caller's
// index on its closing line. A failed block statement leaves the index on its opening
// line: the block's lines then run once as ordinary lines.

#include <cstdlib>
#include <exception>

#include "platform/Errors.h"
#include "platform/Quit.h"
#include "script/untExecute.h"

// A loop pass counts as a statement: an empty loop body still lets the player quit.
#define CHARGE_LOOP_PASS() platform::BetweenStatements()

namespace {

ForForm CompileForHeader(const std::string& line) {
    ForForm f;
    std::string name;
    std::vector<std::string> args;
    TExecute::SplitCall(TExecute::StripSpaces(line), name, args);
    f.accepted = name == "for" && args.size() == 4;
    if (!f.accepted) return f;
    f.variable = args[0]; // the loop variable's name is taken as written, not evaluated
    f.start = CompileExpression(args[1]);
    f.end = CompileExpression(args[2]);
    f.step = CompileExpression(args[3]);
    auto constantOf = [](const CompiledExpr& e, int32_t& out) {
        if (!e.flat || !e.f.ops.empty()) return false;
        const CompiledOperand& op = e.f.operands[0];
        out = op.intValue;
        return op.kind == CompiledOperand::Kind::Literal && op.literalInt;
    };
    f.variableHasEquals = f.variable.find('=') != std::string::npos;
    f.constant = constantOf(f.start, f.constStart) && constantOf(f.end, f.constEnd) && constantOf(f.step, f.constStep);
    if (f.constant && f.constStep != 0) {
        const int64_t start = f.constStart, end = f.constEnd, step = f.constStep;
        f.constLimit = std::llabs(end - start) / std::llabs(step);
        f.constRuns = (start <= end && step > 0) || (start >= end && step < 0);
    }
    return f;
}

} // namespace

// ==== for ================================================================================

// "for (i, 1, 10, 3)" runs the body with i = 1, 4, 7, 10. Start, end and step are
// evaluated afresh at every pass; the passes run while the pass number minus one does
// not exceed |end - start| / |step|; the variable is stored before every body line.
bool TExecute::ExecuteFor(const std::string& line, int32_t& index) {
    CompiledStatement st = ClassifyLine(line);
    return RunFor(st, index);
}

inline void TExecute::StoreLoopVariable(const ForForm& f, int32_t value) {
    TVariables::Entry* e = f.entry;
    if (f.version != Variables.Version() || !e) return StoreLoopVariableAfresh(f, value);
    e->Respell(f.variable, f.spelled);
    // Storing the value the variable already holds changes nothing.
    if (!e->HoldsInt(value)) e->SetInt(value);
}

// The variable's entry looked up again (the list changed since), or made.
void TExecute::StoreLoopVariableAfresh(const ForForm& f, int32_t value) {
    const uint64_t version = Variables.Version();
    if (f.version != version) {
        f.entry = Variables.Find(f.variable);
        f.version = version;
        f.spelled = CompiledOperand::kNotSpelled;
    }
    if (TVariables::Entry* e = f.entry) {
        e->Respell(f.variable, f.spelled);
        if (!e->HoldsInt(value)) e->SetInt(value);
        return;
    }
    TVariables::Entry* e = Variables.StoreInt(nullptr, f.variable, value);
    f.entry = f.variableHasEquals ? nullptr : e;
    f.version = Variables.Version();
    f.spelled = e->Spelling();
}

// The lines after `index` up to the first for which `stop` holds, `before` called before
// each; returns the index of that line. An error leaving a line notes the line; one
// raised between lines (a read past the last line) is left to the block's own line.
template <class Stop, class Before> inline int32_t TExecute::RunBody(int32_t index, Stop stop, Before before) {
    int32_t k = index + 1, at = -1;
    try {
        for (;;) {
            CompiledStatement& line = LineAt(k);
            if (stop(line)) return k;
            before();
            at = k;
            Dispatch(line, k);
            at = -1;
            ++k;
        }
    } catch (const std::exception&) {
        NoteErrorLine(at);
        throw;
    }
}

// The body from the line after the header up to "next", with the loop variable stored
// before every line; returns the index of the "next" line.
inline int32_t TExecute::RunForBody(const ForForm& f, int32_t index, int32_t value) {
    return RunBody(
        index, [](const CompiledStatement& line) { return line.isNext; }, [&] { StoreLoopVariable(f, value); });
}

bool TExecute::RunFor(CompiledStatement& st, int32_t& index) {
    if (!st.header) st.header = std::make_unique<ForForm>(CompileForHeader(st.text));
    const ForForm& f = *st.header;
    if (!f.accepted) return false;

    int32_t nextLine = index;
    if (f.constant) {
        // Numbers written in the header: the same limit and direction at every pass.
        for (int64_t pass = 1;; ++pass) {
            CHARGE_LOOP_PASS();
            if (f.constStep == 0) throw platform::EngineError("Division by zero");
            if (!f.constRuns) return false;
            nextLine = RunForBody(f, index, static_cast<int32_t>(f.constStart + (pass - 1) * f.constStep));
            if (pass > f.constLimit) break;
        }
        index = nextLine;
        return true;
    }
    for (int64_t pass = 1;; ++pass) {
        CHARGE_LOOP_PASS();
        // All three are evaluated first, then converted in order.
        HeaderValue hs, he, ht;
        if (!EvalHeaderArg(f.start, hs) || !EvalHeaderArg(f.end, he) || !EvalHeaderArg(f.step, ht)) return false;
        const int64_t start = hs.known ? hs.i : ToInteger(hs.v);
        const int64_t end = he.known ? he.i : ToInteger(he.v);
        const int64_t step = ht.known ? ht.i : ToInteger(ht.v);
        // The pass limit is computed before the direction test, so a step of 0 raises.
        if (step == 0) throw platform::EngineError("Division by zero");
        const int64_t limit = std::llabs(end - start) / std::llabs(step);
        if (!((start <= end && step > 0) || (start >= end && step < 0))) return false;
        nextLine = RunForBody(f, index, static_cast<int32_t>(start + (pass - 1) * step));
        if (pass > limit) break; // the next pass number minus one would exceed the limit
    }
    index = nextLine;
    return true;
}

// ==== if =================================================================================

bool TExecute::ExecuteIf(const std::string& text, int32_t& index) {
    const auto plan = CompileCondition(text);
    return RunIf(*plan, index);
}

// A condition evaluated on a line of its own (an elseif, an until) notes that line when
// it raises.
bool TExecute::RunPlanAt(const CondPlan& plan, bool& result, int32_t index) {
    try {
        return RunCondition(plan, result);
    } catch (const std::exception&) {
        NoteErrorLine(index);
        throw;
    }
}

bool TExecute::RunIf(const CondPlan& plan, int32_t& index) {
    // The line whose error is noted: the if (or elseif) line while its condition runs,
    // then the body line running.
    int32_t at = index;
    try {
        bool condition = false; // a condition that makes no comparison counts as false
        if (!RunCondition(plan, condition)) return false;
        at = -1;

        if (condition) {
            // The then-part runs up to "endif", "else" or "elseif (" of its own level.
            const int32_t k = RunBody(
                index, [](const CompiledStatement& line) { return line.isEndif || line.isElse || line.beginsElseIf; },
                [] {});
            if (LineAt(k).isEndif) {
                index = k;
                return true;
            }
            // Skip the other branches: this if's endif is the first at which the endifs
            // outnumber the "if (" lines met since the branch word by one.
            CompiledStatement& word = LineAt(k);
            if (word.endifTarget < 0) {
                int opens = 0, closes = 0;
                int32_t j = k + 1;
                for (;; ++j) {
                    CompiledStatement& line = LineAt(j);
                    if (line.beginsIf) ++opens;
                    else if (line.isEndif && ++closes == opens + 1) break;
                }
                word.endifTarget = j;
            }
            index = word.endifTarget;
            return true;
        }

        // False: the scan for an elseif or else of this if's own level, or its endif, moves
        // the index on; up to the else part it reads block words only, so its end is kept.
        int32_t target;
        const bool cacheable = index >= 0 && static_cast<size_t>(index) < LineCount();
        if (cacheable && LineAt(index).elseTarget >= 0) {
            target = LineAt(index).elseTarget;
        } else {
            int opens = 0, closes = 0;
            for (target = index + 1;; ++target) {
                CompiledStatement& line = LineAt(target);
                if (line.isEndif) {
                    if (++closes == opens + 1) break;
                    continue;
                }
                if (opens == closes && (line.beginsElseIf || line.isElse)) break;
                if (line.beginsIf) ++opens;
            }
            if (cacheable) LineAt(index).elseTarget = target;
        }
        index = target;
        CompiledStatement& found = LineAt(index);
        if (found.isEndif) return true;
        if (found.beginsElseIf) return RunIf(CondOf(found), index);

        // The else part: every line up to this if's endif runs (nested blocks move the index
        // to their closing line); an "endif" met here closes the if.
        bool flag = true;
        for (int32_t k = index + 1;; k = index + 1) {
            index = k;
            CompiledStatement& line = LineAt(index);
            if (line.isEndif) return flag;
            at = index;
            flag = Dispatch(line, index);
            at = -1;
        }
    } catch (const std::exception&) {
        NoteErrorLine(at);
        throw;
    }
}

// ==== while ==============================================================================

bool TExecute::ExecuteWhile(const std::string& text, int32_t& index) {
    const auto plan = CompileCondition(text);
    return RunWhile(*plan, index);
}

bool TExecute::RunWhile(const CondPlan& plan, int32_t& index) {
    bool condition = false;
    if (!RunCondition(plan, condition)) return false;

    if (condition) {
        int32_t wend;
        bool ok;
        for (;;) {
            CHARGE_LOOP_PASS();
            wend = RunBody(
                index, [](const CompiledStatement& line) { return line.isWend; }, [] {});
            condition = false;
            ok = RunCondition(plan, condition);
            // A condition that cannot be evaluated on a later pass ends the loop as
            // false does; no loop spins on a failed evaluation.
            if (!ok || !condition) break;
        }
        index = wend;
        return ok;
    }

    // False at the start: skip to this loop's wend, counting nested while loops.
    const bool cacheable = index >= 0 && static_cast<size_t>(index) < LineCount();
    if (cacheable && LineAt(index).wendTarget >= 0) {
        index = LineAt(index).wendTarget;
        return true;
    }
    int opens = 0, closes = 0;
    int32_t k = index + 1;
    for (;; ++k) {
        CompiledStatement& line = LineAt(k);
        if (line.beginsWhile) ++opens;
        else if (line.isWend && ++closes == opens + 1) break;
    }
    if (cacheable) LineAt(index).wendTarget = k;
    index = k;
    return true;
}

// ==== repeat =============================================================================

bool TExecute::ExecuteRepeat(int32_t& index) { return RunRepeat(index); }

bool TExecute::RunRepeat(int32_t& index) {
    for (;;) {
        CHARGE_LOOP_PASS();
        // The body runs up to the first "until (" line (nested repeats consume their own).
        const int32_t k = RunBody(
            index, [](const CompiledStatement& line) { return line.beginsUntil; }, [] {});
        bool condition = false;
        const bool ok = RunPlanAt(CondOf(LineAt(k)), condition, k);
        // An until that cannot be evaluated ends the loop on its line.
        if (!ok || condition) {
            index = k;
            return ok;
        }
    }
}
