#pragma once
// The one value type of the script engine: empty, text, 32-bit integer, floating-point
// number (only from Pow) or boolean (only from comparisons).

#include <cstdint>
#include <string>

class ScriptValue {
public:
    enum class Kind : uint8_t { Empty, Text, Integer, Number, Boolean };

    ScriptValue() = default;
    static ScriptValue FromText(std::string t) { ScriptValue v; v.kind_ = Kind::Text; v.text_ = std::move(t); return v; }
    static ScriptValue FromInt(int32_t i) { ScriptValue v; v.kind_ = Kind::Integer; v.int_ = i; return v; }
    static ScriptValue FromNumber(double d) { ScriptValue v; v.kind_ = Kind::Number; v.num_ = d; return v; }
    static ScriptValue FromBool(bool b) { ScriptValue v; v.kind_ = Kind::Boolean; v.int_ = b; return v; }

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    const std::string& RawText() const { return text_; }
    int32_t RawInt() const { return int_; }
    double RawNumber() const { return num_; }
    bool RawBool() const { return int_ != 0; }

private:
    Kind kind_ = Kind::Empty;
    std::string text_;
    int32_t int_ = 0;
    double num_ = 0;
};

// Conversions (script/ScriptValue.cpp).
std::string ToText(const ScriptValue& v);
// Strict integer reading; raises ConversionError "'%s' is not a valid integer value".
int32_t ReadInt(const std::string& text);
// The same syntax after trimming codes 0..32; reports instead of raising.
bool TryReadInt(const std::string& text, int32_t& out);
// General conversion; raises ConversionError "Invalid variant type conversion".
int32_t ToInteger(const ScriptValue& v);
