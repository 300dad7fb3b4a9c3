#pragma once
// The script interpreter: one TExecute runs one piece of event script, the lines
// between "begin_script" and the first "end_script", one statement per line.
//
// The class is split by topic:
//   script/Statements.cpp    Run, ExecuteStatement, the assignment, the line cache
//   script/ControlFlow.cpp   ExecuteFor, ExecuteIf, ExecuteWhile, ExecuteRepeat
//   script/Expressions.cpp   EvaluateExpression, EvaluateOperators, ApplyOperator,
//                            ResolveOperand, StripSpaces, BackPos
//   script/Conditions.cpp    EvaluateCondition, EvaluateComparison, FindRelOperator,
//                            OrderKeys and the six tests
//   script/Commands.cpp      ExecuteCommand, SplitCall and the twelve commands
//   script/Functions.cpp     CallFunction, DatePart and the fifteen functions
//
// Evaluation is done one way. Every expression or condition text is compiled into the
// form the statements keep for their lines (CompileExpression, CompileCondition) and run
// by one evaluator: a text without ")" is folded from its compiled operands (Fold), a text
// with ")" is rewritten a group at a time (Rewrite), each group compiled and folded in
// turn, and a condition runs as a plan of steps (RunPlan), which goes on from the text
// when a value is put into it. The public Evaluate* functions compile the text they are
// given; Folded is the one place that says how a result is read.
//
// The line index protocol: a statement receives the caller's line index (the position
// of its line in Lines, counted from 0); a block statement leaves it on the last line
// of its block ("next", "endif", "wend", "until (...)"), a one-line statement and a
// failed block statement leave it unchanged; the caller then goes on at index + 1.
//
// Errors: a text that must be an integer and is not (ConversionError), a division by
// zero in a for header and a read past the last line (EngineError) leave the run, and
// every run it is nested in, as exceptions. Ordinary failures are boolean flags.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Quit.h"
#include "platform/TextUtil.h"
#include "script/CompiledStatement.h"
#include "script/ConditionPlan.h"
#include "script/Language.h"
#include "script/ScriptContext.h"
#include "script/ScriptValue.h"
#include "script/Variables.h"

// Compiles a condition text (as EvaluateCondition receives it).
std::shared_ptr<CondPlan> CompileCondition(const std::string& text, int depth = 0);

// The hot paths of the interpreter are kept small: what runs at every statement is made
// part of its caller, and what runs rarely is kept out of it.
#if defined(__GNUC__)
#define SCRIPT_INLINE __attribute__((always_inline))
#define SCRIPT_COLD __attribute__((noinline))
#else
#define SCRIPT_INLINE
#define SCRIPT_COLD
#endif

class TExecute {
public:
    // The context names the window, platform, clock and random generator the run uses;
    // the default takes the engine's own at each use.
    explicit TExecute(const ScriptContext& context = ScriptContext());
    ~TExecute();
    TExecute(const TExecute&) = delete;
    TExecute& operator=(const TExecute&) = delete;

    // ---- Fields -------------------------------------------------------------------------
    const ScriptContext& Context() const { return context_; }
    TVariables Variables; // the variables of the current run
    ScriptValue ProcArg;  // the event's argument, read as "procarg"
    // The piece's lines, set by Run; they do not change while it lasts.
    const std::vector<std::string>& Lines() const;

    // ---- Interpreter core ---------------------------------------------------------------
    // Runs the piece from the line after its "begin_script" line; true when an
    // "end_script" line ended it, false when there is none to start at or the lines ran out.
    bool Run(const std::vector<std::string>& piece);
    // The same with a piece compiled before, possibly shared with other runs (it keeps
    // nothing of a run: the variables start empty here as at every run).
    bool Run(std::shared_ptr<CompiledPiece> piece);
    // One trimmed line at the caller's index (in and out, see the protocol above).
    bool ExecuteStatement(const std::string& line, int32_t& index);
    // Where an error left the last run: the index in Lines of the innermost statement it
    // left (an elseif or until line when its own condition raised), or -1 when the run
    // ended without one or the error came from outside any statement.
    int32_t ErrorLine() const { return errorLine_; }

