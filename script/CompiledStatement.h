#pragma once
// What the interpreter remembers about a script line between executions.
//
// The language rewrites texts, and every rule is kept; but much of that work depends on
// the line's text alone: which statement a line is, where its "=" stands, how a flat
// expression splits into operands and operators, which operands read as integer or
// quoted literals, the argument texts of a call, and the steps of a condition as long
// as they only remove groups. That part is worked out once per line and kept here;
// everything that depends on values (variables, sprites, rewritten texts) is done at
// every execution exactly as before.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "script/Language.h"
#include "script/Variables.h"

struct CommandRow;
struct CondPlan;

struct CompiledExpr;

// One operand of a flat expression.
struct CompiledOperand {
    enum class Kind : uint8_t {
        Literal, // reads as an integer or is a quoted text: its value is fixed
        Name,    // anything else: a variable, a sprite property, a special name, nothing
    };
    // What a Name reads when no variable has it.
    enum class Special : uint8_t {
        None,     // nothing: the operand repeats the one before it
        Property, // "word[index]": the index is evaluated; a property word reads a field
        MapName,  // "mapname": the map's title
        ProcArg,  // "procarg": the event's argument
    };
    Kind kind = Kind::Name;
    Special special = Special::None;
    bool literalInt = false;   // Literal: the text reads as an integer, intValue holds it
    bool canonicalInt = false; // Literal: the text is exactly the decimal text of intValue
    bool readsField = false;   // Property: the word is one of the readable property words
    script::SpriteProperty property = script::SpriteProperty::X;
    int32_t intValue = 0;
    std::string text; // Literal: the value's text; Name: the operand text
    // Property: the text between the first "[" and the first "]" after it, compiled.
    std::shared_ptr<const CompiledExpr> index;

    // Name: the variable entry this name found, valid while the store's version is the same,
    // and (for a name that is stored to) the entry's spelling after its last store.
    mutable TVariables::Entry* entry = nullptr;
    mutable uint64_t version = 0;
    mutable uint32_t spelled = kNotSpelled;
    static constexpr uint32_t kNotSpelled = 0xffffffffu;
};

// An expression whose text, with its spaces stripped, holds no ")".
struct FlatExpr {
    std::vector<CompiledOperand> operands;
    std::string ops;         // one operator character between each two operands
    bool hasSpecial = false; // an operand may read a text of the evaluator's own
    bool arithmetic = false; // operators, all of them arithmetic, and no special operand
};

// An expression text as the statements hand it to the evaluator.
struct CompiledExpr {
    std::string stripped; // the text without its spaces outside quotes
    bool flat = false;    // no ")": evaluated from `f`, else by rewriting `stripped`
    FlatExpr f;
};

// "name = expression", the assignment statement.
struct AssignForm {
    std::string name;      // the text before the first "=", trimmed
    bool indexed = false;  // the name holds "[": a sprite property
    std::string word;      // indexed: the text before the first "["
    std::string indexText; // indexed: the text between the first "[" and the first "]"
    CompiledExpr expr;
    // `name = name & ...` with only "&" operators: the value can grow in place.
    bool appendsToItself = false;
    // A plain name and arithmetic only: the value is an integer unless the fold fails.
    bool storesInteger = false;
    // The variable the name finds (a Name operand of the name, for its cached entry).
    CompiledOperand target;
};

// "call name(arguments)".
struct CommandForm {
    std::string name; // lower-cased (A..Z only)
    std::vector<CompiledExpr> args;
    const CommandRow* row = nullptr; // null: no command has this name and count
};

// "for (variable, start, end, step)".
struct ForForm {
    bool accepted = false; // the name is "for" and there are exactly four arguments
    std::string variable;
    CompiledExpr start, end, step;
    bool variableHasEquals = false; // such a name never finds its own entry again
    // All three are numbers written in the header: their values never change, nor do
    // the pass limit and the direction test worked out from them.
    bool constant = false;
    int32_t constStart = 0, constEnd = 0, constStep = 0;
    int64_t constLimit = 0;
    bool constRuns = false;
    mutable TVariables::Entry* entry = nullptr; // where the loop variable was stored
    mutable uint64_t version = 0;
    mutable uint32_t spelled = CompiledOperand::kNotSpelled; // the entry's spelling after the last store
};

// One trimmed script line.
struct CompiledStatement {
    enum class Kind : uint8_t { Empty, Comment, Call, For, If, Opps, While, Repeat, Assign };
    Kind kind = Kind::Empty;
    std::string text; // the trimmed line

    // The block words of the skipping scans and the body runners.
    bool isNext = false, isElse = false, isEndif = false, isWend = false, isEndScript = false;
    bool beginsIf = false, beginsElseIf = false, beginsWhile = false, beginsUntil = false;

    // Where the skipping scans that start after this line end (-1: not scanned yet).
    // They depend only on the block words of the lines, so each is made once:
    //   elseTarget: for an if (or elseif) line whose condition is false, the first
    //               "elseif (" or "else" of its own level, or its "endif";
    //   endifTarget: for an "else" or "elseif (" line, the endif of its if;
    //   wendTarget: for a while line whose condition is false, its "wend".
    int32_t elseTarget = -1, endifTarget = -1, wendTarget = -1;

    // Compiled on first use.
    std::unique_ptr<AssignForm> assign;
    std::unique_ptr<CommandForm> command;
    std::unique_ptr<ForForm> header;
    std::shared_ptr<CondPlan> cond; // if / while: the line's condition; elseif / until: theirs

    CompiledStatement();
    ~CompiledStatement();
    CompiledStatement(CompiledStatement&&) noexcept;
    CompiledStatement& operator=(CompiledStatement&&) noexcept;
};

// Classifies a trimmed line (the payloads stay empty until first use).
CompiledStatement ClassifyLine(std::string trimmed);
// Where the condition of an if, elseif, while or until line starts (its "("), and the
// condition text from there on; 0 and the whole text for any other line.
size_t ConditionStart(const CompiledStatement& st);
std::string ConditionText(const CompiledStatement& st);

// The lines of a piece and what their texts decide, compiled on first use. Everything
// here follows from the texts alone, so one compiled piece can serve every run of the
// same text: the variable entries its operands remember are checked against the store's
// version, which no other store and no later run of the same store ever repeats.
struct CompiledPiece {
    std::vector<std::string> lines;
    std::vector<CompiledStatement> statements; // one per line, classified with the piece
    uint32_t count = 0;                        // the number of lines

    explicit CompiledPiece(std::vector<std::string> pieceLines);
    size_t Size() const { return lines.size(); }
};
