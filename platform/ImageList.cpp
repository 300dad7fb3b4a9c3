/*
 * Loads and saves the tile set and sound set list files, reads RIFF WAVE files and draws listed
 * pictures. Each loader reads the whole file under the set-file cap, then walks it with Reader,
 * which checks every field against the end and throws EngineError naming the file. A list is moved
 * into Items only after its last entry and the exact end have been checked, so a load that throws
 * leaves the previous Items as they were. Saving builds the whole file in memory, in the same
 * little-endian layout the loaders read, then writes it in one go.
 */
#include "platform/ImageList.h"

#include <algorithm>
#include <cstring>
#include <fstream>

#include "platform/Errors.h"
#include "platform/GameFile.h"
#include "platform/Codec.h"

namespace platform {

namespace {

constexpr char kImageMagic[6] = {'T', 'V', 'K', 'I', 'M', 'G'};
constexpr char kSoundMagic[6] = {'T', 'V', 'K', 'S', 'N', 'D'};
constexpr uint16_t kFormatVersion = 1;
constexpr size_t kFileHeaderBytes = 12; // magic, version, count
// Width 4, height 4, transparency flag 1, three padding bytes and a 4-byte colour key, followed by
// w*h*4 bytes of pixels.
constexpr size_t kImageEntryHeaderBytes = 16;
// Sample rate 4, channel count 2, sample size 2 and a 4-byte data length, followed by that many
// bytes of PCM.
constexpr size_t kSoundEntryHeaderBytes = 12;
// A missing, irregular or oversized file throws IOError from ReadGameFileBytes before any parsing
// starts.
std::vector<uint8_t> ReadWholeFile(const std::string& path, const char* what) {
    return ReadGameFileBytes(path, what, kMaxSetFileBytes);
}

void WriteWholeFile(const std::string& path, const std::string& bytes, const char* what) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out || !out.write(bytes.data(), std::streamsize(bytes.size())) || !out.flush())
        throw EngineError(std::string("Cannot write ") + what + " \"" + path + "\"");
}

// Reads little-endian fields off a byte buffer, checking every read against its end,
// and phrases every problem as "<what> "<path>" is corrupt: <detail>".
class Reader {
public:
    Reader(const std::vector<uint8_t>& bytes, const std::string& path, const char* what)
        : b_(bytes), path_(path), what_(what) {}

    [[noreturn]] void Fail(const std::string& detail) const {
        throw EngineError(std::string(what_) + " \"" + path_ + "\" is corrupt: " + detail);
    }
    size_t Remaining() const { return b_.size() - pos_; }
    size_t Position() const { return pos_; }
    // Compares n with Remaining() instead of adding n to pos_, so a huge 32-bit length read from
    // the file cannot wrap around; the message gives the offset where the field starts.
    void Need(uint64_t n, const char* field) const {
        if (n > Remaining())
            Fail(std::string(field) + " at byte " + std::to_string(pos_) + " runs past the end of the file");
    }
    uint8_t U8(const char* field) {
        Need(1, field);
        return b_[pos_++];
    }
    uint16_t U16(const char* field) {
        Need(2, field);
        uint16_t v = uint16_t(b_[pos_] | (b_[pos_ + 1] << 8));
        pos_ += 2;
        return v;
    }
    uint32_t U32(const char* field) {
        Need(4, field);
        // The top byte is widened to uint32_t before its 24-bit shift, so that shift is done in
        // unsigned arithmetic rather than on an int.
        uint32_t v = b_[pos_] | (b_[pos_ + 1] << 8) | (b_[pos_ + 2] << 16) | (uint32_t(b_[pos_ + 3]) << 24);
        pos_ += 4;
        return v;
    }
    const uint8_t* Bytes(uint64_t n, const char* field) {
        Need(n, field);
        const uint8_t* p = b_.data() + pos_;
        pos_ += static_cast<size_t>(n);
        return p;
    }
    bool Match(const char* tag, size_t n) const {
        return Remaining() >= n && std::memcmp(b_.data() + pos_, tag, n) == 0;
    }
    // Clamped to what is left: skipping past the end stops at the end and never throws.
    void Skip(uint64_t n) { pos_ += static_cast<size_t>(std::min<uint64_t>(n, Remaining())); }