    // ---- Control flow -----------------------------------------------------------------
    bool ExecuteFor(const std::string& line, int32_t& index);
    bool ExecuteIf(const std::string& text, int32_t& index);
    bool ExecuteWhile(const std::string& text, int32_t& index);
    bool ExecuteRepeat(int32_t& index);

    // ---- Commands -----------------------------------------------------------------------
    // `text` is the line after "call ", trimmed.
    bool ExecuteCommand(const std::string& text);
    // "name(a, b, c)" -> name and the argument texts. Without "(" the name is left as it
    // was and the list is empty.
    static void SplitCall(const std::string& text, std::string& name, std::vector<std::string>& arguments);

    // ---- Expressions ------------------------------------------------------------------
    bool EvaluateExpression(const std::string& text, ScriptValue& value);
    bool EvaluateOperators(const std::string& text, ScriptValue& value);
    // Raises on a bad integer operand or a division by zero.
    static ScriptValue ApplyOperator(const ScriptValue& left, const ScriptValue& right, char op);
    // Writes the operand's value into `slot`, or leaves it when the operand names nothing.
    void ResolveOperand(const std::string& text, ScriptValue& slot);
    static std::string StripSpaces(const std::string& text);
    // Greatest 1-based position not after `start` holding `c`, or 0.
    static int BackPos(const std::string& text, char c, int start);

    // ---- Conditions -------------------------------------------------------------------
    enum class GroupKind { Comparison, Expression };
    // Writes `result` at the first comparison and updates it at later ones; a condition
    // in which no comparison is made leaves it as it was.
    bool EvaluateCondition(const std::string& text, bool& result);
    // A comparison's value is a boolean; an expression's is its value.
    bool EvaluateComparison(const std::string& text, ScriptValue& value, GroupKind& kind);
    // Index in "==" ">>" "<<" ">=" "<=" "<>" (script::RelOp) of the first operator of that
    // list found in the text (-1 for none), and its 1-based position.
    static int FindRelOperator(const std::string& text, int& position);
    // Shows the comparison box, then keys: both integers, or both sums of codes.
    void OrderKeys(const std::string& left, const std::string& right, int64_t& leftKey, int64_t& rightKey);
    static bool IsEqual(const std::string& left, const std::string& right);
    static bool IsDifferent(const std::string& left, const std::string& right);
    bool IsGreater(const std::string& left, const std::string& right);
    bool IsLess(const std::string& left, const std::string& right);
    bool IsGreaterOrEqual(const std::string& left, const std::string& right);
    bool IsLessOrEqual(const std::string& left, const std::string& right);

    // ---- Functions ----------------------------------------------------------------------
    bool CallFunction(const std::string& text, ScriptValue& value);
    // 0 year, 1 month, 2 day of today's local date by the context's clock.
    static uint16_t DatePart(int which, const ScriptContext& context = ScriptContext());

    // ---- Limits -------------------------------------------------------------------------
    // Evaluations nest (a sprite index, a function argument, a sub-condition); deeper
    // than this an evaluation fails.
    static constexpr int kMaxEvalDepth = 64;
    // A rewritten text longer than this fails its evaluation.
    static constexpr size_t kMaxRewriteLength = 16u << 20;
    // Rewriting steps allowed beyond the number of ")" the text starts with: a value
    // that brings new parentheses into the text cannot make it rewrite for ever.
    static constexpr int kSpareRewriteSteps = 4096;

private:
    // An operand's value during a fold: a literal or a variable, read through the compiled
    // operand or the entry, or a text of the evaluator's own (a sprite field, the map
    // title, procarg) with its integer reading.
    // Views are filled as operands are resolved, so they start uninitialised.
    struct OperandView {
        enum class Tag : uint8_t { Literal, Variable, Own };
        Tag tag;
        bool intValid;  // Own: the text reads as intValue
        bool canonical; // Own: the text is exactly the decimal text of intValue
        int32_t intValue;
        const CompiledOperand* literal; // Literal
        const TVariables::Entry* entry; // Variable
        const char* ownData;            // Own: the text
        size_t ownSize;
        // The empty text, which an operand naming nothing reads when no operand precedes it.
        static OperandView Empty() { return {Tag::Own, false, false, 0, nullptr, nullptr, "", 0}; }
    };

public:
    // The result of an evaluation, and the one place that says how a result is read.
    // A fold leaves the first operand as it stands (First: its text is kept exactly, "05"
    // stays "05"), an integer, or a text of its own (Text, whose integer reading may be
    // known already); a rewriting that failed before its last fold leaves None. A First
    // result whose first operand is a text of the evaluator's own is read before the next
    // fold at the same nesting level.
    struct Folded {
        enum class Kind : uint8_t { First, Int, Text, None };
        Kind kind = Kind::First;
        bool textInt = false; // Text: its strict integer reading is i
        int32_t i = 0;
        OperandView first;
        std::string text;

