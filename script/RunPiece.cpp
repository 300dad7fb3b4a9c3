// STUB: replaced by the script implementation.
#include "engine/Form1.h"
#include "script/ScriptValue.h"
void TForm1::RunPiece(const std::string&, const std::string&, const ScriptValue&) {}
void TForm1::RunEvent(const std::string& file, const std::string& piece) { RunPiece(file, piece, ScriptValue::FromInt(0)); }
