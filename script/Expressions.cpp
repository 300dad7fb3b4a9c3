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

// The integer operators; false where ReadInt's failure or a division fails the fold.
inline bool Arithmetic(char op, int32_t a, int32_t b, int32_t& out) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case '+': out = static_cast<int32_t>(ua + ub); return true; // wraps to 32 bits
    case '-': out = static_cast<int32_t>(ua - ub); return true;
    case '*': out = static_cast<int32_t>(ua * ub); return true; // the low 32 bits of the product
    case '/':
    case '\\':
        if (b == 0 || (a == std::numeric_limits<int32_t>::min() && b == -1)) return false;
        out = a / b; // truncated toward zero
        return true;
    case '%':
        if (b == 0) return false;
        out = static_cast<int32_t>(static_cast<int64_t>(a) % b); // the sign of a
        return true;
    case '^': out = a ^ b; return true; // exclusive or, not a power
    default: return false;
    }
}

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

// The flat part of an expression, split as EvaluateOperators splits it, with the
// operands whose value the text alone fixes (integers, quoted texts) read now.
CompiledExpr CompileExpression(const std::string& text) {
    CompiledExpr e;
    e.stripped = TExecute::StripSpaces(text);
    if (e.stripped.find(')') != std::string::npos) return e;
    e.flat = true;
    auto addOperand = [&](const std::string& raw) {
        CompiledOperand op;
        const std::string t = TrimControls(raw);
        int32_t i;
        if (TryReadInt(t, i)) {
            op.kind = CompiledOperand::Kind::Literal;
            op.literalInt = true;
            op.intValue = i;
            op.text = IntToText(i);
            op.canonicalInt = true;
        } else if (!t.empty() && t.front() == '"' && t.back() == '"') {
            op.kind = CompiledOperand::Kind::Literal;
            op.text = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string();
            op.literalInt = ParseStrictInt(op.text, op.intValue);
            op.canonicalInt = op.literalInt && op.text == IntToText(op.intValue);
        } else {
            op.kind = CompiledOperand::Kind::Name;
            op.text = t;
            op.hasBracket = t.find('[') != std::string::npos;
        }
        e.f.operands.push_back(std::move(op));
    };
    std::string cur;
    bool quoted = false;
    for (char c : e.stripped) {
        if (c == '"') quoted = !quoted;
        else if (!quoted && IsOperatorChar(c)) {
            addOperand(cur);
            e.f.ops += c;
            cur.clear();
            continue;
        }
        cur += c;
    }
    addOperand(cur);
    return e;
}

// ==== EvaluateExpression =================================================================

