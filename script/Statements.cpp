// The interpreter core: the block runner, the statement dispatcher and the assignment.

#include <algorithm>
#include <exception>

#include "engine/World.h"
#include "platform/Errors.h"
#include "platform/Quit.h"
#include "platform/Text.h"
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
    CompiledStatement st;
    st.text = std::move(trimmed);
    const std::string& t = st.text;
    if (t.empty()) st.kind = Kind::Empty;
    else if (t[0] == '#') st.kind = Kind::Comment;
    else if (StartsWith(t, "call ")) st.kind = Kind::Call;
    else if (StartsWith(t, "for (")) st.kind = Kind::For;
    else if (StartsWith(t, "if (")) st.kind = Kind::If;
    else if (StartsWith(t, "opps")) st.kind = Kind::Opps;          // a skipped line, whatever follows
    else if (StartsWith(t, "while (")) st.kind = Kind::While;
    else if (t == "repeat") st.kind = Kind::Repeat;
    else st.kind = Kind::Assign;

    st.isNext = t == "next";
    st.isElse = t == "else";
    st.isEndif = t == "endif";
    st.isWend = t == "wend";
    st.isEndScript = t == "end_script";
    st.beginsIf = StartsWith(t, "if (");
    st.beginsElseIf = StartsWith(t, "elseif (");
    st.beginsWhile = StartsWith(t, "while (");
    st.beginsUntil = StartsWith(t, "until (");
    return st;
}

CompiledPiece::CompiledPiece(std::vector<std::string> pieceLines)
    : lines(std::move(pieceLines)), statements(lines.size()), ready(lines.size(), 0) {}

TExecute::TExecute()
    : piece_(std::make_shared<CompiledPiece>(std::vector<std::string>())),
      viewPool_(static_cast<size_t>(kMaxEvalDepth) + 1) {}
TExecute::~TExecute() = default;

const std::vector<std::string>& TExecute::Lines() const { return piece_->lines; }

// Reading past the last line (a block without its closing line) is an error that ends
// the run, with the list's own message.
CompiledStatement& TExecute::LineAtSlow(int32_t index) {
    CompiledPiece& p = *piece_;
    if (index < 0 || static_cast<size_t>(index) >= p.Size())
        throw platform::EngineError("List index out of bounds (" + std::to_string(index) + ")");
    const size_t i = static_cast<size_t>(index);
    if (!p.ready[i]) {
        p.statements[i] = ClassifyLine(TrimLine(p.lines[i]));
        p.ready[i] = 1;
    }
    return p.statements[i];
}

// The condition text of a block line, from its "(" on: "if (" from the 4th character,
// "while (" and "until (" from the 7th, "elseif (" from the 8th.
const CondPlan& TExecute::CondOf(CompiledStatement& st) {
    if (!st.cond) {
        size_t from = 0;
        if (st.beginsIf) from = 3;
        else if (st.beginsWhile || st.beginsUntil) from = 6;
        else if (st.beginsElseIf) from = 7;
        st.cond = CompileCondition(st.text.substr(std::min(from, st.text.size())));
    }
    return *st.cond;
}

// ==== Run ================================================================================

// Lines from the first line that is exactly "begin_script" (any case, untrimmed) to the
// first trimmed line that is exactly "end_script"; empty lines are skipped.
bool TExecute::Run(const std::vector<std::string>& piece) {
    return Run(std::make_shared<CompiledPiece>(piece));
}

