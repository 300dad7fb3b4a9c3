// The fifteen built-in functions. A call's value goes back into the expression text, so
// every function that yields a text wraps it in double quotes; numbers go back bare.

#include <locale.h>
#include <time.h>

#include <cmath>

#include "platform/TextUtil.h"
#include "script/Builtins.h"
#include "script/untExecute.h"

namespace {

using Args = std::vector<ScriptValue>;

// One function: its name (matched with case), its argument count and its computation,
// which reports false when the call fails.
struct FunctionRow {
    const char* name;
    size_t argc;
    bool (*run)(const ScriptContext& c, Args& a, ScriptValue& result);
};

ScriptValue Quoted(const std::string& text) { return ScriptValue::FromText("\"" + text + "\""); }

// The long time ("%X") or short date ("%x") form of the user's locale: LC_TIME from the
// environment, applied to this one conversion only, so that number conversions
// elsewhere stay in the C locale.
std::string FormatLocalTime(const platform::LocalDateTime& when, const char* format) {
    static const locale_t timeLocale = [] {
        locale_t loc = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(nullptr));
        return loc ? loc : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(nullptr));
    }();
    tm t{};
    t.tm_year = when.Year - 1900;
    t.tm_mon = when.Month - 1;
    t.tm_mday = when.Day;
    t.tm_hour = when.Hour;
    t.tm_min = when.Minute;
    t.tm_sec = when.Second;
    tm probe = t;
    timegm(&probe); // fills the weekday and the day of the year
    t.tm_wday = probe.tm_wday;
    t.tm_yday = probe.tm_yday;
    char buf[128];
    const size_t n = strftime_l(buf, sizeof buf, format, &t, timeLocale);
    return std::string(buf, n);
}

