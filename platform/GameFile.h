#pragma once
// Opening and reading the files of a game folder. A game folder comes from people the
// player does not know, so any name in it may be a FIFO, a device, a folder, a link to
// any file of the system or a file of gigabytes. Every reader of game files goes
// through here: the file is opened without blocking, must be a regular file once links
// are followed, and is read only up to a cap that fits its kind.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// Caps by kind of file. Maps are read as exactly 6080 bytes; music is streamed.
constexpr uint64_t kMaxSettingsFileBytes = 4ull << 20;  // image.txt, magic.txt
constexpr uint64_t kMaxScriptFileBytes = 4ull << 20;    // scripts/*.txt
constexpr uint64_t kMaxPictureFileBytes = 256ull << 20; // BMP and PNG files
constexpr uint64_t kMaxSetFileBytes = 1ull << 30;       // graf.dxg, snd.dxw

// What GameFile::Why() and TryReadGameFile say of a file that is not there.
inline constexpr const char* kFileMissing = "does not exist";

// A file opened for reading; closes it when it goes.
class GameFile {
public:
    GameFile() = default;
    ~GameFile();
    GameFile(GameFile&& other) noexcept;
    GameFile& operator=(GameFile&& other) noexcept;
    GameFile(const GameFile&) = delete;
    GameFile& operator=(const GameFile&) = delete;

    // Opens `path` for reading without waiting on it (a FIFO or a device never
    // blocks) and checks that it is a regular file no larger than maxBytes. With
    // noFollow the last part of the path must not be a link. On failure the file stays
    // closed and Why() says what is wrong ("is a FIFO", "is larger than ...").
    bool Open(const std::string& path, uint64_t maxBytes, bool noFollow = false);
    bool IsOpen() const { return fd_ >= 0; }
    int Descriptor() const { return fd_; }
    uint64_t Size() const { return size_; }
    const std::string& Why() const { return why_; }
    // Reads the whole file, never more than the cap given to Open (a file that grows
    // past it while read is refused). False with Why() set on failure.
    bool ReadAll(std::string& out);
    // Gives up the descriptor to the caller, who closes it.
    int Release();
    void Close();

private:
    int fd_ = -1;
    uint64_t size_ = 0;
    uint64_t cap_ = 0;
    std::string why_;
};

// Reads a whole game file. Throws IOError "Cannot open <what> "<path>": <why>" when it
// is missing, not a regular file or over the cap.
std::string ReadGameFile(const std::string& path, const std::string& what, uint64_t maxBytes);
std::vector<uint8_t> ReadGameFileBytes(const std::string& path, const std::string& what, uint64_t maxBytes);
// The same without raising: false and `why` set when the file cannot be used.
bool TryReadGameFile(const std::string& path, uint64_t maxBytes, std::string& bytes, std::string& why);

// "4 MiB", "256 MiB", "1 GiB": a cap as people read it.
std::string ByteCount(uint64_t bytes);

} // namespace platform
