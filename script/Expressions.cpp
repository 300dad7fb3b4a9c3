// Expression evaluation and operand values.
//
// An expression has one precedence level: its operators apply strictly from left to
// right. Parentheses and function calls are resolved by rewriting the text: the first
// ")" and the nearest "(" before it are evaluated, and the text of the value replaces
// them, until no ")" is left; the flat chain that remains is then folded.

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/World.h"
#include "platform/Errors.h"
#include "script/Language.h"
#include "script/untExecute.h"

// ==== Internals ===========================================================================

namespace {

using script::IsCallSeparator;
using script::IsNameStop;
using script::IsOperatorChar;

using platform::TrimControls;

// The value a sprite property reads for an index outside the table: 0 (the read goes
// on, as with every other value the table could hold).
constexpr int16_t kOutsideSpriteValue = 0;

} // namespace

bool StartsWith(const std::string& s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

// ==== StripSpaces, BackPos ===============================================================

// "  a + \"b c\" " -> a+"b c": blanks at the ends go, spaces outside quotes go; tabs
// inside the text stay.
std::string TExecute::StripSpaces(const std::string& text) {
    std::string s = TrimControls(text);
    std::string out;
    out.reserve(s.size());
    bool quoted = false;
    for (char c : s) {
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) continue;
        out += c;
    }
    return out;
}

int TExecute::BackPos(const std::string& text, char c, int start) {
    if (start > static_cast<int>(text.size())) start = static_cast<int>(text.size());
    for (int i = start; i >= 1; --i)
        if (text[static_cast<size_t>(i - 1)] == c) return i;
    return 0;
}

// ==== Compiling ==========================================================================

// An operand as the fold reads it: an integer ("05", "x1" -> 1), a quoted text, or a
// name, which finds a variable first and otherwise may be a sprite property ("spx[1]"),
// "mapname" or "procarg".
CompiledOperand CompileOperand(const std::string& text) {
    CompiledOperand op;
    const std::string t = TrimControls(text);
    int32_t i;
    if (TryReadInt(t, i)) {
        op.kind = CompiledOperand::Kind::Literal;
        op.literalInt = true;
        op.intValue = i;
        op.text = IntToText(i);
        op.canonicalInt = true;
        return op;
    }
    if (!t.empty() && t.front() == '"' && t.back() == '"') {
        op.kind = CompiledOperand::Kind::Literal;
        op.text = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
        op.literalInt = ParseStrictInt(op.text, op.intValue);
        op.canonicalInt = op.literalInt && op.text == IntToText(op.intValue);
        return op;
    }
    op.kind = CompiledOperand::Kind::Name;
    op.text = t;
    const size_t p1 = t.find('[');
    if (p1 != std::string::npos) {
        // "word[index]": the index text is evaluated whatever the word; only the five
        // property words read a field.
        op.special = CompiledOperand::Special::Property;
        const size_t p2 = t.find(']');
        const std::string indexText = (p2 != std::string::npos && p2 > p1 + 1) ? t.substr(p1 + 1, p2 - p1 - 1) : "";
        op.index = std::make_shared<CompiledExpr>(CompileExpression(indexText));
        op.readsField = script::FindReadProperty(std::string_view(t).substr(0, p1), op.property);
    } else if (t == "mapname") {
        op.special = CompiledOperand::Special::MapName;
    } else if (t == "procarg") {
        op.special = CompiledOperand::Special::ProcArg;
    }
    return op;
}

// "a&\"-\"&b" -> operands a, "-", b and operators &, &: the text is cut at every operator
// character outside quotes.
FlatExpr CompileFlat(const std::string& text) {
    FlatExpr f;
    std::string cur;
    bool quoted = false;
    for (char c : TrimControls(text)) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && IsOperatorChar(c)) {
            f.operands.push_back(CompileOperand(cur));
            f.hasSpecial |= f.operands.back().special != CompiledOperand::Special::None;
            f.ops += c;
            cur.clear();
            continue;
        }
        cur += c;
    }
    f.operands.push_back(CompileOperand(cur));
    f.hasSpecial |= f.operands.back().special != CompiledOperand::Special::None;
    f.arithmetic = !f.ops.empty() && !f.hasSpecial && f.ops.find('&') == std::string::npos;
    return f;
}