        // The text of the result.
        std::string_view Text();
        // The strict integer reading (ReadInt) of that text, without raising.
        bool ReadInt(int32_t& out);
        // The text is exactly the decimal text of an integer, known without writing it out.
        bool CanonicalInt(int32_t& out) const;
        ScriptValue ToValue();
        // Takes a value a rewriting gave (an integer or a text).
        void Take(ScriptValue&& v);
    };

private:
    // A for header's value: its integer when the strict reading gives it, else the value
    // (converted after all three are evaluated).
    struct HeaderValue {
        bool known = false;
        int32_t i = 0;
        ScriptValue v;
    };
    // One side of a comparison, kept apart from the views the other side's fold reuses.
    struct SideValue {
        bool isInt = false; // the text is exactly the decimal text of i
        int32_t i = 0;
        std::string_view text; // the text (for isInt, written out on demand)
        std::string storage;
    };
    struct CondState;
    struct DepthGuard;

    // Lines
    CompiledStatement& LineAt(int32_t index) {
        CompiledPiece& p = *piece_;
        if (static_cast<uint32_t>(index) < p.count) return p.statements[static_cast<size_t>(index)];
        return LineAtSlow(index);
    }
    CompiledStatement& LineAtSlow(int32_t index);
    size_t LineCount() const { return piece_->Size(); }
    bool Exec(CompiledStatement& st, int32_t& index);
    // One statement by its kind, without noting where an error left it. It sits in
    // every loop that runs lines, so it is made part of each.
    SCRIPT_INLINE bool Dispatch(CompiledStatement& st, int32_t& index) {
        using Kind = CompiledStatement::Kind;
        platform::BetweenStatements(); // the player can quit out of any script
        switch (st.kind) {
        case Kind::Empty: return false;  // as an assignment of nothing to nothing: no effect
        case Kind::Comment: return true; // "#" as the first character
        case Kind::Call: return RunCommand(st);
        case Kind::For: return RunFor(st, index);
        case Kind::If: return RunIf(CondOf(st), index);
        case Kind::Opps: return true;
        case Kind::While: return RunWhile(CondOf(st), index);
        case Kind::Repeat: return RunRepeat(index);
        case Kind::Assign: return RunAssign(st);
        }
        return false;
    }
    bool RunAssign(CompiledStatement& st);
    SCRIPT_COLD bool RunAssignGeneral(const AssignForm& form);
    bool RunCommand(CompiledStatement& st);
    bool RunFor(CompiledStatement& st, int32_t& index);
    bool RunIf(const CondPlan& plan, int32_t& index);
    bool RunWhile(const CondPlan& plan, int32_t& index);
    bool RunRepeat(int32_t& index);
    const CondPlan& CondOf(CompiledStatement& st) {
        if (!st.cond) st.cond = CompileCondition(ConditionText(st));
        return *st.cond;
    }
    // Called on the way out of an error: the innermost line noted is the one kept.
    void NoteErrorLine(int32_t index) {
        if (errorLine_ < 0) errorLine_ = index;
    }
    bool RunPlanAt(const CondPlan& plan, bool& result, int32_t index);
    void StoreLoopVariable(const ForForm& form, int32_t value);
    SCRIPT_COLD void StoreLoopVariableAfresh(const ForForm& form, int32_t value);
    int32_t RunForBody(const ForForm& form, int32_t index, int32_t value);
    template <class Stop, class Before> SCRIPT_INLINE int32_t RunBody(int32_t index, Stop stop, Before before);
    // A block line's condition: a lone comparison of two literals or plain names nests no
    // evaluation and is compared in place, anything else runs as its plan.
    bool RunCondition(const CondPlan& plan, bool& result) {
        if (plan.plainComparison) {
            result = ComparePlain(plan.steps[0]);
            return true;
        }
        return RunPlan(plan, result);
    }

