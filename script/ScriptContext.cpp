/*
 * Resolves each context member when it is used: a named window, platform, clock or generator wins;
 * otherwise the window falls back to Form1, the platform to the window's platform or the current
 * one, and the clock to the platform or the system clock.
 */
#include "script/ScriptContext.h"

#include <time.h>

#include "engine/Form1.h"
#include "platform/Random.h"

TForm1* ScriptContext::WindowNow() const { return Window ? Window : Form1; }

platform::Backend* ScriptContext::PlatformNow() const {
    if (Platform) return Platform;
    if (TForm1* w = WindowNow()) return &w->Platform;
    return platform::HasCurrent() ? &platform::Current() : nullptr;
}

platform::LocalDateTime ScriptContext::Now() const {
    if (Clock) return Clock->Now();
    if (platform::Backend* p = PlatformNow()) return p->Now();
    const time_t now = time(nullptr);
    tm t{};
    localtime_r(&now, &t);
    return {t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec};
}

double ScriptContext::RandomFraction() const { return Random ? Random->Fraction() : platform::RandomFraction(); }

void ScriptContext::Randomize() const {
    if (Random) Random->Randomize();
    else platform::Randomize();
}
