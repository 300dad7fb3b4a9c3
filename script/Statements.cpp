// The interpreter core: the block runner, the statement dispatcher and the assignment.

#include <algorithm>
#include <exception>

#include "engine/World.h"
#include "platform/Errors.h"
#include "platform/Quit.h"
#include "platform/Text.h"
#include "script/Language.h"
#include "script/ScriptObserver.h"
#include "script/untExecute.h"

// ==== Compiled lines =====================================================================

CompiledStatement::CompiledStatement() = default;
CompiledStatement::~CompiledStatement() = default;
CompiledStatement::CompiledStatement(CompiledStatement&&) noexcept = default;
CompiledStatement& CompiledStatement::operator=(CompiledStatement&&) noexcept = default;

// The statement kind by the first test that holds, in this order; every test is on the
// trimmed line and with regard to case. "call", "for", "if" and "while" carry their
// blank, so "If (", "if(" and "Call x()" fall through to the assignment.
CompiledStatement ClassifyLine(std::string trimmed) {
    using Kind = CompiledStatement::Kind;
    using namespace script;
    CompiledStatement st;
    st.text = std::move(trimmed);
    const std::string& t = st.text;
    if (t.empty()) st.kind = Kind::Empty;
    else if (t[0] == kCommentMark) st.kind = Kind::Comment;
    else if (StartsWith(t, kCallPrefix)) st.kind = Kind::Call;
    else if (StartsWith(t, kForPrefix)) st.kind = Kind::For;
    else if (StartsWith(t, kIfPrefix)) st.kind = Kind::If;
    else if (StartsWith(t, kOppsPrefix)) st.kind = Kind::Opps; // a skipped line, whatever follows
    else if (StartsWith(t, kWhilePrefix)) st.kind = Kind::While;
    else if (t == kRepeatWord) st.kind = Kind::Repeat;
    else st.kind = Kind::Assign;

    st.isNext = t == kNextWord;
    st.isElse = t == kElseWord;
    st.isEndif = t == kEndifWord;
    st.isWend = t == kWendWord;
    st.isEndScript = IsRunEnd(t);
    st.beginsIf = StartsWith(t, kIfPrefix);
    st.beginsElseIf = StartsWith(t, kElseIfPrefix);
    st.beginsWhile = StartsWith(t, kWhilePrefix);
    st.beginsUntil = StartsWith(t, kUntilPrefix);
    return st;
}

size_t ConditionStart(const CompiledStatement& st) {
    if (st.beginsIf) return script::kIfConditionAt;
    if (st.beginsWhile) return script::kWhileConditionAt;
    if (st.beginsUntil) return script::kUntilConditionAt;
    if (st.beginsElseIf) return script::kElseIfConditionAt;
    return 0;
}

std::string ConditionText(const CompiledStatement& st) {
    return st.text.substr(std::min(ConditionStart(st), st.text.size()));
}

CompiledPiece::CompiledPiece(std::vector<std::string> pieceLines) : lines(std::move(pieceLines)) {
    statements.reserve(lines.size());
    for (const std::string& line : lines) statements.push_back(ClassifyLine(TrimLine(line)));
    count = static_cast<uint32_t>(statements.size());
}

TExecute::TExecute(const ScriptContext& context)
    : context_(context), piece_(std::make_shared<CompiledPiece>(std::vector<std::string>())),
      ownPool_(static_cast<size_t>(kMaxEvalDepth) + 1) {}
TExecute::~TExecute() = default;

const std::vector<std::string>& TExecute::Lines() const { return piece_->lines; }

// Reading past the last line (a block without its closing line) is an error that ends
// the run, with the list's own message.
CompiledStatement& TExecute::LineAtSlow(int32_t index) {
    throw platform::EngineError("List index out of bounds (" + std::to_string(index) + ")");
}

// ==== Run ================================================================================

// Lines from the first line that is exactly "begin_script" (any case, untrimmed) to the
// first trimmed line that is exactly "end_script"; empty lines are skipped.
bool TExecute::Run(const std::vector<std::string>& piece) { return Run(std::make_shared<CompiledPiece>(piece)); }