    // Magic, version and entry count of our own list files; the count must fit the
    // file, each entry taking at least its header.
    uint32_t ListHeader(const char* magic, size_t entryHeaderBytes) {
        // Under six bytes left means a short file; otherwise the first bytes belong to another
        // kind of file.
        if (!Match(magic, 6)) Fail(Remaining() < 6 ? "the file is too short" : "wrong file type");
        pos_ += 6;
        uint16_t version = U16("the version");
        if (version != kFormatVersion) Fail("unknown version " + std::to_string(version));
        uint32_t count = U32("the entry count");
        // Checked before callers reserve `count` entries, so a large count in a small file cannot
        // ask for a large allocation: with 88 bytes after the header, at most 5 pictures of 16
        // header bytes fit.
        if (uint64_t(count) * entryHeaderBytes > Remaining())
            Fail("entry count " + std::to_string(count) + " does not fit the file");
        return count;
    }
    void ExpectEnd() const {
        if (Remaining() != 0) Fail(std::to_string(Remaining()) + " unexpected bytes after the last entry");
    }

private:
    const std::vector<uint8_t>& b_;
    const std::string& path_;
    const char* what_;
    size_t pos_ = 0;
};

void PutU16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
// Low half first, so 0x12345678 is written as the bytes 78 56 34 12.
void PutU32(std::string& out, uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

// Checks a sound's parameters; returns "" when they are usable, else what is wrong.
std::string PcmProblem(uint32_t rate, uint16_t channels, uint16_t bits) {
    // Channels and sample size are checked first; once they pass, a frame is 1, 2 or 4 bytes,
    // which callers then divide by.
    if (channels != 1 && channels != 2) return "unsupported channel count " + std::to_string(channels);
    if (bits != 8 && bits != 16) return "unsupported sample size " + std::to_string(bits) + " bits";
    if (rate < kMinSampleRate || rate > kMaxSampleRate) return "unusable sample rate " + std::to_string(rate);
    return "";
}

} // namespace

void ImageList::LoadFromFile(const std::string& path) {
    const char* what = "Tile set";
    std::vector<uint8_t> bytes = ReadWholeFile(path, what);
    Reader r(bytes, path, what);
    uint32_t count = r.ListHeader(kImageMagic, kImageEntryHeaderBytes);
    std::vector<ImageListItem> items;
    items.reserve(count);
    for (uint32_t n = 0; n < count; ++n) {
        const std::string entry = "picture " + std::to_string(n) + ": ";
        uint32_t w = r.U32("a picture width");
        uint32_t h = r.U32("a picture height");
        uint8_t transparent = r.U8("a transparency flag");
        r.Bytes(3, "a picture header");
        uint32_t key = r.U32("a colour key");
        // The size is checked before the pixel data is taken, so the w*h*4 byte count is bounded
        // by kMaxPictureEdge and is worked out in 64 bits.
        if (w == 0 || h == 0 || w > uint32_t(codec::kMaxPictureEdge) || h > uint32_t(codec::kMaxPictureEdge))
            r.Fail(entry + "unusable size " + std::to_string(w) + " x " + std::to_string(h));
        if (transparent > 1) r.Fail(entry + "transparency flag " + std::to_string(transparent) + " is not 0 or 1");
        const uint8_t* data = r.Bytes(uint64_t(w) * h * 4, "picture data");
        ImageListItem item;
        item.Transparent = transparent == 1;
        item.Picture.SetSize(int(w), int(h));
        item.Picture.TransparentColor = key & 0xFFFFFF;
        uint32_t* px = item.Picture.Pixels().data();
        // Each pixel takes four bytes: the first three become the low, middle and high byte of the
        // value, and the fourth is ignored.
        for (size_t i = 0, total = size_t(w) * h; i < total; ++i, data += 4)
            px[i] = data[0] | (data[1] << 8) | (uint32_t(data[2]) << 16);
        items.push_back(std::move(item));
    }
    r.ExpectEnd();
    Items = std::move(items);
}

