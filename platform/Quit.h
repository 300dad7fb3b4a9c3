#pragma once
// Ending the program from anywhere. The player can always quit: closing the window,
// SIGINT and SIGTERM end the program even while a script loops for ever. The signals
// only set a flag; the message loops look at it, and the interpreter calls
// BetweenStatements at each statement and loop pass, which costs a counter check and
// every few thousand statements asks the back end to answer the system (events,
// signals). When the program is to end there, the back end closes (as closing the
// window does) and throws ScriptInterrupted to leave the script.

namespace platform {

// Installs the handlers of SIGINT and SIGTERM; the first signal sets the request.
void InstallQuitSignals();
// The signal received (SIGINT, SIGTERM), or 0.
int QuitSignal();
// The exit code a signal asks for (130 for SIGINT, 143 for SIGTERM), or 0.
int QuitExitCode();
// Tests: raise or clear the request as a signal would.
void SetQuitSignal(int signal);

// Thrown out of a script when the program is to end. Not an std::exception: no error
// box catches it on the way; Backend::Dispatch ends the handler quietly.
struct ScriptInterrupted {};

// Statements between two looks at the system: a few thousand statements take well
// under a millisecond each, so the window is answered many times a second.
constexpr int kStatementsPerPoll = 4096;
inline int StatementsUntilPoll = kStatementsPerPoll;
// The look itself (platform/Quit.cpp): restarts the count and calls the current back
// end's PollDuringScript.
void PollBetweenStatements();

// A cap on the statements (and loop passes) scripts may run from now on, for the fuzz
// targets, whose inputs may loop for ever by the language's rules: past it every
// further statement raises EngineError("Statement budget exhausted"). Negative: no cap,
// as the program starts, so a game is never cut short. The cap is checked at the looks
// at the system, which come sooner while it is near: the count per statement stays the
// only cost.
void SetStatementBudget(long long statements);

// Called by the interpreter at every statement and loop pass.
inline void BetweenStatements() {
    if (--StatementsUntilPoll <= 0) PollBetweenStatements();
}

} // namespace platform
