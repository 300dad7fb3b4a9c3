// A way out of any script: the interpreter looks at the system every few thousand
// statements and loop passes (also in a loop with no statements), and a request to end
// leaves the script at once. Without one, no run is cut short.

#include <csignal>

#include "platform/Errors.h"
#include "platform/Quit.h"
#include "script/ScriptFixture.h"

namespace {

// A back end that counts the looks and raises SIGTERM at the look numbered `signalAt`.
class CountingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    void PollDuringScript() override {
        if (++polls == signalAt) platform::SetQuitSignal(SIGTERM);
        HeadlessBackend::PollDuringScript();
    }
    int polls = 0;
    int signalAt = -1;
};

class ScriptInterrupt : public ScriptFixture {
protected:
    void SetUp() override {
        ScriptFixture::SetUp();
        FreshBackend();
    }
    // A back end of its own, not yet closed, that the interpreter looks at.
    void FreshBackend() {
        counting = std::make_unique<CountingBackend>(options);
        counting->SetBoxOutput(nullptr);
        counting->OnClose = [this] { ++closes; };
        platform::SetCurrent(counting.get());
        platform::StatementsUntilPoll = platform::kStatementsPerPoll;
        closes = 0;
    }
    void TearDown() override {
        platform::SetQuitSignal(0);
        platform::SetCurrent(backend.get());
        ScriptFixture::TearDown();
    }
    std::unique_ptr<CountingBackend> counting;
    int closes = 0;
};

TEST_F(ScriptInterrupt, EveryKindOfEndlessLoopEndsOnASignal) {
    const std::vector<std::vector<std::string>> loops = {
        {"n = 1", "while (n <> 3)", "wend"}, // no statement in the body
        {"n = 1", "while (n <> 3)", "x = x + 1", "wend"},
        {"repeat", "until (1 == 2)"},
        {"for (i, 1, 2000000000, 1)", "next"},
        {"n = 1", "while (n <> 3)", "if (1 == 1)", "endif", "wend"},
    };
    for (const auto& loop : loops) {
        SCOPED_TRACE(loop[1]);
        platform::SetQuitSignal(0);
        FreshBackend();
        counting->signalAt = 3;
        EXPECT_THROW(RunLines(loop), platform::ScriptInterrupted);
        EXPECT_EQ(counting->polls, 3);
        EXPECT_EQ(closes, 1) << "the back end closes as a window close does";
    }
    // An event handler that is interrupted ends quietly: no error box.
    platform::SetQuitSignal(SIGINT);
    counting->Dispatch([&] { RunLines({"n = 1", "while (n <> 3)", "wend"}); });
    EXPECT_TRUE(counting->Boxes().empty());
}

TEST_F(ScriptInterrupt, LongRunsAreNeverCutShort) {
    // Ten looks at the system on the way, each answered, and the loop runs to its end.
    ASSERT_TRUE(RunLines({"n = 0", "while (n <> 20000)", "n = n + 1", "wend"}));
    EXPECT_EQ(Var("n"), "20000");
    EXPECT_GE(counting->polls, 2 * 20000 / platform::kStatementsPerPoll);
    EXPECT_LE(counting->polls, 2 * 20000 / platform::kStatementsPerPoll + 2);
    EXPECT_EQ(closes, 0);
}

// The fuzz targets' statement budget: exactly that many statements and loop passes run,
// whichever look at the system the budget ends near, and every later one raises until
// the budget is lifted. Looks at the system go on meanwhile.
TEST_F(ScriptInterrupt, StatementBudgetEndsTheRunAtItsLastStatement) {
    struct Lift {
        ~Lift() { platform::SetStatementBudget(-1); }
    } lift;
    // "n = 0" and the while line, then a pass and the body per round: the statement past
    // the budget is a pass when the budget is even, the body when it is odd.
    for (long long budget : {2LL, 3LL, 4095LL, 4096LL, 4097LL, 8192LL, 10001LL}) {
        SCOPED_TRACE(budget);
        FreshBackend();
        platform::SetStatementBudget(budget);
        try {
            RunLines({"n = 0", "while (n <> 100000)", "n = n + 1", "wend"});
            ADD_FAILURE() << "ran past the budget";
        } catch (const platform::EngineError& e) {
            EXPECT_STREQ(e.what(), "Statement budget exhausted");
        }
        EXPECT_EQ(Var("n"), std::to_string((budget - 2) / 2));
        EXPECT_EQ(counting->polls, static_cast<int>(budget / platform::kStatementsPerPoll));
        EXPECT_THROW(RunLines({"x = 1"}), platform::EngineError);
        EXPECT_THROW(RunLines({"x = 1"}), platform::EngineError);
    }
    platform::SetStatementBudget(-1);
    ASSERT_TRUE(RunLines({"n = 0", "while (n <> 20000)", "n = n + 1", "wend"}));
    EXPECT_EQ(Var("n"), "20000");
}

} // namespace