void ImageList::SaveToFile(const std::string& path) const {
    std::string out(kImageMagic, 6);
    PutU16(out, kFormatVersion);
    PutU32(out, uint32_t(Items.size()));
    for (size_t n = 0; n < Items.size(); ++n) {
        const Surface& pic = Items[n].Picture;
        // Refused before anything is written, since LoadFromFile refuses a width or height of 0.
        if (pic.Empty())
            throw EngineError("Cannot write tile set \"" + path + "\": picture " + std::to_string(n) + " is empty");
        PutU32(out, uint32_t(pic.Width()));
        PutU32(out, uint32_t(pic.Height()));
        out += char(Items[n].Transparent ? 1 : 0);
        out.append(3, '\0');
        PutU32(out, pic.TransparentColor & 0xFFFFFF);
        for (uint32_t p : pic.Pixels()) PutU32(out, p & 0xFFFFFF);
    }
    WriteWholeFile(path, out, "tile set");
}

bool ImageList::Draw(Surface& dst, int n, int x, int y) const {
    if (n < 0 || n >= Count()) return false;
    const ImageListItem& item = Items[size_t(n)];
    dst.Draw(x, y, item.Picture, Rect{0, 0, item.Picture.Width(), item.Picture.Height()}, item.Transparent);
    return true;
}

uint64_t Wave::MixerBytes() const {
    // Bytes per frame: 4 for 16-bit stereo, 1 for 8-bit mono. A zero here or a zero rate gives 0
    // instead of a division by zero.
    const uint64_t frameBytes = uint64_t(Channels) * (BitsPerSample / 8);
    if (frameBytes == 0 || SampleRate == 0) return 0;
    const uint64_t frames = Data.size() / frameBytes;
    // Rounded up, as a resampler may give one frame more.
    const uint64_t outFrames = (frames * kMixerRate + SampleRate - 1) / SampleRate;
    return outFrames * 2 * sizeof(int16_t);
}

Wave Wave::LoadWav(const std::string& path) {
    const char* what = "Wave file";
    std::vector<uint8_t> bytes = ReadWholeFile(path, what);
    Reader r(bytes, path, what);
    if (!r.Match("RIFF", 4)) r.Fail("not a RIFF file");
    r.Skip(4);
    r.U32("the RIFF size"); // writers disagree on it; the chunks themselves are checked
    if (!r.Match("WAVE", 4)) r.Fail("not a WAVE file");
    r.Skip(4);

    bool haveFormat = false;
    uint32_t rate = 0;
    uint16_t channels = 0, bits = 0, blockAlign = 0;
    const uint8_t* data = nullptr;
    uint32_t dataBytes = 0;
    // Chunks are read in file order until both a format and a data chunk have been seen, or fewer
    // than the eight bytes of a chunk header remain; chunks with other ids are stepped over.
    while (r.Remaining() >= 8 && !(haveFormat && data)) {
        char id[4];
        std::memcpy(id, r.Bytes(4, "a chunk id"), 4);
        uint32_t size = r.U32("a chunk size");
        r.Need(size, "a chunk");
        size_t start = r.Position();
        if (std::memcmp(id, "fmt ", 4) == 0) {
            // Those 16 bytes hold the tag, channel count, rate, byte rate, block size and sample
            // size read next; the byte rate is read and not used.
            if (size < 16) r.Fail("format chunk too short");
            uint16_t tag = r.U16("the format tag");
            channels = r.U16("the channel count");
            rate = r.U32("the sample rate");
            r.U32("the byte rate");
            blockAlign = r.U16("the block size");
            bits = r.U16("the sample size");
            // The extensible form names its real format in a sub-format whose first two
            // bytes are the plain format tag.
            if (tag == 0xFFFE && size >= 40) {
                r.Bytes(8, "the format extension");
                tag = r.U16("the sub-format");
            }
            if (tag != 1) r.Fail("not PCM data (format " + std::to_string(tag) + ")");
            std::string problem = PcmProblem(rate, channels, bits);
            if (!problem.empty()) r.Fail(problem);
            // With channels and sample size already accepted, stereo 16-bit must give 4 and mono
            // 8-bit 1; this also keeps blockAlign nonzero for the trim below, where 10 data bytes
            // in blocks of 4 keep 8.
            if (blockAlign != channels * bits / 8)
                r.Fail("block size " + std::to_string(blockAlign) + " does not match");
            haveFormat = true;
        } else if (std::memcmp(id, "data", 4) == 0) {
            data = r.Bytes(size, "the sound data");
            dataBytes = size;
        }
        // Moves to the end of the chunk whatever was read from it: after a data chunk this skips
        // 0, and an 18-byte format chunk still has 2 bytes to skip.
        r.Skip(start + size - r.Position());
        if (size % 2) r.Skip(1); // chunks are padded to even sizes
    }
    if (!haveFormat) r.Fail("no format chunk");
    if (!data) r.Fail("no data chunk");

    Wave w;
    w.SampleRate = rate;
    w.Channels = channels;
    w.BitsPerSample = bits;
    // A last partial frame cannot be played; it is dropped.
    w.Data.assign(data, data + (dataBytes - dataBytes % blockAlign));
    return w;
}

