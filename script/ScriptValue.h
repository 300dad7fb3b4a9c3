#pragma once
// The one value type of the script engine: empty, text, 32-bit integer, floating-point
// number (only from Pow) or boolean (only from comparisons), and the four conversions
// every part of the script engine uses.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/TextUtil.h"

class ScriptValue {
public:
    enum class Kind : uint8_t { Empty, Text, Integer, Number, Boolean };

    ScriptValue() = default;
    static ScriptValue FromText(std::string t) {
        ScriptValue v;
        v.kind_ = Kind::Text;
        v.text_ = std::move(t);
        return v;
    }
    static ScriptValue FromInt(int32_t i) {
        ScriptValue v;
        v.kind_ = Kind::Integer;
        v.int_ = i;
        return v;
    }
    static ScriptValue FromNumber(double d) {
        ScriptValue v;
        v.kind_ = Kind::Number;
        v.num_ = d;
        return v;
    }
    static ScriptValue FromBool(bool b) {
        ScriptValue v;
        v.kind_ = Kind::Boolean;
        v.int_ = b;
        return v;
    }
    // A text whose strict integer reading (ReadInt) is already known to be `i`; the
    // interpreter passes this along so that a number read again is not parsed again.
    static ScriptValue FromTextWithInt(std::string t, int32_t i) {
        ScriptValue v = FromText(std::move(t));
        v.textInt_ = TextInt::Valid;
        v.int_ = i;
        return v;
    }

    Kind kind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    const std::string& RawText() const { return text_; }
    int32_t RawInt() const { return int_; }
    double RawNumber() const { return num_; }
    bool RawBool() const { return int_ != 0; }

    // Moves the text out (the value is not used afterwards).
    std::string ReleaseText() { return std::move(text_); }

    // The strict integer reading of a text value when it is known (see FromTextWithInt).
    bool KnownTextInt(int32_t& out) const {
        if (kind_ != Kind::Text || textInt_ != TextInt::Valid) return false;
        out = int_;
        return true;
    }

private:
    enum class TextInt : uint8_t { Unknown, Valid };
    Kind kind_ = Kind::Empty;
    TextInt textInt_ = TextInt::Unknown;
    std::string text_;
    int32_t int_ = 0;
    double num_ = 0;
};

// Conversions (script/ScriptValue.cpp).

// The text of a value: empty -> "", an integer in decimal, a number in the general
// form with 15 significant digits and the locale's decimal separator.
std::string ToText(const ScriptValue& v);
// Strict integer reading; raises ConversionError "'%s' is not a valid integer value".
// Syntax: spaces (code 32), then [+|-]decimal digits, or $ x X 0x 0X and hex digits.
int32_t ReadInt(const std::string& text);
// The same syntax after trimming codes 0..32; reports instead of raising.
bool TryReadInt(const std::string& text, int32_t& out);
// General conversion; raises ConversionError "Invalid variant type conversion".
int32_t ToInteger(const ScriptValue& v);

// ---- Helpers shared by the interpreter ----------------------------------------------

// The longest text a value may hold: 16 MiB. Texts grow only by "&"; a join whose
// result would be longer produces nothing, and the evaluation fails as any failed
// evaluation does (the run goes on). `s = s & s` repeated cannot eat the machine.
constexpr size_t kMaxTextLength = 16u << 20;
// Every "&" asks this before it joins: may a text of `length` characters be made?
inline bool TextFits(size_t length) { return length <= kMaxTextLength; }

// The ReadInt syntax on a text, without raising (leading spaces allowed, nothing after).
inline bool ParseStrictInt(std::string_view text, int32_t& out) { return platform::ParseStrictInt32(text, out); }
// ReadInt of the text of a value, using a known reading when there is one.
int32_t ReadIntOf(const ScriptValue& v);
// The decimal digits of an integer (ToText of an integer value).
std::string IntToText(int32_t i);
// The same, written into an existing string (keeping its buffer).
void AssignIntText(std::string& out, int32_t i);
// A floating-point number in the general form: 15 significant digits, no trailing
// zeros, fixed notation unless the exponent calls for scientific ("1E15", "1E-6").
std::string FloatToText(double d, char decimalSeparator);
// The decimal separator of the user's locale (LC_NUMERIC from the environment, read
// once; a point in the C locale). Tests may set it.
char DecimalSeparator();
void SetDecimalSeparator(char separator);
// The conversion error for a text that is not a strict integer.
[[noreturn]] void RaiseNotAnInteger(std::string_view text);