// The functions, looked up in this order; a row applies when name and count both match.
const FunctionRow kFunctions[] = {
    // StrLen(text): the number of characters.
    {"StrLen", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         r = ScriptValue::FromInt(static_cast<int32_t>(ToText(a[0]).size()));
         return true;
     }},
    // Asc(text): the code (0..255) of the first character; the empty text fails the call.
    {"Asc", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         const std::string t = ToText(a[0]);
         if (t.empty()) return false;
         r = ScriptValue::FromInt(static_cast<unsigned char>(t[0]));
         return true;
     }},
    // Pos(part, whole): where part first occurs in whole, from 1; 0 when nowhere or empty.
    {"Pos", 2,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         const std::string part = ToText(a[0]), whole = ToText(a[1]);
         const size_t at = part.empty() ? std::string::npos : whole.find(part);
         r = ScriptValue::FromInt(at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1);
         return true;
     }},
    // UCase(text): a..z to A..Z, every other character as it is; quoted.
    {"UCase", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         r = Quoted(platform::AsciiUpper(ToText(a[0])));
         return true;
     }},
    // LCase(text): A..Z to a..z; quoted.
    {"LCase", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         r = Quoted(platform::AsciiLower(ToText(a[0])));
         return true;
     }},
    // Mid(text, start, count): up to count characters from start (below 1 counts as 1);
    // the count is read before the start; quoted.
    {"Mid", 3,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         const int32_t count = ReadIntOf(a[2]);
         int32_t start = ReadIntOf(a[1]);
         const std::string t = ToText(a[0]);
         if (start < 1) start = 1;
         if (count < 1 || static_cast<size_t>(start) > t.size()) r = Quoted("");
         else r = Quoted(t.substr(static_cast<size_t>(start) - 1, static_cast<size_t>(count)));
         return true;
     }},
    // Chr(code): the character of code modulo 256; quoted.
    {"Chr", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         r = Quoted(std::string(1, static_cast<char>(ReadIntOf(a[0]) & 0xFF)));
         return true;
     }},
    // Trim(text): without the characters of code 0..32 at both ends; quoted.
    {"Trim", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         r = Quoted(platform::TrimControls(ToText(a[0])));
         return true;
     }},
    // Random(n): 0 .. n-1 from the run's generator, 0 for n = 0; a negative n fails.
    {"Random", 1,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         const int32_t n = ReadIntOf(a[0]);
         if (n < 0) return false;
         const double x = c.RandomFraction();
         int32_t v = static_cast<int32_t>(std::floor(x * n));
         if (v >= n) v = n > 0 ? n - 1 : 0;
         r = ScriptValue::FromInt(v);
         return true;
     }},
    // Pow(base, exponent): computed in floating point, the base read first; a result
    // that is not finite (0 to a negative power, an overflow) fails the call.
    {"Pow", 2,
     [](const ScriptContext& c, Args& a, ScriptValue& r) {
         const int32_t base = ReadIntOf(a[0]);
         const int32_t exponent = ReadIntOf(a[1]);
         const double v = std::pow(static_cast<double>(base), static_cast<double>(exponent));
         if (!std::isfinite(v)) return false;
         r = ScriptValue::FromNumber(v);
         return true;
     }},
    // Time(): the local time in the locale's long time form; quoted.
    {"Time", 0,
     [](const ScriptContext& c, Args&, ScriptValue& r) {
         r = Quoted(FormatLocalTime(c.Now(), "%X"));
         return true;
     }},
    // Date(): today's date in the locale's short date form; quoted.
    {"Date", 0,
     [](const ScriptContext& c, Args&, ScriptValue& r) {
         r = Quoted(FormatLocalTime(c.Now(), "%x"));
         return true;
     }},
    // Year(), Month(), Day(): parts of today's date.
    {"Year", 0,
     [](const ScriptContext& c, Args&, ScriptValue& r) {
         r = ScriptValue::FromInt(TExecute::DatePart(0, c));
         return true;
     }},
    {"Month", 0,
     [](const ScriptContext& c, Args&, ScriptValue& r) {
         r = ScriptValue::FromInt(TExecute::DatePart(1, c));
         return true;
     }},
    {"Day", 0,
     [](const ScriptContext& c, Args&, ScriptValue& r) {
         r = ScriptValue::FromInt(TExecute::DatePart(2, c));
         return true;
     }},
};

} // namespace

uint16_t TExecute::DatePart(int which, const ScriptContext& context) {
    const platform::LocalDateTime now = context.Now();
    switch (which) {
    case 0: return static_cast<uint16_t>(now.Year);
    case 1: return static_cast<uint16_t>(now.Month);
    default: return static_cast<uint16_t>(now.Day);
    }
}

// "Mid(\"abcdef\",2,3)" -> "bcd" with its quotes. The arguments are evaluated in order,
// stopping at the first that fails; the function is computed all the same (a raised
// conversion error leaves the run), and the call succeeds when every argument did.
bool TExecute::CallFunction(const std::string& text, ScriptValue& value) {
    try {
        DepthGuard guard(*this);
        std::string name;
        std::vector<std::string> args;
        SplitCall(text, name, args);
        const FunctionRow* row = nullptr;
        for (const FunctionRow& f : kFunctions)
            if (name == f.name && args.size() == f.argc) {
                row = &f;
                break;
            }
        if (!row) return false;
        Args values(args.size());
        bool all = true;
        for (size_t i = 0; i < args.size(); ++i) {
            if (!EvaluateExpression(args[i], values[i])) {
                all = false;
                break;
            }
        }
        ScriptValue result;
        if (!row->run(context_, values, result)) return false;
        value = std::move(result);
        return all;
    } catch (const EvalDepthExceeded&) {
        if (depth_ > 0) throw;
        return false;
    }
}

std::vector<BuiltinArity> FunctionArities() {
    std::vector<BuiltinArity> rows;
    for (const FunctionRow& row : kFunctions) rows.push_back({row.name, static_cast<int>(row.argc)});
    return rows;
}
