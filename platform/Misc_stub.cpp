// STUB: replaced by the platform implementation (Log, Random, Settings, Paths, Text, ImageList).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <filesystem>
#include <unistd.h>
#include "platform/ImageList.h"
#include "platform/Log.h"
#include "platform/Paths.h"
#include "platform/Random.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "platform/Errors.h"
namespace platform {
void LogInfo(const std::string& m) { std::cerr << m << "\n"; }
void LogWarning(const std::string& m) { std::cerr << "warning: " << m << "\n"; }
// The key is ignored, so every call warns again, and ResetLogOnce has nothing to clear.
void LogOnce(const std::string&, const std::string& m) { LogWarning(m); }
void ResetLogOnce(const std::string&) {}
static uint32_t state = 1;
// The state is multiplied and incremented modulo 2^32, then divided by 2^32, giving a value in [0,
// 1); it starts from 1 until SeedRandom sets it.
double RandomFraction() { state = state * 134775813u + 1; return state / 4294967296.0; }
int RandomRound(int k) { return int(RoundHalfEven(k * RandomFraction())); }
// nearbyint under the default rounding mode takes halves to even, so 2.5 becomes 2.
int64_t RoundHalfEven(double v) { return int64_t(std::nearbyint(v)); }
void SeedRandom(uint32_t s) { state = s; }
// Leaves the state as it is, so every run repeats the same sequence.
void Randomize() {}
// No file is read: every Read call returns the default it is given.
IniFile::IniFile(const std::string&) {}
std::string IniFile::ReadString(const std::string&, const std::string&, const std::string& d) const { return d; }
int32_t IniFile::ReadInteger(const std::string&, const std::string&, int32_t d) const { return d; }
bool IniFile::ReadBool(const std::string&, const std::string&, bool d) const { return d; }
// readlink adds no terminator, so its count is used as the length; on failure the string is empty,
// rfind gives npos, npos + 1 wraps to 0 and the result is empty.
std::string ExecutableDir() { char b[4096]; ssize_t n = readlink("/proc/self/exe", b, sizeof b - 1); std::string s(b, n > 0 ? n : 0); return s.substr(0, s.rfind('/') + 1); }
// Only turns backslashes into slashes; letter case is never looked up.
std::string ResolvePath(const std::string& p) { std::string s = p; std::replace(s.begin(), s.end(), '\\', '/'); return s; }
bool FileExists(const std::string& p) { return std::filesystem::is_regular_file(ResolvePath(p)); }
bool DirectoryExists(const std::string& p) { return std::filesystem::is_directory(ResolvePath(p)); }
bool IsAbsolutePath(const std::string& p) { return !p.empty() && p[0] == '/'; }
bool SetCodePage(int) { return true; }
int CodePage() { return 1254; }
std::string ToUtf8(const std::string& t) { return t; }
bool SameTextIgnoreCase(const std::string& a, const std::string& b) { return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return tolower(x) == tolower(y); }); }
std::string JsonString(const std::string& s) { std::string o = "\""; for (char c : s) { if (c == '"' || c == '\\') o += '\\'; o += c; } return o + "\""; }
// Every load throws EngineError naming the path; saving writes nothing, and Draw always returns
// false.
void ImageList::LoadFromFile(const std::string& p) { throw EngineError("Cannot load " + p); }
void ImageList::SaveToFile(const std::string&) const {}
bool ImageList::Draw(Surface&, int, int, int) const { return false; }
Wave Wave::LoadWav(const std::string& p) { throw EngineError("Cannot load " + p); }
void WaveList::LoadFromFile(const std::string& p) { throw EngineError("Cannot load " + p); }
void WaveList::SaveToFile(const std::string&) const {}
}
