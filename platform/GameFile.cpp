#include "platform/GameFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Errors.h"

namespace platform {

namespace {

const char* KindOf(mode_t mode) {
    switch (mode & S_IFMT) {
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFDIR: return "a folder";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a link";
    default: return "not a regular file";
    }
}

} // namespace

std::string ByteCount(uint64_t bytes) {
    if (bytes >= (1ull << 30) && bytes % (1ull << 30) == 0) return std::to_string(bytes >> 30) + " GiB";
    if (bytes >= (1ull << 20) && bytes % (1ull << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= (1ull << 10) && bytes % (1ull << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

GameFile::~GameFile() { Close(); }

GameFile::GameFile(GameFile&& other) noexcept
    : fd_(other.fd_), size_(other.size_), cap_(other.cap_), why_(std::move(other.why_)) {
    other.fd_ = -1;
}

GameFile& GameFile::operator=(GameFile&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.fd_;
        size_ = other.size_;
        cap_ = other.cap_;
        why_ = std::move(other.why_);
        other.fd_ = -1;
    }
    return *this;
}

void GameFile::Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int GameFile::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

bool GameFile::Open(const std::string& path, uint64_t maxBytes, bool noFollow) {
    Close();
    why_.clear();
    size_ = 0;
    cap_ = maxBytes;
    // O_NONBLOCK: opening a FIFO with no writer would wait for one for ever. The
    // descriptor is checked before anything is read from it.
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (noFollow) flags |= O_NOFOLLOW;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0) {
        const int err = errno;
        if (err == ELOOP && noFollow) why_ = "is a link";
        else if (err == ENOENT || err == ENOTDIR) why_ = kFileMissing;
        else why_ = std::strerror(err);
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        why_ = std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why_ = std::string("is ") + KindOf(st.st_mode);
        ::close(fd);
        return false;
    }
    if (st.st_size < 0 || uint64_t(st.st_size) > maxBytes) {
        why_ = "is larger than " + ByteCount(maxBytes);
        ::close(fd);
        return false;
    }
    // A regular file: reads from here on may block as files do. O_NONBLOCK is the only
    // status flag the open set, so clearing all of them clears just it.
    ::fcntl(fd, F_SETFL, 0);
    fd_ = fd;
    size_ = uint64_t(st.st_size);
    return true;
}

bool GameFile::ReadAll(std::string& out) {
    out.clear();
    if (fd_ < 0) {
        if (why_.empty()) why_ = "is not open";
        return false;
    }
    // The size the file had when opened is a hint; the cap is the rule, since files
    // under /proc and files that grow meanwhile report another size than they read.
    out.reserve(static_cast<size_t>(size_));
    char buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            why_ = std::strerror(errno);
            out.clear();
            return false;
        }
        if (n == 0) break;
        if (out.size() + size_t(n) > cap_) {
            why_ = "is larger than " + ByteCount(cap_);
            out.clear();
            out.shrink_to_fit();
            return false;
        }
        out.append(buffer, size_t(n));
    }
    return true;
}

bool TryReadGameFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string& why) {
    GameFile f;
    if (!f.Open(path, maxBytes) || !f.ReadAll(bytes)) {
        why = f.Why();
        return false;
    }
    return true;
}

std::string ReadGameFile(const std::string& path, const std::string& what, uint64_t maxBytes) {
    std::string bytes, why;
    if (!TryReadGameFile(path, maxBytes, bytes, why))
        throw IOError("Cannot open " + what + " \"" + path + "\"" + (why == kFileMissing ? "" : ": it " + why));
    return bytes;
}

std::vector<uint8_t> ReadGameFileBytes(const std::string& path, const std::string& what, uint64_t maxBytes) {
    std::string bytes = ReadGameFile(path, what, maxBytes);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

} // namespace platform
