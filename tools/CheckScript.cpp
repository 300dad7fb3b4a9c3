// The script half of tolvek-tool check: which blocks of a script file the engine's
// events run, whether they start and end, whether their blocks balance, and the lines
// that the language reads otherwise than they look (a capital "If (" becomes an
// assignment, "-5" fails, a function call inside a condition is never called ...).
//
// The line classification, the call splitter, the blank stripping, the relational
// operator lookup and the integer reading are the interpreter's own; the checks only
// decide what to say about what they find.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "engine/World.h"
#include "platform/Surface.h"
#include "platform/TextUtil.h"
#include "script/Builtins.h"
#include "script/CompiledStatement.h"
#include "script/Language.h"
#include "script/RunPiece.h"
#include "script/ScriptValue.h"
#include "script/untExecute.h"
#include "tools/Check.h"

namespace tools {
namespace {

// The commands and functions with their argument counts, from the interpreter's tables.
using Arity = BuiltinArity;
// The table is built once, on the first call, and kept in a function-local static, so the linear
// lookups below do not rebuild it each time.
const std::vector<Arity>& Commands() {
    static const std::vector<Arity> rows = CommandArities();
    return rows;
}
const std::vector<Arity>& Functions() {
    static const std::vector<Arity> rows = FunctionArities();
    return rows;
}

// The language's words and character sets, as the interpreter reads them.
using script::IsCallSeparator;
using script::IsNameStop;
using script::kEvents;
using script::kSpriteReadWords;
using script::kSpriteWriteWords;
using script::RelOp;
// The operator characters are taken from the interpreter, so the operand splitting in this checker
// breaks text at exactly the characters the evaluator breaks it at.
bool IsOperator(char c) { return script::IsOperatorChar(c); }

using platform::AsciiLower;
using platform::SameAsciiIgnoreCase;

// Compares with case, so callers pass a name they have already lower-cased with AsciiLower;
// returns the first matching row, or nullptr when the name is no command.
const Arity* FindCommand(const std::string& lowerName) {
    for (const Arity& a : Commands())
        if (lowerName == a.Name) return &a;
    return nullptr;
}
// Matches with case. A miss here, followed by a hit in FindFunctionNoCase, is how a function
// written with the wrong capitals is told apart from an unknown one.
const Arity* FindFunction(const std::string& name) {
    for (const Arity& a : Functions())
        if (name == a.Name) return &a;
    return nullptr;
}
// Used only after the exact lookup has failed, to name the correctly spelled function in the error
// message.
const Arity* FindFunctionNoCase(const std::string& name) {
    for (const Arity& a : Functions())
        if (SameAsciiIgnoreCase(name, a.Name)) return &a;
    return nullptr;
}
bool InList(const std::string& word, std::initializer_list<const char*> list) {
    for (const char* w : list)
        if (word == w) return true;
    return false;
}
// Taking the array by reference keeps its size N in the type, so the range-for can walk a plain C
// array of words. With ignoreCase set, "OnEnter" matches "onEnter".
template <size_t N> bool InTable(const std::string& word, const char* const (&table)[N], bool ignoreCase = false) {
    for (const char* w : table)
        if (ignoreCase ? SameAsciiIgnoreCase(word, w) : word == w) return true;
    return false;
}

// Plural(1, "argument") gives "1 argument"; Plural(0, "argument") and Plural(3, "argument") add an
// "s".
std::string Plural(int n, const char* word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

// A quoted literal ("..."): its inner text.
bool Quoted(const std::string& s, std::string& inner) {
    // At least two characters are needed, so a lone '"' is not taken as both the opening and the
    // closing quote; "\"\"" is accepted and gives an empty inner text.
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    inner = s.substr(1, s.size() - 2);
    return true;
}

// A name as a variable is written: a letter or "_", then letters, digits and "_".
bool IsName(const std::string& s) {
    // The first character must be a letter or '_', so "2a" is no name; all_of then checks every
    // character, the first one included.
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// The position of a '#' outside quotes after the line's first character, or npos.
size_t CommentMark(const std::string& t) {
    // A '#' at position 0 is left to ClassifyLine as a whole-line comment. Each '"' toggles the
    // quoted state, so in `a = "x#y" # note` the '#' inside quotes is passed over and the position
    // of the second '#' is returned.
    bool quoted = false;
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i] == '"') quoted = !quoted;
        else if (t[i] == '#' && !quoted && i > 0) return i;
    }
    return std::string::npos;
}

// The names and sprite-property words an expression or condition text reads: operands
// between operators, parentheses, commas and comparison signs, outside quotes; a name
// right before "(" is a function and is left out; "spx[i]" gives "spx[" and the names
// of its index.
std::vector<std::string> NamesRead(const std::string& text) {
    // `flush` gets the separator that ends the token. When that separator is '(' the token is a
    // function name and is dropped. For "spx[i+1]" the '+' splits the text first: "spx[i" yields
    // "spx[" and then "i" (no ']' is found, so the index runs to the end), and "1]" is no name, so
    // it is left out.
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    auto flush = [&](char next) {
        std::string tok = cur;
        cur.clear();
        if (tok.empty() || next == '(') return;
        const size_t br = tok.find('[');
        if (br != std::string::npos) {
            out.push_back(tok.substr(0, br + 1));
            const size_t close = tok.find(']', br);
            tok = tok.substr(br + 1, close == std::string::npos ? std::string::npos : close - br - 1);
        }
        // A token that reads as an integer is skipped, so numbers, and names that read as numbers,
        // are never treated as variables; "mapname" and "procarg" are left out as well.
        int32_t n = 0;
        if (IsName(tok) && !TryReadInt(tok, n) && tok != "mapname" && tok != "procarg") out.push_back(tok);
    };
    for (char c : text) {
        // A quote clears the partial token, so neither the quoted text nor anything glued directly
        // before it counts as a name.
        if (c == '"') {
            quoted = !quoted;
            cur.clear();
            continue;
        }
        if (quoted) continue;
        if (c == ' ' || c == '\t' || c == ',' || c == '(' || c == ')' || c == '=' || c == '<' || c == '>' || c == '|' ||
            IsOperator(c)) {
            flush(c);
            continue;
        }
        cur += c;
    }
    // The last token has no separator after it; 0 stands for the end of the text and never equals
    // '(', so the token is kept.
    flush(0);
    return out;
}

// The width in pixels of a text written in a face, measured by writing it.
int TextWidth(const std::string& text, platform::FontFace face) {
    // An empty text is 0 wide and needs no drawing.
    if (text.empty()) return 0;
    platform::Surface s;
    // The canvas is 16 pixels per character plus 16, capped at 8192, and 24 pixels high; a
    // 10-character text gets a canvas 176 pixels wide.
    s.SetSize(static_cast<int>(std::min<size_t>(text.size() * 16 + 16, 8192)), 24);
    // Filling with magenta lets any pixel that differs afterwards be taken as drawn by TextOut in
    // black.
    s.Fill(platform::kMagenta);
    s.TextOut(0, 0, text, face, 0x000000);
    // Columns are scanned from the right. The first column holding a drawn pixel gives the width
    // as x + 1, and a text that draws nothing, such as only blanks, measures 0. Only the low 24
    // bits of a pixel are compared.
    for (int x = s.Width() - 1; x >= 0; --x)
        for (int y = 0; y < s.Height(); ++y)
            if ((s.Pixel(x, y) & 0xFFFFFF) != platform::kMagenta) return x + 1;
    return 0;
}

// An open block while a piece is read.
struct OpenBlock {
    // Line holds the 1-based line number that messages show, because CheckStatement passes i + 1.
    // SawElse is set by Branch once this if has met its else.
    enum class Kind { For, If, While, Repeat } What;
    int Line;
    bool SawElse = false;
};
// The block words used in messages; any kind that is not for, if or while falls to the default,
// "repeat".
const char* OpenWord(OpenBlock::Kind k) {
    switch (k) {
    case OpenBlock::Kind::For: return "for";
    case OpenBlock::Kind::If: return "if";
    case OpenBlock::Kind::While: return "while";
    default: return "repeat";
    }
}
// The repeat block's closer is written as "until (...)" because an until line always carries a
// condition.
const char* CloseWord(OpenBlock::Kind k) {
    switch (k) {
    case OpenBlock::Kind::For: return "next";
    case OpenBlock::Kind::If: return "endif";
    case OpenBlock::Kind::While: return "wend";
    default: return "until (...)";
    }
}

// One instance checks one file. ctx_ is held by reference, so the context must outlive the
// instance, as it does in CheckScriptText. refs_ may be null, and then references are simply not
// collected.
class ScriptLint {
public:
    ScriptLint(std::string file, const ScriptContext& ctx, std::vector<ScriptReference>* refs)
        : file_(std::move(file)), ctx_(ctx), refs_(refs) {}

