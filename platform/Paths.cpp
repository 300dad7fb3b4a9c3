#include "platform/Paths.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/Log.h"
#include "platform/Text.h"
#include "platform/TextUtil.h"

namespace platform {

namespace {

bool Exists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

bool HasHighBytes(const std::string& s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The entry of `dir` that names `part` in other letter case, or "" when none does.
// Game data written in the game's 8-bit code page may have been unpacked with UTF-8
// file names, so such a part is also tried in its UTF-8 form. The first match in
// sorted order wins, so the choice does not depend on the directory's order.
std::string FindEntry(const std::string& dir, const std::string& part) {
    std::vector<std::string> wanted = {AsciiLower(part)};
    if (HasHighBytes(part)) wanted.push_back(AsciiLower(ToUtf8(part)));
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return "";
    std::vector<std::string> matches;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        if (std::find(wanted.begin(), wanted.end(), AsciiLower(name)) != wanted.end()) matches.push_back(name);
    }
    ::closedir(d);
    if (matches.empty()) return "";
    return *std::min_element(matches.begin(), matches.end());
}

bool StatIs(const std::string& windowsPath, mode_t kind) {
    struct stat st;
    std::string p = ResolvePath(windowsPath);
    return !p.empty() && ::stat(p.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

} // namespace

std::string ExecutableDir() {
    std::vector<char> buf(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
        if (n < 0) return "./";
        if (static_cast<size_t>(n) < buf.size()) {
            std::string exe(buf.data(), static_cast<size_t>(n));
            return exe.substr(0, exe.rfind('/') + 1);
        }
        buf.resize(buf.size() * 2);
    }
}

std::string ResolvePath(const std::string& windowsPath) {
    // The path as written, with "/" for "\\" and no empty parts.
    std::string asWritten;
    asWritten.reserve(windowsPath.size());
    for (char c : windowsPath) {
        if (c == '\\') c = '/';
        if (c == '/' && !asWritten.empty() && asWritten.back() == '/') continue;
        asWritten += c;
    }
    const bool absolute = !asWritten.empty() && asWritten[0] == '/';
    const bool trailing = asWritten.size() > 1 && asWritten.back() == '/';
    if (asWritten.empty() || asWritten == "/") return asWritten.empty() ? "" : "/";
    // A path that exists as written needs no part looked up: every folder on the way
    // exists too. One stat instead of one per part.
    if (Exists(asWritten)) return asWritten;

    std::vector<std::string> parts;
    for (size_t pos = 0; pos <= asWritten.size();) {
        size_t end = asWritten.find('/', pos);
        if (end == std::string::npos) end = asWritten.size();
        if (end > pos) parts.push_back(asWritten.substr(pos, end - pos));
        pos = end + 1;
    }
    std::string out = absolute ? "/" : "";
    bool resolving = true; // once a part is missing, what follows cannot be looked up
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string part = parts[i];
        if (resolving && part != "." && part != ".." && !Exists(out + part)) {
            std::string found = FindEntry(out, part);
            if (found.empty()) resolving = false;
            else part = found;
        }
        out += part;
        if (i + 1 < parts.size()) out += '/';
    }
    if (trailing && !parts.empty()) out += '/';
    return out;
}

bool FileExists(const std::string& windowsPath) { return StatIs(windowsPath, S_IFREG); }

bool IsRegularFile(const std::string& resolvedPath) {
    struct stat st;
    return !resolvedPath.empty() && ::stat(resolvedPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& windowsPath) { return StatIs(windowsPath, S_IFDIR); }

bool IsAbsolutePath(const std::string& path) { return !path.empty() && (path[0] == '/' || path[0] == '\\'); }

namespace {

// The path with every link followed, or "" when some part of it does not exist.
std::string RealPath(const std::string& path) {
    char* real = ::realpath(path.empty() ? "." : path.c_str(), nullptr);
    if (!real) return "";
    std::string out = real;
    std::free(real);
    return out;
}

// The parts of a path written with "/" or "\\", empty ones not counted.
size_t PartCount(const std::string& path) {
    size_t count = 0;
    bool inPart = false;
    for (char c : path) {
        const bool separator = c == '/' || c == '\\';
        if (!separator && !inPart) ++count;
        inPart = !separator;
    }
    return count;
}

// Whether one of the last `count` parts of `path` is a link. The walk stops at a part
// that does not exist (false): nothing past it can lead anywhere.
bool LinkAmongLastParts(const std::string& path, size_t count) {
    // Where the first of those parts starts: `count` part starts back from the end.
    size_t start = path.size();
    for (size_t seen = 0; seen < count && start > 0;) {
        --start;
        if (path[start] != '/' && (start == 0 || path[start - 1] == '/')) ++seen;
    }
    std::string prefix;
    for (size_t i = start; i < path.size(); ++i) {
        if (path[i] == '/' || (i + 1 < path.size() && path[i + 1] != '/')) continue;
        prefix.assign(path, 0, i + 1); // the path up to the end of this part
        struct stat st;
        if (::lstat(prefix.c_str(), &st) != 0) return false;
        if (S_ISLNK(st.st_mode)) return true;
    }
    return false;
}

bool IsWithin(const std::string& folder, const std::string& path) {
    if (folder == "/") return true;
    return path == folder ||
           (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/');
}

} // namespace

std::string ResolveInside(const std::string& root, const std::string& name, std::string& why) {
    why.clear();
    // "/etc/passwd", "\\server\\x" and "C:\\x" all name something outside.
    if (IsAbsolutePath(name) || (name.size() >= 2 && name[1] == ':')) {
        why = "is an absolute path";
        return "";
    }
    // Climbing above the folder by name is refused before anything is looked up.
    int depth = 0;
    for (size_t pos = 0; pos <= name.size();) {
        size_t end = name.find_first_of("/\\", pos);
        if (end == std::string::npos) end = name.size();
        const std::string_view part = std::string_view(name).substr(pos, end - pos);
        if (part == "..") {
            if (--depth < 0) {
                why = "leaves its folder through \"..\"";
                return "";
            }
        } else if (!part.empty() && part != ".") {
            ++depth;
        }
        pos = end + 1;
    }
    std::string base = root;
    if (!base.empty() && base.back() != '/' && base.back() != '\\') base += '/';
    const std::string resolved = ResolvePath(base + name);
    // Links: where the name really leads must lie inside where the folder really is.
    // With no link among the parts the name adds (and no ".." above the folder, refused
    // above), it leads to where the folder really is followed by the name: inside. Only
    // a link among them needs both real paths worked out.
    if (!LinkAmongLastParts(resolved, PartCount(name))) return resolved;
    const std::string real = RealPath(resolved);
    if (!real.empty()) {
        const std::string realRoot = RealPath(ResolvePath(base));
        if (realRoot.empty() || !IsWithin(realRoot, real)) {
            why = "leads out of its folder through a link";
            return "";
        }
    }
    return resolved;
}

std::string ResolveGamePath(const std::string& root, const std::string& name) {
    std::string why;
    std::string path = ResolveInside(root, name, why);
    if (path.empty())
        LogOnce("path:" + root + name,
                "refused \"" + name + "\" of game folder " + root + ": it " + why + "; treated as missing");
    return path;
}

} // namespace platform