    // Expressions: the one evaluator
    // Any compiled expression, at one nesting level more.
    bool Eval(const CompiledExpr& e, Folded& out);
    bool EvalCompiled(const CompiledExpr& e, ScriptValue& value);
    // The parenthesis stage on a stripped text, then the fold of what remains.
    bool Rewrite(std::string s, ScriptValue& value);
    // The fold of a flat expression at the current nesting level.
    bool Fold(const FlatExpr& f, Folded& out);
    // "a op b" here, longer chains in FoldIntegerChain.
    SCRIPT_INLINE bool FoldIntegers(const FlatExpr& f, int32_t& result) {
        if (f.ops.size() != 1) return FoldIntegerChain(f, result);
        const CompiledOperand* op = f.operands.data();
        int32_t a, b;
        if (!ReadOperandInt(op[0], a)) return false;
        if (op[1].kind == CompiledOperand::Kind::Literal) {
            if (!op[1].literalInt) return false;
            b = op[1].intValue;
        } else if (const TVariables::Entry* e = FindCached(op[1])) {
            if (!e->ReadInt(b)) return false;
        } else {
            b = a; // names nothing: the slot still holds the first operand
        }
        return script::Arithmetic(f.ops[0], a, b, result);
    }
    SCRIPT_COLD bool FoldIntegerChain(const FlatExpr& f, int32_t& result);
    // The integer reading of a literal or a name that finds a variable.
    bool ReadOperandInt(const CompiledOperand& op, int32_t& out) {
        if (op.kind == CompiledOperand::Kind::Literal) {
            out = op.intValue;
            return op.literalInt;
        }
        const TVariables::Entry* e = FindCached(op);
        return e && e->ReadInt(out);
    }
    // Writes the operand's value into `view` (the operand at `position` of its fold); an
    // operand that names nothing repeats `previous` (nothing for the first) and reports false.
    bool ResolveView(const CompiledOperand& op, OperandView& view, const OperandView* previous, size_t position) {
        if (op.kind == CompiledOperand::Kind::Literal) {
            view.tag = OperandView::Tag::Literal;
            view.literal = &op;
            return true;
        }
        if (const TVariables::Entry* e = FindCached(op)) {
            view.tag = OperandView::Tag::Variable;
            view.entry = e;
            return true;
        }
        return ResolveOther(op, view, previous, position);
    }
    bool ResolveOther(const CompiledOperand& op, OperandView& view, const OperandView* previous, size_t position);
    bool ResolveSpecial(const CompiledOperand& op, OperandView& view, size_t position);
    // Room for the texts of their own of a fold's `count` operands at this nesting level.
    std::string& OwnText(size_t position) { return ownPool_[static_cast<size_t>(depth_)][position]; }
    void MakeOwnRoom(size_t count) {
        std::vector<std::string>& pool = ownPool_[static_cast<size_t>(depth_)];
        if (pool.size() < count) pool.resize(count);
    }
    // The strict integer reading of an operand's text.
    static bool ViewInt(const OperandView& v, int32_t& out) {
        switch (v.tag) {
        case OperandView::Tag::Literal: out = v.literal->intValue; return v.literal->literalInt;
        case OperandView::Tag::Variable: return v.entry->ReadInt(out);
        case OperandView::Tag::Own: out = v.intValue; return v.intValid;
        }
        return false;
    }
    static std::string_view ViewText(const OperandView& v) {
        switch (v.tag) {
        case OperandView::Tag::Literal: return v.literal->text;
        case OperandView::Tag::Variable: return v.entry->Value();
        case OperandView::Tag::Own: return std::string_view(v.ownData, v.ownSize);
        }
        return {};
    }
    // The text is exactly the decimal text of an integer: which one.
    static bool ViewCanonicalInt(const OperandView& v, int32_t& out) {
        switch (v.tag) {
        case OperandView::Tag::Literal: out = v.literal->intValue; return v.literal->canonicalInt;
        case OperandView::Tag::Variable: return v.entry->CanonicalInt(out);
        case OperandView::Tag::Own: out = v.intValue; return v.canonical;
        }
        return false;
    }
    bool EvalSide(const CompiledExpr& e, SideValue& side);
    static std::string_view SideText(SideValue& side);
    bool EvalHeaderArg(const CompiledExpr& e, HeaderValue& hv);
    void StoreFolded(const AssignForm& form, Folded& out);
    TVariables::Entry* FindCached(const CompiledOperand& op) {
        const uint64_t version = Variables.Version();
        if (op.version != version) {
            op.entry = Variables.Find(op.text);
            op.version = version;
            op.spelled = CompiledOperand::kNotSpelled;
        }
        return op.entry;
    }
    enum class InPlace { Done, Fails, NotTaken };
    InPlace AppendInPlace(const AssignForm& form);