    // The passes report in their own order (pieces first, loop bodies after a block's statements),
    // so a stable sort by line puts findings in file order while keeping findings on the same line
    // in the order they were reported. out_ is moved out, so each instance serves a single Check.
    std::vector<Finding> Check(const std::string& content) {
        lines_ = SplitScriptLines(content);
        CheckPieces();
        std::stable_sort(out_.begin(), out_.end(), [](const Finding& a, const Finding& b) { return a.Line < b.Line; });
        return std::move(out_);
    }

private:
    // `line` is 1-based here; every caller adds 1 to a 0-based index of lines_ before calling.
    void Report(int line, Severity level, std::string message) {
        out_.push_back(Finding{file_, line, level, std::move(message)});
    }
    void Error(int line, std::string m) { Report(line, Severity::Error, std::move(m)); }
    void Warning(int line, std::string m) { Report(line, Severity::Warning, std::move(m)); }

    // ---- Pieces --------------------------------------------------------------------------

    // Finds the blocks the events run exactly as the engine searches them: from each
    // line holding "onEnter()" (and the like), the last "begin_script" before the first
    // "end_script".
    void CheckPieces() {
        // begins holds the block starts that some event reaches. reportedBegins holds starts
        // already reported as unterminated or cut off, so the second pass does not also call them
        // unreached. checked holds (begin, end) pairs already checked, because several events can
        // reach the same block. inBlock marks the checked lines, so the spelling pass skips them.
        const int n = static_cast<int>(lines_.size());
        std::set<int> begins; // block starts that some header reaches
        std::set<int> reportedBegins;
        std::set<std::pair<int, int>> checked;
        std::vector<bool> inBlock(lines_.size(), false);
        for (const char* event : kEvents) {
            const std::string header = script::PieceHeader(event);
            int runs = 0;
            // One search is produced for each header line of this event, so a file with two
            // "onEnter()" lines gives two searches here.
            for (const script::PieceSearch& search : script::SearchPiece(lines_, header)) {
                const int h = static_cast<int>(search.header);
                const std::vector<int> found(search.begins.begin(), search.begins.end());
                // Only a header standing alone on its line gets the "no block" and "second header"
                // warnings; header text embedded in a longer line is passed over silently.
                const bool standalone = TrimLine(lines_[h]) == header;
                if (search.begins.empty() || (search.ended && !search.HasBlock())) {
                    if (standalone)
                        Warning(h + 1, header + " has no begin_script ... end_script block after it: nothing runs");
                    continue;
                }
                // Without an end_script, only the last begin_script found is reported; it is
                // recorded so the second pass does not add a "runs for no event" warning for it.
                if (!search.ended) {
                    Error(found.back() + 1,
                          "no end_script after this begin_script: the " + std::string(event) + " piece never runs");
                    reportedBegins.insert(found.back());
                    continue;
                }
                for (size_t k = 0; k + 1 < found.size(); ++k)
                    if (reportedBegins.insert(found[k]).second)
                        Error(found[k] + 1, "no end_script before the next begin_script (line " +
                                                std::to_string(found[k + 1] + 1) + "): the lines between never run");
                // The run uses the last begin_script before the end_script, as the engine does.
                const int begin = found.back();
                const int end = static_cast<int>(search.end);
                begins.insert(begin);
                // runs counts the blocks this event runs; the warning fires on the second one
                // only, not again on a third.
                if (++runs == 2 && standalone)
                    Warning(h + 1, "a second " + header +
                                       " header in this file: both blocks run, each with its own variables");
                // A block reached by several events is checked only once, so its findings are not
                // repeated.
                if (checked.insert({begin, end}).second) {
                    for (int i = begin; i <= end; ++i) inBlock[i] = true;
                    CheckBlock(begin, end);
                }
            }
        }
        // Blocks that no event reaches, and headers that name no event.
        for (int i = 0; i < n; ++i) {
            const std::string& line = lines_[i];
            // Any line containing the begin marker is handled here and never reaches the spelling
            // checks below, whether or not it is inside a block.
            if (line.find(script::kBeginScript) != std::string::npos) {
                if (!begins.count(i) && !reportedBegins.count(i))
                    Warning(i + 1, "this block runs for no event: no onEnter(), onExit(), onLoop() or onDie() line "
                                   "before it");
                continue;
            }
            if (inBlock[i]) continue;
            const std::string t = TrimLine(line);
            // A line trimming to either word in another case, yet lacking the exact end marker, is
            // one the engine passes over.
            if ((SameAsciiIgnoreCase(t, "begin_script") || SameAsciiIgnoreCase(t, "end_script")) &&
                line.find(script::kEndScript) == std::string::npos) {
                Error(i + 1, "'" + t + "' is not seen: begin_script and end_script are written in lower case");
                continue;
            }
            CheckHeaderSpelling(i, t);
        }
    }

    // A line such as "OnEnter()" or "onTalk()" outside the blocks: the designer meant a
    // header that no event looks for.
    void CheckHeaderSpelling(int i, const std::string& t) {
        // The name is the run of letters, digits and '_' just before the first "()". With p == 0
        // nothing stands before it. For "  OnEnter()" the name is "OnEnter".
        const size_t p = t.find("()");
        if (p == std::string::npos || p == 0) return;
        size_t s = p;
        while (s > 0 && (std::isalnum(static_cast<unsigned char>(t[s - 1])) || t[s - 1] == '_')) --s;
        const std::string name = t.substr(s, p - s);
        // An exact event name outside any checked block was already handled by the piece search,
        // so only other names go on.
        if (name.empty() || InTable(name, kEvents)) return;
        // A case-only match gets an error naming the correct spelling. Any other name is warned
        // about only when the whole trimmed line is "name()", so an expression such as "x = f()"
        // outside the blocks stays quiet.
        if (InTable(name, kEvents, true)) {
            for (const char* e : kEvents)
                if (SameAsciiIgnoreCase(name, e))
                    Error(i + 1, "'" + name + "()' is no event: piece names match with case; write " + e + "()");
        } else if (t == name + "()") {
            Warning(i + 1,
                    "no event runs a piece named '" + name + "': the events are onEnter, onExit, onLoop and onDie");
        }
    }