// The text without its spaces outside quotes; without ")" it is flat and split now,
// otherwise it is rewritten at every evaluation.
CompiledExpr CompileExpression(const std::string& text) {
    CompiledExpr e;
    e.stripped = TExecute::StripSpaces(text);
    if (e.stripped.find(')') != std::string::npos) return e;
    e.flat = true;
    e.f = CompileFlat(e.stripped);
    return e;
}

// ==== The result of an evaluation ========================================================

std::string_view TExecute::Folded::Text() {
    switch (kind) {
    case Kind::First: return ViewText(first);
    case Kind::Int: AssignIntText(text, i); return text;
    case Kind::Text: return text;
    case Kind::None: return {};
    }
    return {};
}

bool TExecute::Folded::ReadInt(int32_t& out) {
    switch (kind) {
    case Kind::First: return ViewInt(first, out);
    case Kind::Int: out = i; return true;
    case Kind::Text:
        if (textInt) {
            out = i;
            return true;
        }
        return ParseStrictInt(text, out);
    case Kind::None: return false;
    }
    return false;
}

bool TExecute::Folded::CanonicalInt(int32_t& out) const {
    switch (kind) {
    case Kind::First: return ViewCanonicalInt(first, out);
    case Kind::Int: out = i; return true;
    case Kind::Text:
    case Kind::None: return false;
    }
    return false;
}

ScriptValue TExecute::Folded::ToValue() {
    switch (kind) {
    case Kind::First: {
        int32_t known;
        std::string t(ViewText(first));
        return ViewInt(first, known) ? ScriptValue::FromTextWithInt(std::move(t), known)
                                     : ScriptValue::FromText(std::move(t));
    }
    case Kind::Int: return ScriptValue::FromInt(i);
    case Kind::Text:
        return textInt ? ScriptValue::FromTextWithInt(std::move(text), i) : ScriptValue::FromText(std::move(text));
    case Kind::None: return {};
    }
    return {};
}

void TExecute::Folded::Take(ScriptValue&& v) {
    switch (v.kind()) {
    case ScriptValue::Kind::Empty: kind = Kind::None; return;
    case ScriptValue::Kind::Integer:
        kind = Kind::Int;
        i = v.RawInt();
        return;
    case ScriptValue::Kind::Text:
        kind = Kind::Text;
        textInt = v.KnownTextInt(i);
        text = v.ReleaseText();
        return;
    default:
        kind = Kind::Text;
        textInt = false;
        text = ToText(v);
        return;
    }
}

// ==== Evaluating =========================================================================

