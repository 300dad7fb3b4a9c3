#pragma once
// A condition text worked out as far as its text alone decides.
//
// Evaluating a condition rewrites its text one group at a time. A group that is a
// comparison (or a sub-condition) is removed from the text, so the text that follows
// is known in advance; only a group evaluated as an expression splices its value into
// the text, after which the rest depends on that value. A plan therefore records the
// groups up to the first one that may splice: the steps in order, each with the text
// as it stands before the step, and the compiled sides of every comparison. Running a
// plan gives exactly what rewriting the text gives; when a step does splice, the run
// goes on with a plan made of the new text.

#include <memory>
#include <string>
#include <vector>

#include "script/CompiledStatement.h"
#include "script/Language.h"

// One group of a condition text: where it is and what it is.
struct CondGroup {
    enum class Type : uint8_t {
        Done,  // no ")" left: the evaluation succeeds
        Fail,  // a ")" without "(" before it, or a sub-condition that never balances
        Plain, // (inner): a comparison or an expression
        Sub,   // ((...)...): a sub-condition
    };
    Type type = Type::Done;
    size_t q = 0;                              // 0-based position of the group's "("
    size_t p = 0;                              // 0-based position of the first ")"
    size_t e = 0;                              // Sub: the position just after the ")" that balances the run
    std::string inner;                         // Plain: the text between q and p; Sub: the text from q to e - 1
    script::RelOp relOp = script::RelOp::None; // Plain: the relational operator found in inner
    size_t relPos = 0;                         // Plain: its 0-based position in inner
};

// The connector chosen after a condition's first comparison.
enum class Connector : int8_t { None = -1, And = 0, Or = 1 };

struct CondStep {
    CondGroup group;
    std::string before;                           // the text as it stands before this step
    Connector connectorIfFirst = Connector::None; // chosen here when this is the first comparison
    CompiledExpr left, right;                     // Plain with an operator: the two sides
    CompiledExpr whole;                           // Plain: the whole group as an expression
    bool plainSides = false;                      // Plain with an operator: each side one literal or plain name
    std::shared_ptr<CondPlan> sub;                // Sub: the sub-condition's own plan
};

struct CondPlan {
    std::string stripped;         // the condition text without its spaces outside quotes
    bool tooDeep = false;         // nested past the evaluation limit: running it fails
    bool oneComparison = false;   // the steps are one comparison, then the end
    bool plainComparison = false; // and its sides are each one literal or plain name
    std::vector<CondStep> steps;  // ends with Done, Fail, or a Plain group without operator
};