    // One block from its begin_script line to its end_script line. The run starts at
    // the first of its lines that is exactly begin_script in any case, which need not
    // be the first.
    void CheckBlock(int begin, int end) {
        // A copy of the block's lines, both marker lines included. RunStart returns an index into
        // this copy, and block.size() means no line qualifies as a start.
        const std::vector<std::string> block(lines_.begin() + begin, lines_.begin() + end + 1);
        const size_t at = script::RunStart(block);
        if (at != 0) {
            const bool never = at >= block.size();
            const std::string what = never ? "the piece never starts"
                                           : "the piece starts only at line " + std::to_string(begin + at + 1) + " ('" +
                                                 block[at] + "'); the lines before it never run";
            // If the first line trims to begin_script in any case, the fault is blanks around it;
            // otherwise the line holds other text beside the word.
            if (SameAsciiIgnoreCase(TrimLine(lines_[begin]), "begin_script"))
                Error(begin + 1, "begin_script is indented or has blanks after it: " + what);
            else Error(begin + 1, "text beside begin_script: " + what + "; begin_script stands alone on its line");
            // A piece that never starts has no statements to check.
            if (never) return;
        }
        // start is the 0-based index in lines_ of the line the run actually starts at.
        const int start = begin + static_cast<int>(at);
        const std::string e = TrimLine(lines_[end]);
        // When the last line does not end the run it executes as a statement, yet the statement
        // loop below still stops before it, so only this warning covers it.
        if (!script::IsRunEnd(e)) {
            if (SameAsciiIgnoreCase(e, "end_script"))
                Warning(end + 1,
                        "'" + e + "' does not end the run (end_script matches with case): it runs as a statement");
            else Warning(end + 1, "text beside end_script: the line does not end the run and runs as a statement");
        }
        std::vector<OpenBlock> stack;
        // Assignments and reported reads are per block, so a variable set in one piece never
        // satisfies a read in another.
        assigned_.clear();
        reportedReads_.clear();
        // Only the lines strictly between the run's start and end are statements; i + 1 turns the
        // index into the 1-based line number for messages.
        for (int i = start + 1; i < end; ++i) CheckStatement(i + 1, TrimLine(lines_[i]), stack);
        // The loop check is a separate pass over the same lines using 0-based indexes; it pairs
        // loops on its own and does not use `stack`.
        CheckLoops(start, end);
        // Whatever is still open when the block ends was never closed; each open block gets one
        // error at its opening line.
        for (const OpenBlock& o : stack)
            Error(o.Line, std::string("no ") + CloseWord(o.What) + " for this " + OpenWord(o.What) +
                              ": the run reads past the end of the piece and stops with an error");
    }

    // ---- Statements ----------------------------------------------------------------------

    void Open(std::vector<OpenBlock>& stack, OpenBlock::Kind k, int line) { stack.push_back({k, line}); }

    // A closing word: it closes the innermost open block when that is its kind.
    // `quiet`: the line was already reported as a slip, so a missing block adds nothing.
    void Close(std::vector<OpenBlock>& stack, OpenBlock::Kind k, int line, const std::string& word,
               bool quiet = false) {
        // The common case: the innermost open block is the kind this word closes.
        if (!stack.empty() && stack.back().What == k) {
            stack.pop_back();
            return;
        }
        // The search runs outward from the innermost block; when no block of this kind is open at
        // all, the closer is reported unless the line was already reported as a slip.
        auto it = std::find_if(stack.rbegin(), stack.rend(), [k](const OpenBlock& o) { return o.What == k; });
        if (it == stack.rend()) {
            if (quiet) return;
            Error(line, "'" + word + "' closes no " + OpenWord(k) + ": there is no open " + OpenWord(k) + " block");
            return;
        }
        // Blocks opened inside the one closed here were never closed.
        while (stack.back().What != k) {
            const OpenBlock o = stack.back();
            stack.pop_back();
            Error(o.Line, std::string("this ") + OpenWord(o.What) + " has no " + CloseWord(o.What) + " before line " +
                              std::to_string(line) + " closes the block around it");
        }
        stack.pop_back();
    }

    // An else or elseif line: a branch of the innermost open if.
    void Branch(std::vector<OpenBlock>& stack, int line, const std::string& word, bool isElse) {
        // Else and elseif belong to the innermost block only, so an else directly inside a for
        // that sits in an if is reported even though an if is open further out.
        if (stack.empty() || stack.back().What != OpenBlock::Kind::If) {
            Error(line, "'" + word + "' outside an if: it is met as an ordinary line");
            return;
        }
        // Catches a second else as well as an elseif after the else.
        if (stack.back().SawElse) {
            Warning(line, "'" + word + "' after the else of the same if: it is met as an ordinary line");
            return;
        }
        // Only else sets the flag, so any number of elseif lines may come before the single else.
        if (isElse) stack.back().SawElse = true;
    }

    // `line` is 1-based and `whole` is the trimmed line. The order matters: comment marks are
    // split off first, then closers and branches are handled, then openers and calls, and only
    // what is left is checked as a keyword slip or an assignment.
    void CheckStatement(int line, const std::string& whole, std::vector<OpenBlock>& stack) {
        using Kind = CompiledStatement::Kind;
        if (whole.empty()) return;
        std::string t = whole;
        // Whole-line comments are skipped; every other line is searched for a '#' that is meant as
        // a comment but is read as part of the statement.
        if (ClassifyLine(whole).kind != Kind::Comment) {
            const size_t mark = CommentMark(whole);
            if (mark != std::string::npos) {
                const std::string before = TrimLine(whole.substr(0, mark));
                const std::string comment = whole.substr(mark);
                const size_t close = before.rfind(')');
                const CompiledStatement bst = ClassifyLine(before);
                // The milder case: a call, if, while, elseif or until line ending in ')' with a
                // comment free of parentheses and quotes. The message says the '#' text is ignored
                // there, so only a warning is given; anything else is an error whose wording
                // depends on whether the part before '#' is a block word.
                const bool afterParenthesis = (bst.kind == Kind::Call || bst.beginsIf || bst.beginsWhile ||
                                               bst.beginsElseIf || bst.beginsUntil) &&
                                              close != std::string::npos && close + 1 == before.size() &&
                                              comment.find_first_of("()\"") == std::string::npos;
                if (afterParenthesis)
                    Warning(line, "a '#' comment after the closing ')' is ignored on this line, but after any other "
                                  "statement it is read as part of it: keep comments on lines of their own");
                else
                    Error(line, "'#' starts a comment only as the first character of a line: here '" + comment +
                                    "' is part of the statement, which then does something else (" +
                                    (bst.isElse || bst.isEndif || bst.isNext || bst.isWend || before == "repeat"
                                         ? "'" + before + "' is no longer a block line"
                                         : "it stores nothing or another value") +
                                    "); put the comment on a line of its own");
                // The rest of the checks look at the statement without its comment, so the one
                // slip is not reported again as another fault.
                t = before; // checked as the designer meant it
                if (t.empty()) return;
            }
        }
        const CompiledStatement st = ClassifyLine(t);
        if (st.kind == Kind::Comment) return;
        // Matched in any case, so these words are caught wherever they appear between the run's
        // start and its end.
        if (SameAsciiIgnoreCase(t, "end_script") || SameAsciiIgnoreCase(t, "begin_script")) {
            Error(line, "'" + t + "' is not seen (these words match with case): the piece runs on past it");
            return;
        }
        if (st.isNext) return Close(stack, OpenBlock::Kind::For, line, t);
        if (st.isEndif) return Close(stack, OpenBlock::Kind::If, line, t);
        if (st.isWend) return Close(stack, OpenBlock::Kind::While, line, t);
        // The until condition is checked before the repeat is closed, so its findings carry the
        // until line.
        if (st.beginsUntil) {
            CheckCondition(line, ConditionText(st));
            return Close(stack, OpenBlock::Kind::Repeat, line, "until");
        }
        if (st.isElse) return Branch(stack, line, t, true);
        if (st.beginsElseIf) {
            CheckCondition(line, ConditionText(st));
            return Branch(stack, line, "elseif", false);
        }
        switch (st.kind) {
        // The call prefix is cut off and the rest trimmed, so CheckCommand sees "name(args)".
        case Kind::Call: CheckCommand(line, TrimLine(t.substr(script::kCallPrefix.size()))); return;
        case Kind::For:
            CheckFor(line, t);
            Open(stack, OpenBlock::Kind::For, line);
            return;
        case Kind::If:
            CheckCondition(line, ConditionText(st));
            Open(stack, OpenBlock::Kind::If, line);
            return;
        case Kind::While:
            CheckCondition(line, ConditionText(st));
            Open(stack, OpenBlock::Kind::While, line);
            return;
        case Kind::Repeat: Open(stack, OpenBlock::Kind::Repeat, line); return;
        case Kind::Opps:
            // A skipped line is reported only when it would have assigned something.
            if (t.find('=') != std::string::npos)
                Warning(line, "a line beginning with 'opps' is skipped: this assignment never happens");
            return;
        default: break;
        }
        // A line reported as a keyword slip is not checked again as an assignment, so one slip
        // gives one finding.
        if (CheckKeywordTrap(line, t, stack)) return;
        CheckAssignment(line, t);
    }

