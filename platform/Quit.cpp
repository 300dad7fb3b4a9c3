#include "platform/Quit.h"

#include <csignal>

#include "platform/Platform.h"

namespace platform {

namespace {

volatile std::sig_atomic_t g_quitSignal = 0;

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

void PollBetweenStatements() {
    StatementsUntilPoll = kStatementsPerPoll;
    if (HasCurrent()) Current().PollDuringScript();
    else if (QuitSignal() != 0) throw ScriptInterrupted{};
}

} // namespace platform