void WaveList::LoadFromFile(const std::string& path) {
    const char* what = "Sound set";
    std::vector<uint8_t> bytes = ReadWholeFile(path, what);
    Reader r(bytes, path, what);
    uint32_t count = r.ListHeader(kSoundMagic, kSoundEntryHeaderBytes);
    std::vector<Wave> items;
    items.reserve(count);
    for (uint32_t n = 0; n < count; ++n) {
        const std::string entry = "sound " + std::to_string(n) + ": ";
        Wave w;
        w.SampleRate = r.U32("a sample rate");
        w.Channels = r.U16("a channel count");
        w.BitsPerSample = r.U16("a sample size");
        uint32_t length = r.U32("a sound length");
        std::string problem = PcmProblem(w.SampleRate, w.Channels, w.BitsPerSample);
        if (!problem.empty()) r.Fail(entry + problem);
        // The divisor is nonzero here because PcmProblem has passed; 6 bytes of 16-bit stereo,
        // with frames of 4, are refused.
        if (length % (w.Channels * w.BitsPerSample / 8) != 0)
            r.Fail(entry + "length " + std::to_string(length) + " is not a whole number of frames");
        const uint8_t* data = r.Bytes(length, "sound data");
        w.Data.assign(data, data + length);
        // This limit concerns the converted size, not corruption, so it throws its own message
        // instead of going through Fail; MixerBytes only computes a size and nothing is converted.
        if (w.MixerBytes() > kMaxMixerSoundBytes)
            throw EngineError("Sound set \"" + path + "\": sound " + std::to_string(n) + " is too long: it takes " +
                              std::to_string(w.MixerBytes()) + " bytes once converted for the mixer, at most " +
                              ByteCount(kMaxMixerSoundBytes));
        items.push_back(std::move(w));
    }
    r.ExpectEnd();
    Items = std::move(items);
}

void WaveList::SaveToFile(const std::string& path) const {
    std::string out(kSoundMagic, 6);
    PutU16(out, kFormatVersion);
    PutU32(out, uint32_t(Items.size()));
    for (size_t n = 0; n < Items.size(); ++n) {
        const Wave& w = Items[n];
        std::string problem = PcmProblem(w.SampleRate, w.Channels, w.BitsPerSample);
        if (problem.empty() && w.Data.size() % (w.Channels * w.BitsPerSample / 8) != 0)
            problem = "not a whole number of frames";
        // The length field is 32 bits, so longer data could not be written and read back.
        if (problem.empty() && w.Data.size() > 0xFFFFFFFFull) problem = "too long";
        if (!problem.empty())
            throw EngineError("Cannot write sound set \"" + path + "\": sound " + std::to_string(n) + ": " + problem);
        PutU32(out, w.SampleRate);
        PutU16(out, w.Channels);
        PutU16(out, w.BitsPerSample);
        PutU32(out, uint32_t(w.Data.size()));
        out.append(reinterpret_cast<const char*>(w.Data.data()), w.Data.size());
    }
    WriteWholeFile(path, out, "sound set");
}

} // namespace platform
