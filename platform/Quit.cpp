#include "platform/Quit.h"

#include <algorithm>
#include <csignal>

#include "platform/Errors.h"
#include "platform/Platform.h"

namespace platform {

namespace {

volatile std::sig_atomic_t g_quitSignal = 0;

// The statement budget: the statements still allowed (negative: no budget), and the
// length of the count StatementsUntilPoll runs down, so a look knows how many
// statements ran since the one before.
long long g_budgetLeft = -1;
int g_countLength = kStatementsPerPoll;

// Starts the next count: a full one, or one that ends at the first statement past the budget.
void RestartCount() {
    g_countLength = g_budgetLeft < 0 ? kStatementsPerPoll
                                     : static_cast<int>(std::min<long long>(kStatementsPerPoll, g_budgetLeft + 1));
    StatementsUntilPoll = g_countLength;
}

extern "C" void OnQuitSignal(int signal) {
    if (g_quitSignal == 0) g_quitSignal = signal;
}

} // namespace

void InstallQuitSignals() {
    struct sigaction action {};
    action.sa_handler = OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted waits start again; every loop that waits looks at the flag often.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int QuitSignal() { return g_quitSignal; }

int QuitExitCode() { return g_quitSignal ? 128 + g_quitSignal : 0; }

void SetQuitSignal(int signal) { g_quitSignal = signal; }

void SetStatementBudget(long long statements) {
    g_budgetLeft = statements < 0 ? -1 : statements;
    RestartCount();
}

void PollBetweenStatements() {
    if (g_budgetLeft >= 0) {
        // The statements of this count before this one were allowed; this one needs one more.
        g_budgetLeft -= g_countLength - 1;
        if (g_budgetLeft == 0) {
            StatementsUntilPoll = g_countLength = 1; // every further statement raises too
            throw EngineError("Statement budget exhausted");
        }
        --g_budgetLeft;
    }
    RestartCount();
    if (HasCurrent()) Current().PollDuringScript();
    else if (QuitSignal() != 0) throw ScriptInterrupted{};
}

} // namespace platform
