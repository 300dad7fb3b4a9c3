/*
 * Writes prefixed diagnostic lines to standard error and remembers LogOnce keys in one
 * process-wide sorted set, which ResetLogOnce clears by prefix.
 */
#include "platform/Log.h"

#include <cstdio>
#include <set>

namespace platform {

namespace {

std::set<std::string>& SeenKeys() {
    static std::set<std::string> keys;
    return keys;
}

void Write(const char* kind, const std::string& message) {
    // One write per line, so lines from several processes sharing a terminal stay whole.
    std::string line = std::string("tolvek: ") + kind + message + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

} // namespace

void LogInfo(const std::string& message) { Write("", message); }

void LogWarning(const std::string& message) { Write("warning: ", message); }

void LogOnce(const std::string& key, const std::string& message) {
    if (SeenKeys().insert(key).second) LogWarning(message);
}

void ResetLogOnce(const std::string& keyPrefix) {
    auto& keys = SeenKeys();
    // Keys with the prefix sort together from lower_bound on, so erasing stops at the first key
    // that lacks it; an empty prefix clears every key.
    for (auto it = keys.lower_bound(keyPrefix); it != keys.end() && it->compare(0, keyPrefix.size(), keyPrefix) == 0;)
        it = keys.erase(it);
}

} // namespace platform
