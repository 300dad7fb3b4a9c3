// list and unpack: what a tile set or sound set holds, and its entries as ordinary
// BMP and WAVE files that pack-tiles and pack-sounds take back.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/ImageList.h"
#include "tools/KitCommands.h"
#include "tools/MapText.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// Backs the list and unpack commands for tile sets and sound sets. KindOf reads the set file's
// first six bytes to choose between an ImageList and a WaveList, and that list then loads the
// whole file. ListCommand prints one Describe line per entry. UnpackCommand first makes sure the
// target folder exists or can be created, then writes each entry as a numbered BMP or WAVE file
// and prints the same description. Sound entries become RIFF WAVE bytes through WavBytes, which is
// built on the little-endian Put16 and Put32 writers.
enum class SetKind { Tiles, Sounds };

// The kind from the file's magic text; the loaders then check everything else.
SetKind KindOf(const std::string& path) {
    // substr clamps to the file's length, so a file shorter than six bytes gives a shorter string
    // that matches neither magic text and ends in the error below.
    const std::string bytes = ReadWholeFile(path).substr(0, 6);
    if (bytes == "TVKIMG") return SetKind::Tiles;
    if (bytes == "TVKSND") return SetKind::Sounds;
    throw std::runtime_error("'" + path + "' is neither a tile set (graf.dxg) nor a sound set (snd.dxw)");
}

// Zero-padded four-digit names sort in entry order; for example, entry 7 with "wav" gives
// "0007.wav". Numbers past 9999 simply grow wider.
std::string EntryName(int n, const char* ext) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d.%s", n, ext);
    return buf;
}

// Little-endian writers: Put16(s, 0x1234) appends 0x34 and then 0x12, and Put32 writes its low
// half first, which is RIFF byte order.
void Put16(std::string& s, uint16_t v) {
    s += char(v & 0xFF);
    s += char(v >> 8);
}
void Put32(std::string& s, uint32_t v) {
    Put16(s, uint16_t(v & 0xFFFF));
    Put16(s, uint16_t(v >> 16));
}

// A RIFF WAVE file of PCM data.
std::string WavBytes(const platform::Wave& w) {
    // Bytes per sample frame; for example, 2 channels at 16 bits give 4. The integer division
    // drops any remainder.
    const uint16_t block = uint16_t(w.Channels * w.BitsPerSample / 8);
    std::string s = "RIFF";
    // The RIFF size counts everything after this field: 4 bytes of "WAVE", 24 of fmt chunk (8 of
    // header and 16 of body), 8 of data header, then the data and the pad byte. That gives 4 + 24
    // + 8 = 36 plus the data.
    Put32(s, uint32_t(36 + w.Data.size() + (w.Data.size() & 1)));
    s += "WAVEfmt ";
    // The fmt body is 16 bytes long, and format tag 1 marks uncompressed PCM.
    Put32(s, 16);
    Put16(s, 1);
    Put16(s, w.Channels);
    Put32(s, w.SampleRate);
    // The byte rate is the sample rate times the block size; for example, 22050 Hz mono 16-bit
    // gives 44100.
    Put32(s, w.SampleRate * block);
    Put16(s, block);
    Put16(s, w.BitsPerSample);
    s += "data";
    // The data chunk's size leaves out the pad byte, which only the RIFF size above counts.
    Put32(s, uint32_t(w.Data.size()));
    s.append(w.Data.begin(), w.Data.end());
    if (w.Data.size() & 1) s += '\0'; // chunks are padded to even size
    return s;
}

// Describes one picture as its size and transparency. The key colour is added only when it differs
// from magenta, and only its low 24 bits are compared and printed.
std::string Describe(const platform::ImageListItem& item) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%dx%d, %s", item.Picture.Width(), item.Picture.Height(),
                  item.Transparent ? "transparent" : "opaque");
    std::string s = buf;
    if (item.Transparent && (item.Picture.TransparentColor & 0xFFFFFF) != platform::kMagenta) {
        std::snprintf(buf, sizeof buf, " (key $%06X)", item.Picture.TransparentColor & 0xFFFFFF);
        s += buf;
    }
    return s;
}