    // A line that looks like a block or command line but is none, and so becomes an
    // assignment: a keyword with a capital, without its blank, or with text after it.
    // Returns true when the line was such a line (the block is still counted as the
    // designer meant it, so that one slip gives one finding).
    bool CheckKeywordTrap(int line, const std::string& t, std::vector<OpenBlock>& stack) {
        // The leading letters and '_' form the word. For "If (a == 1)" the word is "If", lw is
        // "if" and rest is "(a == 1)".
        size_t w = 0;
        while (w < t.size() && (std::isalpha(static_cast<unsigned char>(t[w])) || t[w] == '_')) ++w;
        if (w == 0) return false;
        const std::string word = t.substr(0, w);
        const std::string lw = AsciiLower(word);
        std::string rest = TrimLine(t.substr(w));
        // "next = 3" is an assignment to a variable that happens to be called next.
        if (!rest.empty() && rest[0] == '=' && (rest.size() < 2 || rest[1] != '=')) return false;

        if (InList(lw, {"if", "elseif", "while", "for", "until"}) && !rest.empty() && rest[0] == '(') {
            // The shown text is the word plus '(' when it follows directly, otherwise the word and
            // the next two characters: "if(a)" shows "if(", "If (a)" shows "If (".
            const std::string shown = t.substr(0, std::min(t.size(), w + (t.size() > w && t[w] == '(' ? 1 : 2)));
            // A lower-case word that still failed to classify must have lacked the single blank
            // before '(', for instance "if(" or "if  (".
            std::string why = word != lw ? "keywords are lower case" : "write one blank between '" + lw + "' and '('";
            Error(line, "'" + TrimLine(shown) + "' is no " + lw + " line (" + why +
                            "): it silently becomes an assignment" +
                            (lw == "until" ? " and the repeat never ends here"
                                           : ", and the block's lines run as ordinary lines"));
            // The block is opened or closed as meant, so its wend, next or endif later pairs up
            // instead of being reported a second time.
            if (lw == "if") Open(stack, OpenBlock::Kind::If, line);
            else if (lw == "while") Open(stack, OpenBlock::Kind::While, line);
            else if (lw == "for") Open(stack, OpenBlock::Kind::For, line);
            else if (lw == "until") Close(stack, OpenBlock::Kind::Repeat, line, "until", true);
            return true;
        }
        if (InList(lw, {"next", "endif", "wend", "else", "repeat"})) {
            if (rest.empty() && word == lw) return false; // cannot happen: these classify
            // A character other than a blank or '#' right after the word makes it part of
            // something else, which is left to the assignment check.
            if (!rest.empty() && word.size() != t.size() && !std::isspace(static_cast<unsigned char>(t[w])) &&
                t[w] != '#')
                return false; // "nextstep(...)" and the like: another word
            // Nothing follows the word, so it can only differ from lw in case, as in "Next".
            if (rest.empty())
                Error(line,
                      "'" + word + "' is not '" + lw + "': block words are lower case, so this line closes nothing");
            else
                Error(line, "'" + t + "' is not " + (lw == "else" || lw == "endif" ? "an " : "a ") + lw + " line: '" +
                                lw + "' must stand alone on its line" +
                                (lw == "next" ? " (not even the loop variable)" : "") +
                                ", otherwise the line becomes an assignment and closes nothing");
            // Closing quietly keeps a missing block from adding a second error for the same line.
            if (lw == "next") Close(stack, OpenBlock::Kind::For, line, lw, true);
            else if (lw == "endif") Close(stack, OpenBlock::Kind::If, line, lw, true);
            else if (lw == "wend") Close(stack, OpenBlock::Kind::While, line, lw, true);
            else if (lw == "else") Branch(stack, line, lw, true);
            else Open(stack, OpenBlock::Kind::Repeat, line);
            return true;
        }
        // Flags "Call foo()", a bare "call", and "call(x)"; for "call(x)" the message shows
        // "call(".
        if (lw == "call" && (word != lw || t.size() == w || t[w] != ' ')) {
            Error(line, "'" + word + (t.size() > w && t[w] != ' ' ? std::string(1, t[w]) : std::string()) +
                            "' is no command line ('call' is lower case and followed by a blank): it silently becomes "
                            "an assignment");
            return true;
        }
        return false;
    }

    void CheckAssignment(int line, const std::string& t) {
        const size_t eq = t.find('=');
        // Without '=' the line is split as a call; if its leading name is a command, the missing
        // "call " is the likely slip.
        if (eq == std::string::npos) {
            std::string name;
            std::vector<std::string> args;
            TExecute::SplitCall(t, name, args);
            if (!name.empty() && FindCommand(AsciiLower(name)))
                Error(line, "'" + name + "' is a command: write 'call " + t + "'");
            else Warning(line, "no '=' in this line: its value is computed and thrown away");
            return;
        }
        // The name is the text before the first '=' and the expression everything after it, so in
        // "a == 1" the expression starts with '='.
        const std::string name = TrimLine(t.substr(0, eq));
        const std::string expr = t.substr(eq + 1);
        if (!expr.empty() && expr[0] == '=') {
            const std::string lname = AsciiLower(name);
            // A name starting with a condition keyword means a block line that failed to classify.
            // For "If a == 1" lname is "if a", and the text up to the first blank gives "if" for
            // the message.
            if (lname.rfind("if", 0) == 0 || lname.rfind("while", 0) == 0 || lname.rfind("elseif", 0) == 0 ||
                lname.rfind("until", 0) == 0)
                Error(line, "'==' in a statement: this is no " + lname.substr(0, lname.find_first_of(" \t")) +
                                " line, because the condition needs parentheses after one blank, as in "
                                "'if (a == 1)'; without them the line is an assignment");
            else
                Error(line, "'==' in a statement: comparisons belong in the parentheses of an if, while or until "
                            "line ('if (a == 1)'); an assignment takes one '='");
            return;
        }
        // The line is still checked further, since it still stores its value.
        if (name.empty()) Warning(line, "nothing before '=': the value is stored under the empty name");
        const size_t br = name.find('[');
        if (br != std::string::npos) {
            CheckPropertyTarget(line, name, br);
        } else if (!name.empty()) {
            int32_t asNumber = 0;
            // These characters split operands when expressions are read, so a name holding one can
            // never be read back as a whole.
            if (name.find_first_of(" \t%&*+-/\\^()\"") != std::string::npos)
                Warning(line,
                        "the variable '" + name +
                            "' can be stored but never read: names hold no blanks, quotes or operator characters");
            else if (TryReadInt(name, asNumber))
                Warning(line, "'" + name + "' reads as the number " + std::to_string(asNumber) +
                                  " in expressions (a hexadecimal number after x, X, 0x or $): this variable can "
                                  "never be read; give it a name that does not start so, such as 'pos_" +
                                  name + "'");
        }
        // The expression is checked before the name is recorded, so in "a = a + 1" with no earlier
        // assignment the read of a is still reported.
        CheckExpression(line, expr);
        // Only plain variable names count as assigned; property targets are not variables.
        if (br == std::string::npos && !name.empty()) assigned_.insert(AsciiLower(name));
    }

