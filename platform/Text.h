#pragma once
// Game texts are 8-bit, in a Windows code page (1254 by default). These convert them for
// display and for the JSON lines of headless runs.

#include <string>

namespace platform {

// Chooses the code page (1250, 1251, 1252, 1254 ...). Returns false for one we lack.
bool SetCodePage(int codePage);
int CodePage();
std::string ToUtf8(const std::string& text8);
// Case-insensitive comparison by the code page's letters (variable names).
bool SameTextIgnoreCase(const std::string& a, const std::string& b);
// JSON string literal (with quotes) of a UTF-8 text.
std::string JsonString(const std::string& utf8);

} // namespace platform