bool TExecute::Run(std::shared_ptr<CompiledPiece> piece) {
    Variables.Clear();
    errorLine_ = -1;
    piece_ = std::move(piece);
    const std::vector<std::string>& lines = piece_->lines;
    auto isBegin = [](const std::string& line) {
        static const char kWord[] = "begin_script";
        if (line.size() != sizeof kWord - 1) return false;
        for (size_t i = 0; i < line.size(); ++i) {
            char c = line[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
            if (c != kWord[i]) return false;
        }
        return true;
    };
    const auto begin = std::find_if(lines.begin(), lines.end(), isBegin);
    if (begin == lines.end()) return false;
    const int32_t count = static_cast<int32_t>(lines.size());
    for (int32_t i = static_cast<int32_t>(begin - lines.begin()) + 1; i < count; ++i) {
        CompiledStatement& st = LineAt(i);
        if (st.kind == CompiledStatement::Kind::Empty) continue;
        if (st.isEndScript) return true;
        Exec(st, i);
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
// costs nothing while no error is thrown); the innermost statement notes it first.
bool TExecute::Exec(CompiledStatement& st, int32_t& index) {
    using Kind = CompiledStatement::Kind;
    const int32_t at = index;
    try {
        platform::BetweenStatements();   // the player can quit out of any script
        switch (st.kind) {
        case Kind::Empty: return false;      // as an assignment of nothing to nothing: no effect
        case Kind::Comment: return true;     // "#" as the first character
        case Kind::Call: return RunCommand(st);
        case Kind::For: return RunFor(st, index);
        case Kind::If: return RunIf(CondOf(st), index);
        case Kind::Opps: return true;
        case Kind::While: return RunWhile(CondOf(st), index);
        case Kind::Repeat: return RunRepeat(index);
        case Kind::Assign: return RunAssign(st);
        }
    } catch (const std::exception&) {
        NoteErrorLine(at);
        throw;
    }
    return false;
}

// ==== Assignment =========================================================================

namespace {

// The sprite fields an indexed assignment writes; "sp_piccode" reads Picture but is not
// assignable, "sp_picname" writes it.
int16_t* SpriteWriteField(const std::string& word, Sprite& s) {
    if (word == "spx") return &s.X;
    if (word == "spy") return &s.Y;
    if (word == "sp_hp") return &s.HP;
    if (word == "sp_sp") return &s.SP;
    if (word == "sp_picname") return &s.Picture;
    return nullptr;
}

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
    return f;
}

} // namespace

// "name = expression" stores the value's text under the name (the empty text deletes);
// "spx[2] = expression" writes the low 16 bits of the value into a sprite field, the
// index read literally. Reports false whatever it did.
bool TExecute::RunAssign(CompiledStatement& st) {
    if (!st.assign) st.assign = std::make_unique<AssignForm>(CompileAssignment(st.text));
    const AssignForm& f = *st.assign;
    if (f.appendsToItself && AppendInPlace(f)) return false;

    ScriptValue v;
    if (f.expr.flat) {
        FoldOut out;
        if (!FoldHere(f.expr.f, out)) return false;
        if (!f.indexed) {
            StoreFold(f, out);
            return false;
        }
        EmitValue(viewPool_[static_cast<size_t>(depth_)][0], out, v);
    } else if (!EvalCompiled(f.expr, v)) {
        return false;
    }

    if (f.indexed) {
        const int32_t n = ReadInt(f.indexText);
        if (!SpriteWriteField(f.word, Sprites[0])) return false;   // entry 0: only asks the word
        const int32_t x = ToInteger(v);
        // An index outside the table writes nothing.
        if (n >= 1 && n <= kMaxSprites) {
            *SpriteWriteField(f.word, Sprites[static_cast<size_t>(n)]) = static_cast<int16_t>(x);
            if (ScriptObserver* o = CurrentScriptObserver()) o->SpriteFieldWritten(n, f.word, static_cast<int16_t>(x));
        }
        return false;
    }

    TVariables::Entry* where = FindCached(f.target);
    int32_t known;
    if (v.kind() == ScriptValue::Kind::Integer) {
        Variables.StoreInt(where, f.name, v.RawInt());
    } else if (v.kind() == ScriptValue::Kind::Text && !v.RawText().empty()) {
        const bool hasInt = v.KnownTextInt(known);
        TVariables::Entry* e = Variables.StoreText(where, f.name, v.ReleaseText());
        if (hasInt) e->SetValue(e->Value().data(), e->Value().size(), true, known);
    } else {
        Variables.Store(f.name, ToText(v));
    }
    return false;
}