    // "spx[2] = ...": the index is read (as written, not evaluated) before the word is
    // looked at, so a bad index stops the piece whatever the word.
    void CheckPropertyTarget(int line, const std::string& name, size_t br) {
        // The index is the text between '[' and the first ']'. A missing ']', or one before the
        // '[', gives an empty index, which fails the strict read. "spx[i] = 3" is reported even
        // when i holds a number.
        const std::string word = name.substr(0, br);
        const size_t close = name.find(']');
        const std::string index = close == std::string::npos || close < br ? "" : name.substr(br + 1, close - br - 1);
        int32_t n = 0;
        if (!ParseStrictInt(index, n)) {
            Error(line, "the sprite index '" + index +
                            "' of an assignment is not evaluated: only a number written in "
                            "digits works, anything else stops the piece with an error");
            return;
        }
        // sp_piccode is handled before the general table check, so its message points to
        // sp_picname.
        if (word == "sp_piccode") {
            Error(line, "sp_piccode cannot be assigned: the sprite sheet number is written under sp_picname");
            return;
        }
        if (!InTable(word, kSpriteWriteWords)) {
            Error(line, "'" + word +
                            "[...]' stores nothing: the sprite properties an assignment writes are spx, spy, "
                            "sp_hp, sp_sp and sp_picname (with case)");
            return;
        }
        // The range is checked only for a recognised property word whose index is a plain number.
        if (n < 1 || n > kMaxSprites)
            Warning(line, "there is no sprite " + std::to_string(n) + ": sprites are numbered 1 to 64");
    }

    // ---- Commands ------------------------------------------------------------------------

    void CheckCommand(int line, const std::string& text) {
        // `text` is what follows "call ". SplitCall is not reached without a '('.
        if (text.find('(') == std::string::npos) {
            Error(line, "'call " + text + "' has no parentheses: a command needs them, even an empty '()'");
            return;
        }
        std::string name;
        std::vector<std::string> args;
        TExecute::SplitCall(text, name, args);
        const std::string lower = AsciiLower(name);
        const Arity* cmd = FindCommand(lower);
        // Before calling a name unknown, both function lookups are tried, so a function used as a
        // command gets the clearer message.
        if (!cmd) {
            if (FindFunction(name) || FindFunctionNoCase(name))
                Error(line, "'" + name + "' is a function, not a command: use its value in an expression");
            else Error(line, "unknown command '" + name + "'");
            return;
        }
        // A negative Count skips the count check; otherwise any other number of arguments is an
        // error, and nothing further is checked on the line.
        if (cmd->Count >= 0 && static_cast<int>(args.size()) != cmd->Count) {
            Error(line, "'" + lower + "' takes " + Plural(cmd->Count, "argument") + ", not " +
                            std::to_string(args.size()) + ": the line does nothing");
            return;
        }
        const size_t last = text.rfind(')');
        if (last != std::string::npos && !TrimLine(text.substr(last + 1)).empty())
            Warning(line, "text after the command's ')' is ignored");
        // When the command does not evaluate its arguments, neither the expression checks nor the
        // argument checks below apply.
        if (!cmd->Evaluates) return; // its arguments are not evaluated
        for (const std::string& a : args) CheckExpression(line, a);

        // Both helpers strip blanks from argument i; `literal` succeeds only for a quoted text and
        // `number` only for text that reads as an integer, so an argument held in a variable is
        // never judged.
        auto literal = [&](size_t i, std::string& inner) { return Quoted(TExecute::StripSpaces(args[i]), inner); };
        auto number = [&](size_t i, int32_t& n) { return TryReadInt(TExecute::StripSpaces(args[i]), n); };
        // Integer arguments given as texts that are no integers stop the piece.
        static const std::vector<std::pair<const char*, std::vector<size_t>>> kIntegerArgs = {
            {"sleep", {0}}, {"showmsg", {1}}, {"talk", {0}}, {"create_new_sprite", {0, 2, 3, 4, 5, 6, 7}}};
        for (const auto& [cmdName, positions] : kIntegerArgs) {
            if (lower != cmdName) continue;
            for (size_t i : positions) {
                const std::string a = TExecute::StripSpaces(args[i]);
                std::string inner;
                int32_t n = 0;
                if (a.empty() || (Quoted(a, inner) && !ParseStrictInt(inner, n)))
                    Error(line, "argument " + std::to_string(i + 1) + " of '" + lower + "' must be an integer: '" + a +
                                    "' stops the piece with an error");
            }
        }
        std::string inner;
        int32_t n = 0;
        if ((lower == "talk" || lower == "create_new_sprite") && number(0, n) && (n < 1 || n > kMaxSprites))
            Warning(line, "there is no sprite " + std::to_string(n) + ": sprites are numbered 1 to 64");
        // Applied only when the sheet count is known (above 0). With 3 sheets, a talk for sprite 5
        // is warned about, since its portrait would come from sheet 5.
        if (lower == "talk" && number(0, n) && n >= 1 && n <= kMaxSprites && ctx_.SpriteSheets > 0 &&
            n > ctx_.SpriteSheets)
            Warning(line, "talk for sprite " + std::to_string(n) + ": the balloon's portrait comes from sprite sheet " +
                              std::to_string(n) +
                              " (the sheet numbered like the sprite, whatever its picture), but "
                              "image.txt names " +
                              Plural(ctx_.SpriteSheets, "sheet") + ": the balloon shows no portrait; add a sheet Name" +
                              std::to_string(n) + " or let a sprite numbered 1 to " +
                              std::to_string(ctx_.SpriteSheets) + " talk");
        // The message field is 20 tiles wide; with tiles of 32 pixels that is 640. talk's text is
        // argument 1 and showmsg's is argument 0, and only a quoted literal can be measured.
        if (ctx_.TileSize > 0 && (lower == "showmsg" || lower == "talk") && literal(lower == "talk" ? 1 : 0, inner)) {
            const int field = ctx_.TileSize * 20;
            if (lower == "showmsg") {
                const int w = TextWidth(inner, platform::FontFace::Window);
                if (w > field)
                    Warning(line, "this message is " + std::to_string(w) + " pixels wide, but the message line shows " +
                                      std::to_string(field) + " (20 tiles of " + std::to_string(ctx_.TileSize) +
                                      "): its end is cut off; shorten it or show it in two parts");
            } else {
                // The balloon band is its known width capped at the field, or the whole field when
                // the width is unknown; the text starts at kBalloonTextX. A negative room is shown
                // as 0.
                const int band = ctx_.BalloonWidth > 0 ? std::min(ctx_.BalloonWidth, field) : field;
                const int room = band - kBalloonTextX;
                const int w = TextWidth(inner, platform::FontFace::SmallFonts);
                if (w > room)
                    Warning(line, "this talk text is " + std::to_string(w) + " pixels wide, but the balloon shows " +
                                      std::to_string(std::max(room, 0)) + " (from x " + std::to_string(kBalloonTextX) +
                                      " of a band " + std::to_string(band) +
                                      " pixels wide): its end is cut off; "
                                      "shorten it or say it in two talks");
            }
        }
        if (lower == "create_new_sprite") {
            // Argument 4 is the sheet number, checked only against a known sheet count.
            if (number(4, n) && ctx_.SpriteSheets > 0 && (n < 1 || n > ctx_.SpriteSheets))
                Warning(line, "there is no sprite sheet " + std::to_string(n) + " (image.txt names " +
                                  Plural(ctx_.SpriteSheets, "sheet") + "): the sprite is not drawn");
            // Argument 8, when it is a non-empty literal, names the sprite's script and is
            // collected as a reference.
            if (literal(8, inner) && !inner.empty()) AddRef(ScriptReference::Kind::SpriteScript, inner, line);
            int32_t x = 0, y = 0;
            // Sprite 1 created at literal coordinates (arguments 2 and 3) is recorded as the
            // player start, as "x y".
            if (number(0, n) && n == 1 && number(2, x) && number(3, y))
                AddRef(ScriptReference::Kind::PlayerStart, std::to_string(x) + " " + std::to_string(y), line);
        }
        if (lower == "load_map" && literal(0, inner)) AddRef(ScriptReference::Kind::Map, inner, line);
        if (lower == "open_media" && literal(0, inner)) AddRef(ScriptReference::Kind::Music, inner, line);
        if (lower == "showcursor" && literal(0, inner) && inner != "true" && inner != "false")
            Warning(line, "showcursor takes \"true\" or \"false\" (lower case): \"" + inner + "\" changes nothing");
    }

