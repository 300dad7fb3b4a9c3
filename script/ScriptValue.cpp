/*
 * Converts script values to text and to 32-bit integers. A text becomes an integer by the strict
 * reading first and, in ToInteger only, by a locale-aware decimal reading that is then rounded
 * with range checks. Integers are formatted two digits at a time into a stack buffer, and doubles
 * by reshaping a 15-digit scientific printout. One static separator slot serves parsing,
 * formatting and tests.
 */
#include "script/ScriptValue.h"

#include <langinfo.h>
#include <locale.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/TextUtil.h"

namespace {

constexpr const char* kInvalidVariantConversion = "Invalid variant type conversion";

// The lambda runs on the first call only, and SetDecimalSeparator writes into the same static, so
// every later parse and format sees a value a test has set.
char& SeparatorSlot() {
    static char separator = [] {
        char result = '.';
        // Only LC_NUMERIC is read, into a locale object of our own: the process stays in
        // the C locale, so no other number conversion of the engine changes with it.
        if (locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr))) {
            const char* radix = nl_langinfo_l(RADIXCHAR, loc);
            if (radix && radix[0] && !radix[1]) result = radix[0];
            freelocale(loc);
        }
        return result;
    }();
    return separator;
}

// The locale-aware reading of a text as a number: blanks around it, a sign, digits with
// the locale's decimal separator and an exponent. Rejects everything else.
bool ParseLocaleNumber(std::string_view s, double& out) {
    const char sep = DecimalSeparator();
    // The text is rebuilt with a point in place of the locale separator so strtod can read it;
    // under a comma separator "1,5" becomes "1.5", while "1.5" stops at the point and fails the
    // end check.
    std::string plain;
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
        plain += s[i++];
        ++digits;
    }
    if (i < s.size() && s[i] == sep) {
        plain += '.';
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain += s[i++];
            ++digits;
        }
    }
    // At least one digit before or after the separator: ".5" and "5," pass, while "." and "-"
    // fail.
    if (digits == 0) return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        plain += 'e';
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) plain += s[i++];
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            plain += s[i++];
            ++expDigits;
        }
        if (expDigits == 0) return false;
    }
    if (i != s.size()) return false;
    // strtod reads the point under the C locale the process stays in.
    out = std::strtod(plain.c_str(), nullptr);
    // An overflowing text such as "1e400" reads as infinity and is rejected here.
    return std::isfinite(out);
}

int32_t RoundToInt32(double d) {
    // The bounds keep the value within what can round into an int32, and the second check catches
    // any rounded result that still falls outside; both raise the same conversion error.
    if (!std::isfinite(d) || d >= 2147483647.5 || d < -2147483648.5)
        throw platform::ConversionError(kInvalidVariantConversion);
    const int64_t r = platform::RoundHalfEven(d);
    if (r > std::numeric_limits<int32_t>::max() || r < std::numeric_limits<int32_t>::min())
        throw platform::ConversionError(kInvalidVariantConversion);
    return static_cast<int32_t>(r);
}

} // namespace

char DecimalSeparator() { return SeparatorSlot(); }
void SetDecimalSeparator(char separator) { SeparatorSlot() = separator; }

void RaiseNotAnInteger(std::string_view text) {
    throw platform::ConversionError("'" + std::string(text) + "' is not a valid integer value");
}

int32_t ReadInt(const std::string& text) {
    int32_t v;
    if (!ParseStrictInt(text, v)) RaiseNotAnInteger(text);
    return v;
}

bool TryReadInt(const std::string& text, int32_t& out) { return ParseStrictInt(platform::TrimControlsView(text), out); }

// A Number or Boolean goes through its text, so true gives "True" and raises the not-an-integer
// error, where ToInteger would give -1.
int32_t ReadIntOf(const ScriptValue& v) {
    int32_t known;
    if (v.KnownTextInt(known)) return known;
    if (v.kind() == ScriptValue::Kind::Integer) return v.RawInt();
    return ReadInt(ToText(v));
}