    // Conditions
    bool RunPlan(const CondPlan& plan, bool& result);
    enum class StepsEnd { Done, Failed, Spliced };
    StepsEnd RunSteps(const CondPlan& plan, bool& result, CondState& state);
    // A group evaluated as a comparison (kind Comparison, `compared` its value) or, when
    // it holds no operator or a side fails, as an expression (`value`).
    bool RunGroup(const CondStep& step, GroupKind& kind, bool& compared, ScriptValue& value);
    // Both sides of a comparison group evaluated and compared; false when a side fails.
    bool CompareSides(const CondStep& step, bool& compared);
    // Two literals or plain names compared.
    bool ComparePlain(const CondStep& step);
    // A literal or a name that finds a variable, whose text is exactly the decimal text of
    // an integer: which one.
    bool CanonicalIntOf(const CompiledOperand& op, int32_t& out) {
        if (op.kind == CompiledOperand::Kind::Literal) {
            out = op.intValue;
            return op.canonicalInt;
        }
        const TVariables::Entry* e = FindCached(op);
        return e && e->CanonicalInt(out);
    }
    void ApplyComparison(bool value, Connector connectorIfFirst, bool& result, CondState& state);
    bool Compare(script::RelOp relOp, std::string_view left, std::string_view right);
    bool Compare(script::RelOp relOp, SideValue& left, SideValue& right);

    ScriptContext context_;
    std::shared_ptr<CompiledPiece> piece_; // never null
    int depth_ = 0;
    int32_t errorLine_ = -1;
    // The texts of their own of the operands of the folds in progress, one list per
    // nesting level, made room for before a fold resolves its first operand.
    std::vector<std::vector<std::string>> ownPool_;
    std::vector<OperandView> appendViews_;
    // The text a condition step made by putting a value into it, taken at once by RunPlan.
    std::string spliced_;
};

// ---- Shared by the script files ------------------------------------------------------

// Thrown when evaluations nest deeper than kMaxEvalDepth; the outermost evaluation
// catches it and fails.
struct EvalDepthExceeded {};

// Counts one level of evaluation for as long as it lives.
struct TExecute::DepthGuard {
    TExecute& ex;
    explicit DepthGuard(TExecute& e) : ex(e) {
        if (ex.depth_ >= kMaxEvalDepth) throw EvalDepthExceeded{};
        ++ex.depth_;
    }
    ~DepthGuard() { --ex.depth_; }
};

// Compiles an expression text (as EvaluateExpression receives it).
CompiledExpr CompileExpression(const std::string& text);
// Compiles a text without ")" as the fold takes it (as EvaluateOperators receives it).
FlatExpr CompileFlat(const std::string& text);
// Compiles one operand text, trimmed (as ResolveOperand receives it).
CompiledOperand CompileOperand(const std::string& text);
// A comparison or expression group of a condition, `inner` being its text.
CondStep CompileGroupStep(const std::string& inner);
// The group the condition rewriting takes next in `s`.
CondGroup FindConditionGroup(const std::string& s);
// Trims characters of code 0..32 at both ends, as the interpreter trims every line.
inline std::string TrimLine(const std::string& s) { return platform::TrimControls(s); }
bool StartsWith(const std::string& s, std::string_view prefix);