    // With no reference list, references are dropped and the checks go on unchanged.
    void AddRef(ScriptReference::Kind k, const std::string& name, int line) {
        if (refs_) refs_->push_back(ScriptReference{k, name, line});
    }

    void CheckFor(int line, const std::string& t) {
        std::string name;
        std::vector<std::string> args;
        // Blanks are stripped first, so "for (i, 1, 10, 1)" splits as name "for" with four
        // arguments.
        TExecute::SplitCall(TExecute::StripSpaces(t), name, args);
        if (name != "for" || args.size() != 4) {
            Error(line, "a for line is 'for (variable, start, end, step)': with " +
                            Plural(static_cast<int>(args.size()), "argument") +
                            " the loop does not run and its lines run once as ordinary lines");
            return;
        }
        // Arguments 1 to 3 are expressions; argument 0 is the variable, recorded as assigned so
        // reads in the body are not reported.
        for (size_t i = 1; i < 4; ++i) CheckExpression(line, args[i]);
        assigned_.insert(AsciiLower(TrimLine(args[0])));
        int32_t from = 0, to = 0, step = 0;
        // The direction check runs only when all three bounds are literal integers. From 10 to 1
        // by 1 counts the wrong way; from 5 to 5 passes with any non-zero step.
        const bool constant = TryReadInt(args[1], from) && TryReadInt(args[2], to) && TryReadInt(args[3], step);
        if (!constant) return;
        if (step == 0) Error(line, "a for step of 0 stops the piece with a division-by-zero error");
        else if ((from > to && step > 0) || (from < to && step < 0))
            Error(line, "this for counts the wrong way (from " + std::to_string(from) + " to " + std::to_string(to) +
                            " by " + std::to_string(step) +
                            "): the loop does not run and its lines run once as ordinary lines");
    }

    // ---- Expressions ---------------------------------------------------------------------

    // Parentheses and quotes: shared by expressions and conditions. Returns false when
    // the text is too broken to look further into.
    bool CheckParentheses(int line, const std::string& s, bool condition) {
        // First pass: a parenthesis inside quotes returns at once, because the evaluator would cut
        // the text there. An odd number of quotes only warns, and checking goes on.
        bool quoted = false;
        int quotes = 0;
        for (char c : s) {
            if (c == '"') {
                quoted = !quoted;
                ++quotes;
            } else if (quoted && (c == '(' || c == ')')) {
                Error(line, "a parenthesis inside a quoted text is still read as a parenthesis: the text is cut up");
                return false;
            }
        }
        if (quotes % 2) Warning(line, "a quoted text is not closed");
        // Second pass, with quotes not regarded: depth must never go below 0 and must end at 0.
        // For "(a))" it falls to -1 at the last character.
        int depth = 0;
        for (char c : s) {
            if (c == '(') ++depth;
            else if (c == ')' && --depth < 0) {
                Error(line, condition
                                ? "a ')' without '(': the condition fails and the block's lines run as ordinary lines"
                                : "a ')' without '(': the expression fails");
                return false;
            }
        }
        if (depth > 0) {
            Error(line, "a '(' without ')'");
            return false;
        }
        return true;
    }

    // The position of the ")" that closes the "(" at q (quotes not regarded, as the
    // evaluator does not regard them).
    static size_t Matching(const std::string& s, size_t q) {
        // q must point at a '('; npos when the text ends before the group closes. For "f(a(b))"
        // with q at 1 the result is 6.
        int depth = 0;
        for (size_t i = q; i < s.size(); ++i) {
            if (s[i] == '(') ++depth;
            else if (s[i] == ')' && --depth == 0) return i;
        }
        return std::string::npos;
    }

    void CheckExpression(int line, const std::string& text) {
        // Blanks are stripped first, so every position below refers to the blank-free text the
        // evaluator sees.
        const std::string s = TExecute::StripSpaces(text);
        if (s.empty() || !CheckParentheses(line, s, false)) return;
        // Function calls: a "(" right after a character that is no call separator.
        for (size_t q = 1; q < s.size(); ++q) {
            // The loop starts at 1 because a '(' at 0 has nothing before it. A '(' after a call
            // separator opens a group; any other '(' is a call whose name is walked back to the
            // previous name stop.
            if (s[q] != '(' || IsCallSeparator(s[q - 1])) continue;
            size_t b = q - 1;
            while (b > 0 && !IsNameStop(s[b - 1])) --b;
            const std::string name = s.substr(b, q - b);
            const size_t close = Matching(s, q);
            if (close == std::string::npos) continue;
            // The character before '(' is passed along so CheckFunctionCall can tell a real name
            // from a ']' or '"' that makes the evaluator see a call.
            CheckFunctionCall(line, name, s.substr(b, close - b + 1), s[q - 1]);
        }
        CheckOperands(line, s);
        CheckGlue(line, s);
    }

    // "text" & a + b: the operators of one level fold left to right, so the arithmetic
    // after a '&' applies to the glued text and fails (or adds to a number made of digits).
    void CheckGlue(int line, const std::string& s) {
        // One flag per parenthesis level, starting with the outer one. A comma resets it, since
        // each argument is its own expression. For "\"T: \"&a+b" the '&' sets the flag and the '+'
        // is reported; in "\"T: \"&(a+b)" the '(' starts a fresh level, so nothing is reported.
        std::vector<bool> glued{false};
        bool quoted = false;
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') quoted = !quoted;
            // Quote characters and quoted text are skipped, so '&' or operators inside a text
            // count for nothing.
            if (quoted || c == '"') continue;
            if (c == '(') glued.push_back(false);
            else if (c == ')' && glued.size() > 1) glued.pop_back();
            else if (c == ',') glued.back() = false;
            else if (c == '&') glued.back() = true;
            else if (IsOperator(c) && glued.back()) {
                Error(line, std::string("'") + c +
                                "' after a '&': one level folds left to right, so the text glued "
                                "so far takes part in the arithmetic and the expression fails; put the arithmetic in "
                                "parentheses, as in \"Total: \" & (a + b)");
                return;
            }
        }
    }

    // A variable read: is it assigned by a line before it in this piece?
    void CheckRead(int line, const std::string& name) {
        // Property words, which end in '[', are not variables. A name is reported once per block,
        // compared in lower case.
        if (name.empty() || name.back() == '[') return;
        const std::string lname = AsciiLower(name);
        if (assigned_.count(lname) || !reportedReads_.insert(lname).second) return;
        Warning(line,
                "'" + name +
                    "' is read, but no line of this piece assigns it before: it holds nothing (a typo? "
                    "variables live for one run of one piece; keep values between runs in a sprite property such as "
                    "sp_sp[64])");
    }

    // ---- Loops ---------------------------------------------------------------------------

