// STUB: replaced by the script implementation.
#include "script/ScriptValue.h"
std::string ToText(const ScriptValue& v) { return v.RawText(); }
int32_t ReadInt(const std::string& text) { return 0; }
bool TryReadInt(const std::string& text, int32_t& out) { return false; }
int32_t ToInteger(const ScriptValue& v) { return 0; }
