// Expression and condition evaluation: the input text evaluated as an expression and
// as a condition, with a few variables and sprites in place, and once more with each
// of its lines on its own.

#include <string>

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Errors.h"
#include "script/untExecute.h"

namespace {

void EvaluateBoth(TExecute& ex, const std::string& text) {
    ScriptValue value;
    bool result = false;
    try {
        ex.EvaluateExpression(text, value);
    } catch (const platform::EngineError&) {}
    try {
        ex.EvaluateCondition(text, result);
    } catch (const platform::EngineError&) {}
}

} // namespace

int FuzzExpression(const uint8_t* data, size_t size) {
    FuzzWorld world;
    Sprites[2].Active = 1;
    Sprites[2].X = -32768;
    MapBlock.SetText(TMapBlock::MapTitleOffset, "Town");
    ScriptContext context; // the fuzz world's window and back end, named as a caller names its own
    context.Window = world.Form.get();
    context.Platform = world.Backend.get();
    TExecute ex(context);
    ex.ProcArg = ScriptValue::FromInt(0);
    ex.Variables.Store("x", "5");
    ex.Variables.Store("s", "abc");
    ex.Variables.Store("n", "-2147483648");
    const std::string text(reinterpret_cast<const char*>(data), size);
    EvaluateBoth(ex, text);
    size_t start = 0;
    for (int line = 0; line < 16 && start < text.size(); ++line) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        EvaluateBoth(ex, text.substr(start, end - start));
        start = end + 1;
    }
    return 0;
}

TOLVEK_FUZZ_ENTRY(FuzzExpression)