    // A while or repeat loop whose condition nothing in its body can change runs for ever
    // once it is entered. What can change a condition: an assignment to a variable it
    // reads (a for line assigns its variable), a sprite-property assignment or
    // create_new_sprite when it reads a property, load_map when it reads mapname, and a
    // message box when it reads a property (the engine's ticks run other pieces while it
    // is open).
    void CheckLoops(int begin, int end) {
        // A stack of while and repeat loops only. A wend pairs with a while on top and an until
        // with a repeat on top; mismatched closers are passed over here because CheckStatement
        // reports them. A repeat's condition, and its warning, come from the until line.
        struct Loop {
            bool isWhile;
            int line;
            std::string cond;
        };
        std::vector<Loop> open;
        for (int i = begin + 1; i < end; ++i) {
            const std::string t = TrimLine(lines_[i]);
            const CompiledStatement st = ClassifyLine(t);
            if (st.kind == CompiledStatement::Kind::While) {
                open.push_back({true, i, ConditionText(st)});
            } else if (st.kind == CompiledStatement::Kind::Repeat) {
                open.push_back({false, i, ""});
            } else if ((st.isWend || st.beginsUntil) && !open.empty() && open.back().isWhile == st.isWend) {
                const Loop l = open.back();
                open.pop_back();
                CheckLoopBody(l.isWhile ? l.line : i, l.isWhile ? l.cond : ConditionText(st), l.line + 1, i);
            }
        }
    }

    // `from` is the first body line and `to` the closing line, left out. The scan returns at the
    // first line that can change what the condition reads; nested loops in the body are scanned
    // too. With "while (i << 10)" a body line "i = i + 1" ends the scan; a body holding only "call
    // sleep(1)" gets the warning.
    void CheckLoopBody(int condLine, const std::string& cond, int from, int to) {
        std::set<std::string> vars;
        bool props = false, map = false;
        for (const std::string& n : NamesRead(cond)) {
            if (n.back() == '[') props = true;
            else vars.insert(AsciiLower(n));
        }
        // A plain substring search, so a longer name containing "mapname" counts too.
        map = cond.find("mapname") != std::string::npos;
        for (int i = from; i < to; ++i) {
            const std::string t = TrimLine(lines_[i]);
            const CompiledStatement st = ClassifyLine(t);
            if (st.kind == CompiledStatement::Kind::Call) {
                std::string name;
                std::vector<std::string> args;
                TExecute::SplitCall(TrimLine(t.substr(script::kCallPrefix.size())), name, args);
                const std::string l = AsciiLower(name);
                if (props && (l == "create_new_sprite" || l == "msgbox")) return;
                if (map && l == "load_map") return;
            } else if (st.kind == CompiledStatement::Kind::For) {
                std::string name;
                std::vector<std::string> args;
                TExecute::SplitCall(TExecute::StripSpaces(t), name, args);
                // A for line inside the body assigns its loop variable, which counts as a change
                // when the condition reads it.
                if (!args.empty() && vars.count(AsciiLower(TrimLine(args[0])))) return;
            } else if (st.kind == CompiledStatement::Kind::Assign) {
                const size_t eq = t.find('=');
                if (eq == std::string::npos) continue;
                const std::string target = TrimLine(t.substr(0, eq));
                // A property target counts as a change only when the condition reads some
                // property, whatever the index; a plain target must be one of the condition's
                // variables.
                if (target.find('[') != std::string::npos ? props : vars.count(AsciiLower(target)) > 0) return;
            }
        }
        Warning(condLine + 1, "no line in this loop's body changes what its condition reads: once the loop is "
                              "entered it never ends (the game hangs); assign one of its variables inside the loop");
    }

    void CheckFunctionCall(int line, const std::string& name, const std::string& call, char before) {
        // A '(' after a character that is neither a letter, a digit nor '_' (such as ']' or '"')
        // still opens a call in the evaluator, whose name is then whatever stands before it.
        if (!(std::isalnum(static_cast<unsigned char>(before)) || before == '_')) {
            Error(line, std::string("a '(' right after '") + before + "' opens a call of a function named '" + name +
                            "', not a group: compute the value into a variable first");
            return;
        }
        std::string splitName;
        std::vector<std::string> args;
        // The call text runs from the name to its matching ')', so only this call's own arguments
        // are counted.
        TExecute::SplitCall(call, splitName, args);
        const Arity* f = FindFunction(name);
        // An unknown name is tried as a command and then as a function in the wrong case before
        // being reported as unknown.
        if (!f) {
            if (FindCommand(AsciiLower(name)))
                Error(line, "'" + name + "' is a command, not a function: write 'call " + AsciiLower(name) +
                                "(...)' on a line of its own");
            else if (const Arity* g = FindFunctionNoCase(name))
                Error(line, "'" + name + "' is no function: function names match with case; write " + g->Name);
            else Error(line, "unknown function '" + name + "': the expression fails");
            return;
        }
        if (static_cast<int>(args.size()) != f->Count)
            Error(line, "'" + name + "' takes " + Plural(f->Count, "argument") + ", not " +
                            std::to_string(args.size()) + ": the expression fails");
    }

    // The operands and operators of the text, outside quotes.
    void CheckOperands(int line, const std::string& s) {
        // The text is split at operators, parentheses and commas outside quotes; quote characters
        // stay in Text. "a*(b-c)" gives "a" (edge, '*'), "" ('*', '('), "b" ('(', '-'), "c" ('-',
        // ')') and "" (')', edge).
        struct Token {
            std::string Text;
            char Before = 0, After = 0; // the separator on each side (0: the text's edge)
        };
        std::vector<Token> tokens;
        Token cur;
        bool quoted = false;
        for (char c : s) {
            if (c == '"') quoted = !quoted;
            if (!quoted && c != '"' && (IsOperator(c) || c == '(' || c == ')' || c == ',')) {
                cur.After = c;
                tokens.push_back(cur);
                cur = Token{};
                cur.Before = c;
                continue;
            }
            cur.Text += c;
        }
        tokens.push_back(cur);
        bool reportedMinus = false;
        for (const Token& tk : tokens) {
            // An operator with nothing before it: the empty operand is no integer.
            if (tk.Text.empty() && IsOperator(tk.After) && tk.After != '&' &&
                (tk.Before == 0 || tk.Before == '(' || tk.Before == ',' || IsOperator(tk.Before)) && !reportedMinus) {
                reportedMinus = true;
                if (tk.After == '-')
                    Error(line,
                          "an expression cannot begin with '-' (nothing stands before it, so it fails): write 0-5 "
                          "instead of -5");
                else Error(line, std::string("'") + tk.After + "' with nothing before it: the expression fails");
            }
            // An empty operand after an operator at the end, before ')' or before ',': "a+" gives
            // "" between '+' and the edge.
            if (tk.Text.empty() && IsOperator(tk.Before) && (tk.After == 0 || tk.After == ')' || tk.After == ','))
                Warning(line, std::string("nothing after '") + tk.Before + "': the operand before it is used again");
            CheckOperand(line, tk.Text, tk.Before, tk.After);
        }
    }

