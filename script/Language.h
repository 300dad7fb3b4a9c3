#pragma once
// The words and character sets of the script language, stated once: the interpreter
// reads scripts by these, and tools that read scripts (the checker, run-script) ask
// them here instead of keeping their own copies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Sprite;

namespace script {

// ---- Pieces ------------------------------------------------------------------------------

// The events whose pieces the engine runs; piece names match with case.
inline constexpr const char* kEvents[] = {"onEnter", "onExit", "onLoop", "onDie"};

// A piece's header is its name followed by "()", found anywhere in a line, with case.
std::string PieceHeader(std::string_view pieceName);

// The words that open and close a piece's block. The search finds them anywhere in a
// line, with case; the run then starts only at a line that is exactly "begin_script"
// (any case, untrimmed) and ends only at a trimmed line that is exactly "end_script".
inline constexpr std::string_view kBeginScript = "begin_script";
inline constexpr std::string_view kEndScript = "end_script";

// What one search from a header line finds: from the header line on, every line holding
// "begin_script" up to the first line holding "end_script".
struct PieceSearch {
    size_t header = 0;          // the line holding the header
    std::vector<size_t> begins; // lines holding "begin_script", in order
    bool ended = false;         // a line holding "end_script" follows
    size_t end = 0;             // ended: the first such line
    // A block is found when an "end_script" line follows the last "begin_script" line;
    // the block runs from that "begin_script" line to the "end_script" line.
    bool HasBlock() const { return ended && !begins.empty() && end > begins.back(); }
    size_t Begin() const { return begins.back(); }
};

// The searches for the piece whose header is `header` in a file's lines, one per line
// holding the header, in file order; the next search starts at the line after the
// header line, so one line can belong to the blocks of several searches. Every search
// that HasBlock() runs its block, each with a fresh interpreter.
std::vector<PieceSearch> SearchPiece(const std::vector<std::string_view>& lines, std::string_view header);
std::vector<PieceSearch> SearchPiece(const std::vector<std::string>& lines, std::string_view header);

// Where a block's run starts: the first of its lines that is exactly "begin_script",
// compared without regard to case and untrimmed; npos when there is none (nothing runs).
bool IsRunStart(std::string_view line);
template <class Line> size_t RunStart(const std::vector<Line>& blockLines) {
    for (size_t i = 0; i < blockLines.size(); ++i)
        if (IsRunStart(blockLines[i])) return i;
    return static_cast<size_t>(-1);
}
// The line that ends a run: exactly "end_script" once trimmed, with case.
inline bool IsRunEnd(std::string_view trimmedLine) { return trimmedLine == kEndScript; }

// ---- Statements --------------------------------------------------------------------------

// Statement words, tested on the trimmed line with case. The prefixes carry their blank
// (and the block prefixes their "("): "If (", "if(" and "Call x()" are assignments.
inline constexpr char kCommentMark = '#'; // as the first character
inline constexpr std::string_view kCallPrefix = "call ";
inline constexpr std::string_view kForPrefix = "for (";
inline constexpr std::string_view kIfPrefix = "if (";
inline constexpr std::string_view kOppsPrefix = "opps"; // a skipped line, whatever follows
inline constexpr std::string_view kWhilePrefix = "while (";
inline constexpr std::string_view kElseIfPrefix = "elseif (";
inline constexpr std::string_view kUntilPrefix = "until (";
// Whole-line words.
inline constexpr std::string_view kRepeatWord = "repeat";
inline constexpr std::string_view kNextWord = "next";
inline constexpr std::string_view kElseWord = "else";
inline constexpr std::string_view kEndifWord = "endif";
inline constexpr std::string_view kWendWord = "wend";

// A condition is the rest of its line from the prefix's "(" on: an if line from its 4th
// character, a while or until line from its 7th, an elseif line from its 8th.
constexpr size_t ConditionStart(std::string_view prefix) { return prefix.size() - 1; }
inline constexpr size_t kIfConditionAt = ConditionStart(kIfPrefix);
inline constexpr size_t kWhileConditionAt = ConditionStart(kWhilePrefix);
inline constexpr size_t kElseIfConditionAt = ConditionStart(kElseIfPrefix);
inline constexpr size_t kUntilConditionAt = ConditionStart(kUntilPrefix);

// ---- Expressions -------------------------------------------------------------------------

// The eight characters that split a flat expression into operands.
inline constexpr std::string_view kOperatorChars = "%&*+-/\\^";
constexpr bool IsOperatorChar(char c) { return c != '\0' && kOperatorChars.find(c) != std::string_view::npos; }
// A "(" directly after one of these opens a plain group; after anything else, a call.
inline constexpr std::string_view kCallSeparators = " \\%&()*+-/^";
constexpr bool IsCallSeparator(char c) { return c != '\0' && kCallSeparators.find(c) != std::string_view::npos; }
// The backward scan for a called function's name stops at a call separator or a comma.
constexpr bool IsNameStop(char c) { return c == ',' || IsCallSeparator(c); }

// ---- Sprite properties -------------------------------------------------------------------

// The sprite fields scripts read and assign, by words written with case. The picture is
// read as "sp_piccode" and assigned as "sp_picname"; the other words serve both ways.
enum class SpriteProperty : uint8_t { X, Y, HP, SP, Picture };
inline constexpr const char* kSpriteReadWords[] = {"spx", "spy", "sp_hp", "sp_sp", "sp_piccode"};
inline constexpr const char* kSpriteWriteWords[] = {"spx", "spy", "sp_hp", "sp_sp", "sp_picname"};
// The property a word reads (or assigns); false when the word is none of them.
bool FindReadProperty(std::string_view word, SpriteProperty& property);
bool FindWriteProperty(std::string_view word, SpriteProperty& property);
// The field of a sprite that a property names.
int16_t& SpriteField(Sprite& sprite, SpriteProperty property);

// ---- Conditions --------------------------------------------------------------------------

// The relational operators, in the order they are looked for: the first of this list
// found anywhere in a text is taken, whatever its position.
enum class RelOp : int8_t { None = -1, Equal, Greater, Less, GreaterOrEqual, LessOrEqual, Different };
inline constexpr int kRelOpCount = 6;
inline constexpr const char* kRelOperatorTexts[kRelOpCount] = {"==", ">>", "<<", ">=", "<=", "<>"};
inline constexpr size_t kRelOperatorLength = 2;
inline const char* RelOperatorText(RelOp op) { return kRelOperatorTexts[static_cast<int>(op)]; }
// The operator found in `text` and its 0-based position; None when there is none.
RelOp FindRelOp(std::string_view text, size_t& position);

// The connectors of comparisons, in the order they are looked for.
inline constexpr std::string_view kAndConnector = "&&";
inline constexpr std::string_view kOrConnector = "||";

// The integer operators of a fold: + - * wrap to 32 bits, / and \ truncate toward zero,
// % takes the sign of the left side, ^ is exclusive or (not a power). False where the
// fold fails: a division by zero, the one quotient that does not fit, or no such operator.
inline bool Arithmetic(char op, int32_t a, int32_t b, int32_t& out) {
    const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
    switch (op) {
    case '+': out = static_cast<int32_t>(ua + ub); return true;
    case '-': out = static_cast<int32_t>(ua - ub); return true;
    case '*': out = static_cast<int32_t>(ua * ub); return true; // the low 32 bits of the product
    case '/':
    case '\\':
        if (b == 0 || (a == INT32_MIN && b == -1)) return false;
        out = a / b;
        return true;
    case '%':
        if (b == 0) return false;
        out = static_cast<int32_t>(static_cast<int64_t>(a) % b);
        return true;
    case '^': out = a ^ b; return true;
    default: return false;
    }
}

} // namespace script