namespace {
// Writes the digits backwards ending at `end`; returns where they start.
char* FormatInt(int32_t i, char* end) {
    static const char kPairs[] = "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
                                 "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
                                 "8081828384858687888990919293949596979899";
    char* p = end;
    // Negating in unsigned arithmetic keeps INT32_MIN in range: -2147483648 becomes 2147483648.
    uint32_t u = i < 0 ? 0u - static_cast<uint32_t>(i) : static_cast<uint32_t>(i);
    // Each pass writes the last two digits at once; 12345 writes 45, then 23, and the single 1
    // takes the one-digit branch.
    while (u >= 100) {
        const uint32_t r = (u % 100) * 2;
        u /= 100;
        *--p = kPairs[r + 1];
        *--p = kPairs[r];
    }
    if (u >= 10) {
        *--p = kPairs[u * 2 + 1];
        *--p = kPairs[u * 2];
    } else {
        *--p = static_cast<char>('0' + u);
    }
    if (i < 0) *--p = '-';
    return p;
}
} // namespace

std::string IntToText(int32_t i) {
    char buf[12];
    char* p = FormatInt(i, buf + sizeof buf);
    return std::string(p, buf + sizeof buf);
}

void AssignIntText(std::string& out, int32_t i) {
    char buf[12];
    char* p = FormatInt(i, buf + sizeof buf);
    out.assign(p, static_cast<size_t>(buf + sizeof buf - p));
}

std::string FloatToText(double d, char sep) {
    if (std::isnan(d)) return "NAN";
    if (std::isinf(d)) return d > 0 ? "INF" : "-INF";
    // Negative zero also compares equal here and prints as "0".
    if (d == 0) return "0";
    // 15 significant digits: "d.dddddddddddddde+XXX".
    char buf[40];
    // One digit before the point and fourteen after give 15 significant digits, already rounded by
    // snprintf.
    std::snprintf(buf, sizeof buf, "%.14e", d);
    std::string s = buf;
    const bool negative = s[0] == '-';
    if (negative) s.erase(0, 1);
    const size_t ePos = s.find('e');
    const int exponent = std::atoi(s.c_str() + ePos + 1);
    // The mantissa without its point: 1234.5 prints as "1.23450000000000e+03", giving digits
    // "12345" and exponent 3, hence "1234.5".
    std::string digits = s.substr(0, 1) + s.substr(2, ePos - 2);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    // 1e15 has exponent 15 and prints as "1E15"; 0.00001 has exponent -5 and stays fixed as
    // "0.00001", while 0.000001 prints as "1E-6".
    if (exponent >= 15 || exponent < -5) {
        // Scientific: as many digits as needed, the exponent without padding or "+".
        out += digits[0];
        if (digits.size() > 1) out += sep + digits.substr(1);
        out += 'E';
        out += std::to_string(exponent);
    } else if (exponent >= 0) {
        const size_t intDigits = static_cast<size_t>(exponent) + 1;
        if (digits.size() <= intDigits) {
            // With fewer digits than the integer part, zeros pad it, so 100 (digits "1", exponent
            // 2) gives "100".
            out += digits + std::string(intDigits - digits.size(), '0');
        } else {
            out += digits.substr(0, intDigits) + sep + digits.substr(intDigits);
        }
    } else {
        out += std::string("0") + sep + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    }
    return out;
}

std::string ToText(const ScriptValue& v) {
    switch (v.kind()) {
    case ScriptValue::Kind::Empty: return std::string();
    case ScriptValue::Kind::Text: return v.RawText();
    case ScriptValue::Kind::Integer: return IntToText(v.RawInt());
    case ScriptValue::Kind::Number: return FloatToText(v.RawNumber(), DecimalSeparator());
    case ScriptValue::Kind::Boolean: return v.RawBool() ? "True" : "False";
    }
    return std::string();
}

int32_t ToInteger(const ScriptValue& v) {
    switch (v.kind()) {
    case ScriptValue::Kind::Empty: return 0;
    case ScriptValue::Kind::Integer: return v.RawInt();
    case ScriptValue::Kind::Boolean: return v.RawBool() ? -1 : 0; // a true boolean is all bits set
    case ScriptValue::Kind::Number: return RoundToInt32(v.RawNumber());
    case ScriptValue::Kind::Text: {
        int32_t known;
        if (v.KnownTextInt(known)) return known;
        // A text with no known reading is trimmed, tried as a strict integer, then as a rounded
        // locale decimal: "1e3" gives 1000, and "abc" raises.
        const std::string_view t = platform::TrimControlsView(v.RawText());
        int32_t i;
        if (ParseStrictInt(t, i)) return i;
        double d;
        if (!ParseLocaleNumber(t, d)) throw platform::ConversionError(kInvalidVariantConversion);
        return RoundToInt32(d);
    }
    }
    return 0;
}
