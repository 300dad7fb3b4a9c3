#pragma once
// Diagnostics on standard error. Standard output belongs to the headless contract.

#include <string>

namespace platform {

void LogInfo(const std::string& message);
void LogWarning(const std::string& message);
// Logs `message` only the first time `key` is seen since the last ResetLogOnce.
void LogOnce(const std::string& key, const std::string& message);
void ResetLogOnce(const std::string& keyPrefix);

} // namespace platform