std::string Describe(const platform::Wave& w) {
    // The duration counts whole frames: 17640 bytes of 16-bit mono (frame 2) at 22050 Hz is 8820
    // frames, or 0.40 s. A zero frame size or zero sample rate reports 0 s instead of dividing by
    // zero.
    const unsigned frame = w.Channels * w.BitsPerSample / 8u;
    const double seconds = frame && w.SampleRate ? double(w.Data.size() / frame) / w.SampleRate : 0.0;
    char buf[128];
    // Any channel count other than 1 is printed as stereo.
    std::snprintf(buf, sizeof buf, "%u Hz, %u bit, %s, %zu bytes, %.2f s", w.SampleRate, unsigned(w.BitsPerSample),
                  w.Channels == 1 ? "mono" : "stereo", w.Data.size(), seconds);
    return buf;
}

} // namespace

// Takes exactly one path. The magic text picks the loader, then a count line with singular or
// plural wording comes first, followed by one line per entry index.
int ListCommand(const Arguments& args) {
    if (args.size() != 1) throw UsageError("expected one SET");
    const std::string& path = args[0];
    if (KindOf(path) == SetKind::Tiles) {
        platform::ImageList set;
        set.LoadFromFile(path);
        std::printf("%s: tile set, %d picture%s\n", path.c_str(), set.Count(), set.Count() == 1 ? "" : "s");
        for (int i = 0; i < set.Count(); ++i) std::printf("%d: %s\n", i, Describe(set.Items[i]).c_str());
    } else {
        platform::WaveList set;
        set.LoadFromFile(path);
        std::printf("%s: sound set, %d sound%s\n", path.c_str(), set.Count(), set.Count() == 1 ? "" : "s");
        for (int i = 0; i < set.Count(); ++i) std::printf("%d: %s\n", i, Describe(set.Items[i]).c_str());
    }
    return 0;
}

// The set's kind is checked before the folder is touched, so a file that is not a set leaves no
// new folder behind.
int UnpackCommand(const Arguments& args) {
    if (args.size() != 2) throw UsageError("expected SET and DIR");
    const std::string& path = args[0];
    const fs::path dir = args[1];
    const SetKind kind = KindOf(path);
    std::error_code ec;
    // An existing path that is not a folder is refused. A missing one is created together with any
    // missing parents, and a creation failure is reported with the system's message.
    if (fs::exists(dir, ec) && !fs::is_directory(dir, ec))
        throw std::runtime_error("'" + dir.string() + "' is not a folder");
    fs::create_directories(dir, ec);
    if (ec) throw std::runtime_error("cannot create folder '" + dir.string() + "': " + ec.message());
    if (kind == SetKind::Tiles) {
        platform::ImageList set;
        set.LoadFromFile(path);
        for (int i = 0; i < set.Count(); ++i) {
            // Entry i is written as its four-digit index plus extension inside the folder,
            // starting from 0 in set order.
            const fs::path file = dir / EntryName(i, "bmp");
            set.Items[i].Picture.SaveToBmp(file.string());
            std::printf("%s: %s\n", file.string().c_str(), Describe(set.Items[i]).c_str());
        }
        std::printf("unpacked %d picture%s\n", set.Count(), set.Count() == 1 ? "" : "s");
    } else {
        platform::WaveList set;
        set.LoadFromFile(path);
        for (int i = 0; i < set.Count(); ++i) {
            const fs::path file = dir / EntryName(i, "wav");
            WriteWholeFile(file.string(), WavBytes(set.Items[i]));
            std::printf("%s: %s\n", file.string().c_str(), Describe(set.Items[i]).c_str());
        }
        std::printf("unpacked %d sound%s\n", set.Count(), set.Count() == 1 ? "" : "s");
    }
    return 0;
}

} // namespace tools