bool TExecute::Run(std::shared_ptr<CompiledPiece> piece) {
    Variables.Clear();
    errorLine_ = -1;
    piece_ = std::move(piece);
    const std::vector<std::string>& lines = piece_->lines;
    const size_t start = script::RunStart(lines);
    if (start >= lines.size()) return false;
    const int32_t count = static_cast<int32_t>(lines.size());
    int32_t at = -1;
    try {
        for (int32_t i = static_cast<int32_t>(start) + 1; i < count; ++i) {
            CompiledStatement& st = LineAt(i);
            if (st.kind == CompiledStatement::Kind::Empty) continue;
            if (st.isEndScript) return true;
            at = i;
            Dispatch(st, i);
            at = -1;
        }
    } catch (const std::exception&) {
        NoteErrorLine(at);
        throw;
    }
    return false;
}

// ==== ExecuteStatement ===================================================================

bool TExecute::ExecuteStatement(const std::string& line, int32_t& index) {
    if (index >= 0 && static_cast<size_t>(index) < LineCount()) {
        CompiledStatement& cached = LineAt(index);
        if (cached.text == line) return Exec(cached, index);
    }
    CompiledStatement st = ClassifyLine(line);
    return Exec(st, index);
}

// An error leaving a statement notes the statement's line on its way out (the handler
// costs nothing while no error is thrown); the innermost statement notes it first. The
// runners of lines do the same around their loops, with the line running.
bool TExecute::Exec(CompiledStatement& st, int32_t& index) {
    const int32_t at = index;
    try {
        return Dispatch(st, index);
    } catch (const std::exception&) {
        NoteErrorLine(at);
        throw;
    }
}

// ==== Assignment =========================================================================

namespace {

AssignForm CompileAssignment(const std::string& line) {
    AssignForm f;
    const size_t eq = line.find('=');
    // No "=": the name is empty and the whole line is the expression.
    f.name = eq == std::string::npos ? std::string() : TrimLine(line.substr(0, eq));
    f.expr = CompileExpression(eq == std::string::npos ? line : line.substr(eq + 1));
    const size_t p1 = f.name.find('[');
    if (p1 != std::string::npos) {
        f.indexed = true;
        f.word = f.name.substr(0, p1);
        const size_t p2 = f.name.find(']');
        if (p2 != std::string::npos && p2 > p1 + 1) f.indexText = f.name.substr(p1 + 1, p2 - p1 - 1);
    }
    f.target.text = f.name;
    const FlatExpr& fl = f.expr.f;
    f.appendsToItself = !f.indexed && !f.name.empty() && f.expr.flat && !fl.ops.empty() &&
                        std::all_of(fl.ops.begin(), fl.ops.end(), [](char c) { return c == '&'; }) &&
                        fl.operands[0].kind == CompiledOperand::Kind::Name &&
                        platform::SameTextIgnoreCase(fl.operands[0].text, f.name);
    f.storesInteger = !f.indexed && f.expr.flat && fl.arithmetic;
    return f;
}

} // namespace

// "name = expression" stores the value's text under the name (the empty text deletes);
// "spx[2] = expression" writes the low 16 bits of the value into a sprite field, the
// index read literally. Reports false whatever it did.
bool TExecute::RunAssign(CompiledStatement& st) {
    if (!st.assign) st.assign = std::make_unique<AssignForm>(CompileAssignment(st.text));
    const AssignForm& f = *st.assign;
    int32_t sum;
    if (f.storesInteger && FoldIntegers(f.expr.f, sum)) {
        // An arithmetic result: stored as its decimal text.
        Variables.StoreInt(FindCached(f.target), f.name, sum, f.target.spelled);
        return false;
    }
    return RunAssignGeneral(f);
}

bool TExecute::RunAssignGeneral(const AssignForm& f) {
    if (f.appendsToItself && AppendInPlace(f) != InPlace::NotTaken) return false;
    Folded out;
    if (!(f.expr.flat ? Fold(f.expr.f, out) : Eval(f.expr, out))) return false;
    if (!f.indexed) {
        StoreFolded(f, out);
        return false;
    }
    const int32_t n = ReadInt(f.indexText);
    // "sp_piccode" reads the picture but is not assignable; "sp_picname" writes it.
    script::SpriteProperty field;
    if (!script::FindWriteProperty(f.word, field)) return false;
    const int32_t x = ToInteger(out.ToValue());
    // An index outside the table writes nothing.
    if (n >= 1 && n <= kMaxSprites) {
        script::SpriteField(Sprites[static_cast<size_t>(n)], field) = static_cast<int16_t>(x);
        if (ScriptObserver* o = CurrentScriptObserver()) o->SpriteFieldWritten(n, f.word, static_cast<int16_t>(x));
    }
    return false;
}