// "3*(1+2)" -> "3*3" -> 9; "StrLen(\"ab\")+1" -> "2+1" -> 3.
bool TExecute::EvaluateExpression(const std::string& text, ScriptValue& value) {
    try {
        DepthGuard guard(*this);
        return EvalCompiled(CompileExpression(text), value);
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

// Evaluations nested too deep fail the outermost one.
bool TExecute::Eval(const CompiledExpr& e, Folded& out) {
    try {
        DepthGuard guard(*this);
        if (e.flat) return Fold(e.f, out);
        ScriptValue v; // stays empty when the rewriting fails before its last fold
        const bool ok = Rewrite(e.stripped, v);
        out.Take(std::move(v));
        return ok;
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

bool TExecute::EvalCompiled(const CompiledExpr& e, ScriptValue& value) {
    Folded out;
    const bool ok = Eval(e, out);
    // A rewriting that failed before its last fold leaves the value as it was.
    if (out.kind != Folded::Kind::None) value = out.ToValue();
    return ok;
}

// The parenthesis stage: the first ")" and the nearest "(" before it are evaluated (a
// call, or a flat group folded) and the text of the value replaces them, until no ")"
// is left; the flat text that remains is folded.
bool TExecute::Rewrite(std::string s, ScriptValue& value) {
    int budget = static_cast<int>(std::count(s.begin(), s.end(), ')')) + kSpareRewriteSteps;
    for (size_t p = s.find(')'); p != std::string::npos; p = s.find(')')) {
        if (--budget < 0) return false;
        const int q1 = BackPos(s, '(', static_cast<int>(p) + 1);
        if (q1 == 0) return false;
        const size_t q = static_cast<size_t>(q1 - 1);
        ScriptValue v;
        size_t spanStart;
        if (q > 0 && !IsCallSeparator(s[q - 1])) {
            // A call: the name runs back from the character before "(" to a name stop.
            size_t j = q - 1;
            while (j > 0 && !IsNameStop(s[j - 1])) --j;
            if (!CallFunction(s.substr(j, p - j + 1), v)) return false;
            spanStart = j;
        } else {
            if (!EvaluateOperators(s.substr(q + 1, p - q - 1), v)) return false;
            spanStart = q;
        }
        const std::string t = ToText(v);
        if (s.size() - (p + 1 - spanStart) + t.size() > kMaxRewriteLength) return false;
        s.replace(spanStart, p + 1 - spanStart, t);
    }
    return EvaluateOperators(s, value);
}

// A flat text, compiled and folded; a failed fold leaves the value it had reached.
bool TExecute::EvaluateOperators(const std::string& text, ScriptValue& value) {
    try {
        DepthGuard guard(*this);
        const FlatExpr f = CompileFlat(text);
        Folded out;
        const bool ok = Fold(f, out);
        value = out.ToValue(); // before `f`, whose literals it may point into, goes
        return ok;
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

// The result starts as the first operand's text; each operator in turn combines it with
// the next operand, resolved as it is reached (one slot for all of them: an operand that
// names nothing repeats the one before it). A failure leaves `out` at what the fold had
// reached; the operands after it are still resolved in order, for the errors their
// reading may raise.
bool TExecute::Fold(const FlatExpr& f, Folded& out) {
    // Arithmetic only: each operand's integer reading is folded in as it is resolved.
    // Resolving these operands does nothing else, so when a reading or an operator
    // fails the fold is simply made again the general way, which says what it reached.
    if (f.arithmetic && FoldIntegers(f, out.i)) {
        out.kind = Folded::Kind::Int;
        return true;
    }
    const CompiledOperand* ops = f.operands.data();
    const size_t n = f.operands.size();
    if (f.hasSpecial) MakeOwnRoom(n);
    out.kind = Folded::Kind::First;
    OperandView& first = out.first;
    ResolveView(ops[0], first, nullptr, 0);
    OperandView pair[2];
    const OperandView* previous = &first;
    for (size_t k = 1; k < n; ++k) {
        OperandView& right = pair[k & 1];
        ResolveView(ops[k], right, previous, k);
        previous = &right;
        const char op = f.ops[k - 1];
        bool ok;
        if (op == '&') {
            // The join's length is checked before anything is copied: a text at the
            // limit that keeps being joined costs nothing per refusal.
            if (out.kind == Folded::Kind::Int) AssignIntText(out.text, out.i);
            const std::string_view tail = ViewText(right);
            const size_t have = out.kind == Folded::Kind::First ? ViewText(first).size() : out.text.size();
            ok = TextFits(have + tail.size());
            if (ok) {
                if (out.kind == Folded::Kind::First) out.text.assign(ViewText(first));
                out.text.append(tail);
                out.kind = Folded::Kind::Text;
            }
        } else {
            int32_t a, b, r;
            if (out.kind == Folded::Kind::Int) {
                a = out.i;
                ok = true;
            } else if (out.kind == Folded::Kind::First) ok = ViewInt(first, a);
            else ok = ParseStrictInt(out.text, a);
            ok = ok && ViewInt(right, b) && script::Arithmetic(op, a, b, r);
            if (ok) {
                out.i = r;
                out.kind = Folded::Kind::Int;
            }
        }
        if (!ok) {
            for (size_t j = k + 1; j < n; ++j) {
                OperandView& later = pair[j & 1];
                ResolveView(ops[j], later, previous, j);
                previous = &later;
            }
            return false;
        }
    }
    return true;
}

// The integer an arithmetic fold gives, or false where the general fold must say what
// happens.
bool TExecute::FoldIntegerChain(const FlatExpr& f, int32_t& result) {
    const CompiledOperand* op = f.operands.data();
    const char* code = f.ops.data();
    const size_t n = f.operands.size();
    int32_t value = 0;
    bool valid = false; // the integer reading of the slot: the last operand that named something
    int32_t acc = 0;
    for (size_t k = 0; k < n; ++k, ++op) {
        if (op->kind == CompiledOperand::Kind::Literal) {
            value = op->intValue;
            valid = op->literalInt;
        } else if (const TVariables::Entry* e = FindCached(*op)) {
            valid = e->ReadInt(value);
        } else if (k == 0) {
            return false; // the empty text
        }
        if (!valid) return false;
        if (k == 0) acc = value;
        else if (!script::Arithmetic(code[k - 1], acc, value, acc)) return false;
    }
    result = acc;
    return true;
}

// A comparison's side: its text, or for the decimal text of an integer the integer
// itself (equal texts are then equal integers).
bool TExecute::EvalSide(const CompiledExpr& e, SideValue& side) {
    if (e.flat && e.f.ops.empty() && e.f.operands[0].special == CompiledOperand::Special::None) {
        // One literal or name, read where it is (a name that finds nothing reads "").
        OperandView v;
        if (!ResolveView(e.f.operands[0], v, nullptr, 0)) v = OperandView::Empty();
        side.isInt = ViewCanonicalInt(v, side.i);
        side.text = side.isInt ? std::string_view() : ViewText(v);
        return true;
    }
    Folded out;
    const bool ok = e.flat ? Fold(e.f, out) : Eval(e, out);
    side.isInt = out.CanonicalInt(side.i);
    if (side.isInt) {
        side.text = std::string_view(); // written out only if the comparison needs it
    } else if (out.kind == Folded::Kind::First && out.first.tag != OperandView::Tag::Own) {
        side.text = ViewText(out.first); // a literal's or a variable's text: no evaluation changes it
    } else {
        side.storage.assign(out.Text());
        side.text = side.storage;
    }
    return ok;
}

std::string_view TExecute::SideText(SideValue& side) {
    if (side.isInt && side.text.data() == nullptr) {
        AssignIntText(side.storage, side.i);
        side.text = side.storage;
    }
    return side.text;
}

// A for header's value; an integer read from the text is kept as it is (ToInteger of a
// text that reads as an integer is that integer), anything else is converted later.
bool TExecute::EvalHeaderArg(const CompiledExpr& e, HeaderValue& hv) {
    Folded out;
    const bool ok = Eval(e, out);
    hv.known = ok && out.ReadInt(hv.i);
    if (!hv.known) hv.v = out.ToValue();
    return ok;
}

// The assignment's store of a result: an integer's text, a text of its own, or a copy of
// the first operand's text (the empty text deletes).
void TExecute::StoreFolded(const AssignForm& form, Folded& out) {
    TVariables::Entry* where = FindCached(form.target);
    switch (out.kind) {
    case Folded::Kind::Int: Variables.StoreInt(where, form.name, out.i, form.target.spelled); return;
    case Folded::Kind::Text:
        if (out.text.empty()) Variables.Store(form.name, std::string());
        else {
            TVariables::Entry* e = Variables.StoreText(where, form.name, std::move(out.text));
            if (out.textInt) e->KnowInt(out.i);
        }
        return;
    case Folded::Kind::First: {
        OperandView& first = out.first;
        const bool variable = first.tag == OperandView::Tag::Variable;
        if (variable && first.entry == where) {
            // x = x: the value stays, the name takes this store's spelling.
            where->Respell(form.name);
            return;
        }
        int32_t known;
        if (variable && first.entry->CanonicalInt(known)) {
            Variables.StoreInt(where, form.name, known);
            return;
        }
        const bool isInt = ViewInt(first, known);
        const std::string_view t = ViewText(first);
        if (t.empty()) {
            Variables.Store(form.name, std::string());
            return;
        }
        if (!where) where = Variables.StoreText(nullptr, form.name, std::string(t));
        else where->Respell(form.name);
        where->SetValue(t.data(), t.size(), isInt, known);
        return;
    }
    case Folded::Kind::None: return; // a failed evaluation, which stores nothing
    }
}

// ==== ApplyOperator ======================================================================

// One operator on two values, by the fold's rules, raising where the fold fails.
ScriptValue TExecute::ApplyOperator(const ScriptValue& left, const ScriptValue& right, char op) {
    if (op == '&') {
        std::string text = ToText(left);
        const std::string tail = ToText(right);
        if (!TextFits(text.size() + tail.size())) throw platform::EngineError("Text longer than 16 MiB");
        return ScriptValue::FromText(text + tail);
    }
    const int32_t a = ReadIntOf(left);
    const int32_t b = ReadIntOf(right);
    int32_t r;
    if (!script::Arithmetic(op, a, b, r)) {
        if (b == 0) throw platform::EngineError("Division by zero");
        throw platform::EngineError("Integer overflow");
    }
    return ScriptValue::FromInt(r);
}

// ==== Operands ===========================================================================

// The operand's value as the fold reads it, as a value of its own; an operand that names
// nothing leaves the slot as it was.
void TExecute::ResolveOperand(const std::string& text, ScriptValue& slot) {
    const CompiledOperand op = CompileOperand(text);
    if (op.kind == CompiledOperand::Kind::Literal) {
        const bool quoted = StartsWith(TrimControls(text), "\"");
        slot = op.literalInt && !quoted ? ScriptValue::FromInt(op.intValue) : ScriptValue::FromText(op.text);
        return;
    }
    if (const TVariables::Entry* e = Variables.Find(op.text)) {
        slot = ScriptValue::FromText(e->Value());
        return;
    }
    if (op.special == CompiledOperand::Special::ProcArg) {
        slot = ProcArg;
        return;
    }
    MakeOwnRoom(1);
    OperandView view = OperandView::Empty();
    if (ResolveSpecial(op, view, 0))
        slot = view.canonical ? ScriptValue::FromInt(view.intValue) : ScriptValue::FromText(OwnText(0));
}

// A name that finds no variable: a special name, or nothing.
bool TExecute::ResolveOther(const CompiledOperand& op, OperandView& view, const OperandView* previous,
                            size_t position) {
    if (op.special != CompiledOperand::Special::None && ResolveSpecial(op, view, position)) return true;
    // Names nothing: the slot keeps the operand before it (nothing for the first).
    if (previous) {
        view = *previous;
    } else {
        view = OperandView::Empty();
    }
    return false;
}

// A sprite property (the index read with ReadInt; outside the table it reads 0), the
// map's title or the event's argument, as a text of the evaluator's own.
bool TExecute::ResolveSpecial(const CompiledOperand& op, OperandView& view, size_t position) {
    ScriptValue slot;
    switch (op.special) {
    case CompiledOperand::Special::None: return false;
    case CompiledOperand::Special::Property: {
        ScriptValue index;
        try {
            DepthGuard guard(*this); // as EvaluateExpression of the index text
            EvalCompiled(*op.index, index);
        } catch (const EvalDepthExceeded&) {
            if (depth_ > 0) throw;
        }
        if (!op.readsField) return false;
        const int32_t n = ReadIntOf(index);
        const int16_t field = n < 1 || n > kMaxSprites
                                  ? kOutsideSpriteValue
                                  : script::SpriteField(Sprites[static_cast<size_t>(n)], op.property);
        slot = ScriptValue::FromInt(field);
        break;
    }
    case CompiledOperand::Special::MapName: slot = ScriptValue::FromText(MapBlock.MapTitle()); break;
    case CompiledOperand::Special::ProcArg: slot = ProcArg; break;
    }
    std::string& own = OwnText(position);
    own = ToText(slot);
    view.tag = OperandView::Tag::Own;
    view.ownData = own.data();
    view.ownSize = own.size();
    view.canonical = slot.kind() == ScriptValue::Kind::Integer;
    if (view.canonical) {
        view.intValid = true;
        view.intValue = slot.RawInt();
    } else {
        view.intValid = ParseStrictInt(own, view.intValue);
    }
    return true;
}

// `s = s & x & ...`: the new value is the old one with the others appended, so it is
// appended where it is instead of being copied (the result and its store are the same).
// Every operator joins, so each join is longer than the one before: the fold fails
// exactly when the whole would pass the limit, and then the statement stores nothing.
TExecute::InPlace TExecute::AppendInPlace(const AssignForm& form) {
    const FlatExpr& f = form.expr.f;
    TVariables::Entry* target = FindCached(f.operands[0]);
    if (!target) return InPlace::NotTaken;
    std::vector<OperandView>& views = appendViews_;
    const size_t n = f.operands.size();
    if (views.size() < n) views.resize(n);
    if (f.hasSpecial) MakeOwnRoom(n);
    views[0].tag = OperandView::Tag::Variable;
    views[0].entry = target;
    for (size_t i = 1; i < n; ++i) {
        ResolveView(f.operands[i], views[i], &views[i - 1], i);
        if (views[i].tag == OperandView::Tag::Variable && views[i].entry == target)
            return InPlace::NotTaken; // the variable appended to itself
    }
    std::string& value = target->EditValue();
    size_t total = value.size();
    for (size_t i = 1; i < n; ++i) total += ViewText(views[i]).size();
    if (!TextFits(total)) return InPlace::Fails;
    if (total > value.capacity()) value.reserve(std::max(total, value.capacity() * 2));
    for (size_t i = 1; i < n; ++i) value.append(ViewText(views[i]));
    target->Respell(form.name);
    return InPlace::Done;
}