    void CheckOperand(int line, const std::string& op, char before, char after) {
        if (op.empty()) return;
        std::string inner;
        int32_t n = 0;
        if (Quoted(op, inner)) {
            // A quoted operand next to any operator other than '&' takes part in arithmetic and
            // must hold a strict integer: "\"3\"+1" passes, "\"abc\"+1" is an error.
            const bool arithmetic = (IsOperator(before) && before != '&') || (IsOperator(after) && after != '&');
            if (arithmetic && !ParseStrictInt(inner, n))
                Error(line, "the text " + op + " in arithmetic: the expression fails; join texts with '&'");
            return;
        }
        const char c0 = op[0];
        // A lone "x" stays a name; only two characters or more that also read as an integer are
        // warned about.
        if ((c0 == 'x' || c0 == 'X' || c0 == '$') && op.size() > 1 && TryReadInt(op, n))
            Warning(line, "'" + op + "' reads as the hexadecimal number " + std::to_string(n) +
                              ", not as a variable: names starting with x followed by hex digits are numbers; "
                              "rename the variable");
        // An operand followed by '(' is a function name, not a read.
        if (after != '(')
            for (const std::string& name : NamesRead(op)) CheckRead(line, name);
        const size_t br = op.find('[');
        if (br == std::string::npos) return;
        const std::string word = op.substr(0, br);
        // A missing ']' is an error only for a word that can be read; other words fall to the
        // warnings below.
        if (op.find(']') == std::string::npos && InTable(word, kSpriteReadWords)) {
            Error(line, "'" + op + "' has no ']': reading it stops the piece with an error");
            return;
        }
        if (word == "sp_picname")
            Warning(line, "sp_picname reads nothing: the sprite sheet number is read as sp_piccode");
        else if (!InTable(word, kSpriteReadWords))
            Warning(line, "'" + word +
                              "[...]' reads nothing: the sprite properties are spx, spy, sp_hp, sp_sp and "
                              "sp_piccode (with case)");
    }

    // ---- Conditions ----------------------------------------------------------------------

    void CheckCondition(int line, const std::string& text) {
        // Blanks are stripped and the parentheses checked first; a condition that does not start
        // with '(' gets no further look.
        const std::string s = TExecute::StripSpaces(text);
        if (!CheckParentheses(line, s, true)) return;
        if (s.empty() || s[0] != '(') return;
        const size_t last = s.rfind(')');
        if (last != std::string::npos && last + 1 < s.size())
            Warning(line, "'" + s.substr(last + 1) + "' after the condition's last ')' is ignored");

        bool anyComparison = false;
        bool reportedCall = false;
        bool reportedGroup = false;
        for (size_t q = 0; q < s.size(); ++q) {
            if (s[q] != '(') continue;
            // A '(' after a name character, ']' or '"' is read as a call. Only the first such call
            // is reported; the name is the run of name characters before it, empty after ']' or
            // '"'.
            if (q > 0 && (std::isalnum(static_cast<unsigned char>(s[q - 1])) || s[q - 1] == '_' || s[q - 1] == ']' ||
                          s[q - 1] == '"')) {
                if (!reportedCall) {
                    size_t b = q;
                    while (b > 0 && (std::isalnum(static_cast<unsigned char>(s[b - 1])) || s[b - 1] == '_')) --b;
                    Error(line, "a function call inside a condition is not called: '" + s.substr(b, q - b) +
                                    "' glues to the value of its argument; put its value in a variable first");
                    reportedCall = true;
                }
                continue;
            }
            const size_t p = Matching(s, q);
            if (p == std::string::npos) continue;
            const std::string inner = s.substr(q + 1, p - q - 1);
            // A group containing '(' is skipped; the scan reaches its inner groups later, since q
            // keeps moving forward. In "((a==1)&&(b==2))" the outer group is skipped and "a==1"
            // and "b==2" are compared.
            if (inner.find('(') != std::string::npos) continue; // only the innermost groups compare
            size_t pos = 0;
            // pos is where the operator starts inside the group; the right side begins
            // kRelOperatorLength characters later.
            const RelOp rel = script::FindRelOp(inner, pos);
            if (rel == RelOp::None) {
                // The flag is set inside the test, so it turns true only for a group holding '<',
                // '>' or '=' without a comparison, such as "(a=1)". A group like "(flag)" is
                // checked as an expression instead.
                if (inner.find_first_of("<>=") != std::string::npos && (reportedGroup = true))
                    Error(line, "'" + inner + "' compares nothing: the comparisons are ==, <>, >>, <<, >= and <=");
                else CheckExpression(line, inner);
                continue;
            }
            anyComparison = true;
            if (inner.find(script::kAndConnector) != std::string::npos ||
                inner.find(script::kOrConnector) != std::string::npos)
                Error(line,
                      "'" + inner + "' joins comparisons inside one pair of parentheses: give each comparison its own");
            const char* op = script::RelOperatorText(rel);
            const std::string left = inner.substr(0, pos);
            const std::string right = inner.substr(pos + script::kRelOperatorLength);
            if (rel == RelOp::Greater || rel == RelOp::Less)
                Error(line, std::string("'") + op + "' shows the player a box with both sides ('" + left + " @ " +
                                right + "') at every test");
            else if (rel == RelOp::GreaterOrEqual || rel == RelOp::LessOrEqual)
                Warning(line, std::string("'") + op + "' shows the player a box with both sides whenever they differ");
            // An empty side is reported, and both sides are still checked as expressions.
            if (left.empty() || right.empty()) Error(line, std::string("nothing on one side of '") + op + "'");
            CheckExpression(line, left);
            CheckExpression(line, right);
        }
        // The "compares nothing" warning is left out when a call or a broken group has already
        // explained the condition.
        if (!anyComparison && !reportedCall && !reportedGroup)
            Warning(line, "this condition compares nothing: it is taken as false");
        CheckConnectors(line, s);
    }

    // What joins the comparisons at the condition's own level.
    void CheckConnectors(int line, const std::string& s) {
        // Only the condition's own level is judged; inside a group a single '&' glues texts.
        // "(a==1)&(b==2)" is an error because the '&' sits between two groups.
        int depth = 0;
        bool hasAnd = false, hasOr = false;
        bool quoted = false;
        for (size_t i = 0; i < s.size(); ++i) {
            const char c = s[i];
            if (c == '"') quoted = !quoted;
            if (quoted || c == '"') continue;
            if (c == '(') {
                // A '(' right after ')' means two groups with no connector, as in "(a==1)(b==2)".
                if (i > 0 && s[i - 1] == ')')
                    Warning(line, "no && or || between two comparisons: only the first one decides");
                ++depth;
            } else if (c == ')') {
                --depth;
            } else if (c == '&' || c == '|') {
                const bool doubled = i + 1 < s.size() && s[i + 1] == c;
                const bool betweenGroups = i > 0 && s[i - 1] == ')' && i + 1 < s.size() && s[i + 1] == '(';
                if (!doubled && (depth == 0 || betweenGroups)) {
                    Error(line, std::string("a single '") + c + "' joins nothing: write " + c + c);
                    return;
                }
                // Only doubled connectors at depth 0 count toward mixing; "(a==1)&&(b==2)||(c==3)"
                // sets both flags and gets the warning.
                if (depth == 0 && doubled) (c == '&' ? hasAnd : hasOr) = true;
                // The second character of a doubled connector is skipped so it is not read again
                // as a single one.
                if (doubled) ++i;
            }
        }
        if (hasAnd && hasOr)
            Warning(line, "&& and || mixed: the first one after the first comparison joins all of them; group with "
                          "((...)||(...))");
    }

    // Copied into every finding, so findings still name the file after this instance is gone.
    std::string file_;
    const ScriptContext& ctx_;
    std::vector<ScriptReference>* refs_;
    std::vector<std::string> lines_;
    std::vector<Finding> out_;
    std::set<std::string> assigned_;      // lower-case names assigned so far in the block
    std::set<std::string> reportedReads_; // unassigned reads already reported in the block
};

} // namespace

// Measures with the same faces CheckCommand uses: the balloon face for talk texts, the window face
// for showmsg.
int ShownTextWidth(const std::string& text, bool balloon) {
    return TextWidth(text, balloon ? platform::FontFace::SmallFonts : platform::FontFace::Window);
}

// A fresh checker per call, so block state never carries over between files; the findings come
// back sorted by line, and refs may be null.
std::vector<Finding> CheckScriptText(const std::string& file, const std::string& content, const ScriptContext& context,
                                     std::vector<ScriptReference>* refs) {
    ScriptLint lint(file, context, refs);
    return lint.Check(content);
}

} // namespace tools