// "3*(1+2)" -> "3*3" -> 9; "StrLen(\"ab\")+1" -> "2+1" -> 3.
bool TExecute::EvaluateExpression(const std::string& text, ScriptValue& value) {
    try {
        DepthGuard guard(*this);
        return Rewrite(StripSpaces(text), value);
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

bool TExecute::EvalCompiled(const CompiledExpr& e, ScriptValue& value) {
    try {
        DepthGuard guard(*this);
        return e.flat ? EvaluateFlat(e.f, value) : Rewrite(e.stripped, value);
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

// The parenthesis stage on a stripped text, then the fold of what remains.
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

// ==== EvaluateOperators ==================================================================

// "a&\"-\"&b" -> operands a, "-", b and operators &, &; folded from the left.
bool TExecute::EvaluateOperators(const std::string& text, ScriptValue& value) {
    try {
        DepthGuard guard(*this);
        const std::string s = TrimControls(text);
        std::vector<std::string> operands;
        std::string ops;
        ScriptValue slot; // one slot for all operands: an operand naming nothing repeats the last
        std::string cur;
        bool quoted = false;
        for (char c : s) {
            if (c == '"') quoted = !quoted;
            else if (!quoted && IsOperatorChar(c)) {
                ResolveInto(TrimControls(cur), slot);
                operands.push_back(ToText(slot));
                ops += c;
                cur.clear();
                continue;
            }
            cur += c;
        }
        ResolveInto(TrimControls(cur), slot);
        operands.push_back(ToText(slot));

        ScriptValue result = ScriptValue::FromText(operands[0]);
        for (size_t i = 0; i < ops.size(); ++i) {
            try {
                result = ApplyOperator(result, ScriptValue::FromText(operands[i + 1]), ops[i]);
            } catch (const platform::EngineError&) {
                value = std::move(result); // what the fold had reached
                return false;
            }
        }
        value = std::move(result);
        return true;
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

// The same fold over a compiled flat expression, without copying operand texts.
bool TExecute::EvaluateFlat(const FlatExpr& f, ScriptValue& value) {
    FoldOut out;
    const bool ok = FoldHere(f, out);
    EmitValue(viewPool_[static_cast<size_t>(depth_)][0], out, value);
    return ok;
}

// Resolves the operands into the views of the current nesting level and folds them;
// afterwards the first operand's view is viewPool_[depth_][0].
bool TExecute::FoldHere(const FlatExpr& f, FoldOut& out) {
    std::vector<OperandView>& views = viewPool_[static_cast<size_t>(depth_)];
    const size_t n = f.operands.size();
    if (views.size() < n) views.resize(n);
    OperandView* v = views.data();
    for (size_t i = 0; i < n; ++i) {
        const CompiledOperand& op = f.operands[i];
        if (op.kind == CompiledOperand::Kind::Literal) {
            v[i].data = op.text.data();
            v[i].size = op.text.size();
            v[i].lazy = false;
            v[i].intState = op.literalInt ? 1 : -1;
            v[i].intValue = op.intValue;
            v[i].entry = nullptr;
        } else if (const TVariables::Entry* e = FindCached(op)) {
            v[i].entry = e;
            v[i].lazy = true;
            v[i].intState = 0;
        } else {
            ResolveView(op, v[i], i ? &v[i - 1] : nullptr);
        }
    }
    return FoldCore(views, f.ops, out);
}

// A comparison's side: for a lone number or variable that holds an integer's decimal
// text, the integer itself (equal texts are then equal integers); otherwise the text.
bool TExecute::EvalSide(const CompiledExpr& e, SideValue& side) {
    side.isInt = false;
    if (e.flat && e.f.ops.empty()) {
        const CompiledOperand& op = e.f.operands[0];
        if (op.kind == CompiledOperand::Kind::Literal) {
            side.isInt = op.canonicalInt;
            side.i = op.intValue;
            side.text = op.text;
            return true;
        }
        if (const TVariables::Entry* en = FindCached(op)) {
            // An integer's decimal text is written out only if the comparison needs it.
            if (en->CanonicalInt(side.i)) side.isInt = true;
            side.text = side.isInt ? std::string_view() : std::string_view(en->Value());
            return true;
        }
    }
    return EvalText(e, side.storage, side.text);
}

std::string_view TExecute::SideText(SideValue& side) {
    if (side.isInt && side.text.data() == nullptr) {
        AssignIntText(side.storage, side.i);
        side.text = side.storage;
    }
    return side.text;
}

void TExecute::ReadViewInt(OperandView& v) {
    if (v.entry) v.intState = v.entry->ReadInt(v.intValue) ? 1 : -1;
    else v.intState = ParseStrictInt(std::string_view(v.data, v.size), v.intValue) ? 1 : -1;
}

// The operand's text, fetched from its variable when first needed.
std::string_view TExecute::ViewText(OperandView& v) {
    if (v.lazy) {
        const std::string& t = v.entry->Value();
        v.data = t.data();
        v.size = t.size();
        v.lazy = false;
    }
    return std::string_view(v.data, v.size);
}

// The result starts as the first operand's text; each operator in turn combines it with
// the next operand. A failure leaves `out` at what the fold had reached.
bool TExecute::FoldCore(std::vector<OperandView>& views, const std::string& ops, FoldOut& out) {
    OperandView& first = views[0];
    out.kind = FoldOut::Kind::First;
    for (size_t i = 0; i < ops.size(); ++i) {
        OperandView& right = views[i + 1];
        const char op = ops[i];
        if (op == '&') {
            if (out.kind == FoldOut::Kind::First) out.text.assign(ViewText(first));
            else if (out.kind == FoldOut::Kind::Int) AssignIntText(out.text, out.i);
            const std::string_view tail = ViewText(right);
            if (!TextFits(out.text.size() + tail.size())) return false;
            out.text.append(tail);
            out.kind = FoldOut::Kind::Text;
            continue;
        }
        int32_t a, b, r;
        bool ok;
        if (out.kind == FoldOut::Kind::First) ok = ViewInt(first, a);
        else if (out.kind == FoldOut::Kind::Int) {
            a = out.i;
            ok = true;
        } else ok = ParseStrictInt(out.text, a);
        if (!ok || !ViewInt(right, b) || !Arithmetic(op, a, b, r)) return false;
        out.i = r;
        out.kind = FoldOut::Kind::Int;
    }
    return true;
}

void TExecute::EmitValue(OperandView& first, FoldOut& out, ScriptValue& value) {
    switch (out.kind) {
    case FoldOut::Kind::First: {
        int32_t known;
        std::string t(ViewText(first));
        value = ViewInt(first, known) ? ScriptValue::FromTextWithInt(std::move(t), known)
                                      : ScriptValue::FromText(std::move(t));
        break;
    }
    case FoldOut::Kind::Int: value = ScriptValue::FromInt(out.i); break;
    case FoldOut::Kind::Text: value = ScriptValue::FromText(std::move(out.text)); break;
    }
}

// The text of an expression's value (a comparison's side). It may point into a variable
// or a literal, which no evaluation changes; anything else is kept in `storage`.
bool TExecute::EvalText(const CompiledExpr& e, std::string& storage, std::string_view& text) {
    if (!e.flat) {
        ScriptValue v;
        const bool ok = EvalCompiled(e, v);
        storage = ToText(v);
        text = storage;
        return ok;
    }
    DepthGuard guard(*this);
    FoldOut out;
    const bool ok = FoldHere(e.f, out);
    OperandView& first = viewPool_[static_cast<size_t>(depth_)][0];
    switch (out.kind) {
    case FoldOut::Kind::First:
        text = ViewText(first);
        if (!first.own.empty() && first.data == first.own.data()) {
            storage = first.own;
            text = storage;
        }
        break;
    case FoldOut::Kind::Int:
        AssignIntText(storage, out.i);
        text = storage;
        break;
    case FoldOut::Kind::Text:
        storage = std::move(out.text);
        text = storage;
        break;
    }
    return ok;
}

// A for header's value; an integer read from the text is kept as it is (ToInteger of a
// text that reads as an integer is that integer), anything else is converted later.
bool TExecute::EvalHeaderArg(const CompiledExpr& e, HeaderValue& hv) {
    hv.known = false;
    if (!e.flat) return EvalCompiled(e, hv.v);
    if (e.f.ops.empty() && e.f.operands[0].kind == CompiledOperand::Kind::Literal && e.f.operands[0].literalInt) {
        hv.known = true; // a number written in the header: nothing to look up
        hv.i = e.f.operands[0].intValue;
        return true;
    }
    FoldOut out;
    const bool ok = FoldHere(e.f, out);
    OperandView& first = viewPool_[static_cast<size_t>(depth_)][0];
    if (ok && out.kind == FoldOut::Kind::Int) {
        hv.known = true;
        hv.i = out.i;
    } else if (ok && out.kind == FoldOut::Kind::First && ViewInt(first, hv.i)) {
        hv.known = true;
    } else {
        EmitValue(first, out, hv.v);
    }
    return ok;
}

// The assignment's store of a fold: an integer's text, a text of its own, or a copy of
// the first operand's text (the empty text deletes).
void TExecute::StoreFold(const AssignForm& form, FoldOut& out) {
    TVariables::Entry* where = FindCached(form.target);
    switch (out.kind) {
    case FoldOut::Kind::Int: Variables.StoreInt(where, form.name, out.i); return;
    case FoldOut::Kind::Text:
        if (out.text.empty()) Variables.Store(form.name, std::string());
        else Variables.StoreText(where, form.name, std::move(out.text));
        return;
    case FoldOut::Kind::First: {
        OperandView& first = viewPool_[static_cast<size_t>(depth_)][0];
        int32_t known;
        const bool isInt = ViewInt(first, known);
        if (first.lazy && first.entry == where && where) {
            // x = x: the value stays, the name takes this store's spelling.
            where->Respell(form.name);
            return;
        }
        if (isInt && first.lazy && first.entry->HoldsInt(known)) {
            Variables.StoreInt(where, form.name, known);
            return;
        }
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
    }
}

// ==== ApplyOperator ======================================================================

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
    if (!Arithmetic(op, a, b, r)) {
        if (b == 0) throw platform::EngineError("Division by zero");
        throw platform::EngineError("Integer overflow");
    }
    return ScriptValue::FromInt(r);
}

// ==== ResolveOperand =====================================================================

// In order: an integer ("05", "x1" -> 1), a quoted text, a variable, a sprite property
// ("spx[1]"), "mapname" or "procarg"; otherwise the slot is left as it was.
void TExecute::ResolveOperand(const std::string& text, ScriptValue& slot) { ResolveInto(text, slot); }

bool TExecute::ResolveInto(const std::string& text, ScriptValue& slot) {
    int32_t i;
    if (TryReadInt(text, i)) {
        slot = ScriptValue::FromInt(i);
        return true;
    }
    if (!text.empty() && text.front() == '"' && text.back() == '"') {
        slot = ScriptValue::FromText(text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string());
        return true;
    }
    if (const TVariables::Entry* e = Variables.Find(text)) {
        slot = ScriptValue::FromText(e->Value());
        return true;
    }
    const size_t p1 = text.find('[');
    if (p1 != std::string::npos) {
        // "word[index]": the index text is evaluated whatever the word; only the five
        // property words read a field, with ReadInt of the index value.
        const size_t p2 = text.find(']');
        const std::string indexText =
            (p2 != std::string::npos && p2 > p1 + 1) ? text.substr(p1 + 1, p2 - p1 - 1) : std::string();
        ScriptValue index;
        EvaluateExpression(indexText, index);
        script::SpriteProperty field;
        if (!script::FindReadProperty(std::string_view(text).substr(0, p1), field)) return false;
        const int32_t n = ReadIntOf(index);
        if (n < 1 || n > kMaxSprites) {
            slot = ScriptValue::FromInt(kOutsideSpriteValue);
            return true;
        }
        slot = ScriptValue::FromInt(script::SpriteField(Sprites[static_cast<size_t>(n)], field));
        return true;
    }
    if (text == "mapname") {
        slot = ScriptValue::FromText(MapBlock.MapTitle());
        return true;
    }
    if (text == "procarg") {
        slot = ProcArg;
        return true;
    }
    return false;
}

TVariables::Entry* TExecute::FindCached(const CompiledOperand& op) {
    const uint64_t version = Variables.Version();
    if (op.version != version) {
        op.entry = Variables.Find(op.text);
        op.version = version;
    }
    return op.entry;
}

bool TExecute::ResolveView(const CompiledOperand& op, OperandView& view, const OperandView* previous) {
    view.entry = nullptr;
    view.lazy = false;
    if (op.kind == CompiledOperand::Kind::Literal) {
        view.data = op.text.data();
        view.size = op.text.size();
        view.intState = op.literalInt ? 1 : -1;
        view.intValue = op.intValue;
        return true;
    }
    if (const TVariables::Entry* e = FindCached(op)) {
        view.entry = e;
        view.lazy = true;
        view.intState = 0;
        return true;
    }
    if (op.hasBracket || op.text == "mapname" || op.text == "procarg") {
        ScriptValue slot;
        if (ResolveInto(op.text, slot)) {
            view.own = ToText(slot);
            view.data = view.own.data();
            view.size = view.own.size();
            view.intState = slot.kind() == ScriptValue::Kind::Integer ? 1 : 0;
            view.intValue = slot.RawInt();
            return true;
        }
    }
    // Names nothing: the slot keeps the operand before it (nothing for the first).
    if (previous) {
        view.data = previous->data;
        view.size = previous->size;
        view.lazy = previous->lazy;
        view.intState = previous->intState;
        view.intValue = previous->intValue;
        view.entry = previous->entry;
    } else {
        view.data = "";
        view.size = 0;
        view.intState = -1;
    }
    return false;
}

// `s = s & x & ...`: the new value is the old one with the others appended, so it is
// appended where it is instead of being copied (the result and its store are the same).
bool TExecute::AppendInPlace(const AssignForm& form) {
    const FlatExpr& f = form.expr.f;
    TVariables::Entry* target = FindCached(f.operands[0]);
    if (!target) return false;
    std::vector<OperandView>& views = viewPool_[static_cast<size_t>(depth_)];
    const size_t n = f.operands.size();
    if (views.size() < n) views.resize(n);
    views[0].entry = target;
    views[0].lazy = true;
    views[0].intState = 0;
    for (size_t i = 1; i < n; ++i) {
        ResolveView(f.operands[i], views[i], &views[i - 1]);
        if (views[i].entry == target) return false; // the variable appended to itself
    }
    std::string& value = target->EditValue();
    size_t total = value.size();
    for (size_t i = 1; i < n; ++i) total += ViewText(views[i]).size();
    if (!TextFits(total)) return false; // the ordinary fold fails it
    if (total > value.capacity()) value.reserve(std::max(total, value.capacity() * 2));
    for (size_t i = 1; i < n; ++i) value.append(ViewText(views[i]));
    target->Respell(form.name);
    return true;
}
