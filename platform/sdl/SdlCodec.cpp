#include "platform/Codec.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

#include "platform/Errors.h"
#include "platform/GameFile.h"
#include "platform/Log.h"

namespace platform::codec {

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::vector<uint8_t> ReadPictureFile(const std::string& path) {
    return ReadGameFileBytes(path, "picture file", kMaxPictureFileBytes);
}

void CheckEdges(const std::string& path, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > kMaxPictureEdge || h > kMaxPictureEdge)
        throw EngineError("Picture file \"" + path + "\" has an unusable size (" + std::to_string(w) + " x " +
                          std::to_string(h) + ")");
}

[[noreturn]] void Corrupt(const std::string& path, const std::string& detail) {
    throw EngineError("Picture file \"" + path + "\" is corrupt: " + detail);
}

// Ancillary chunks carry text, colour profiles and the like; none of a real picture's
// comes near these sizes.
constexpr uint32_t kMaxTextChunkBytes = 64u << 10;
constexpr uint32_t kMaxAncillaryChunkBytes = 1u << 20;

// Walks every chunk of a PNG: each must lie within the file, IHDR first, ancillary
// chunks small, image data present, IEND at the end. The decoder never sees a chunk
// length that runs past the file (which some decoders answer by warning for ever).
void CheckPngChunks(const std::string& path, const std::vector<uint8_t>& b) {
    size_t pos = 8;
    bool first = true, haveData = false, haveEnd = false;
    while (!haveEnd) {
        if (b.size() - pos < 12)
            Corrupt(path, "a chunk at byte " + std::to_string(pos) + " runs past the end of the file");
        const uint32_t length = Be32(&b[pos]);
        const std::string type(reinterpret_cast<const char*>(&b[pos + 4]), 4);
        if (length > 0x7FFFFFFFu || length > b.size() - pos - 12)
            Corrupt(path, "chunk " + type + " of " + std::to_string(length) + " bytes runs past the end of the file");
        if (first && (type != "IHDR" || length != 13)) Corrupt(path, "it does not start with its header chunk");
        const bool ancillary = (b[pos + 4] & 0x20) != 0;
        const bool text = type == "tEXt" || type == "zTXt" || type == "iTXt";
        if (text && length > kMaxTextChunkBytes)
            Corrupt(path, "text chunk of " + std::to_string(length) + " bytes (at most " +
                              ByteCount(kMaxTextChunkBytes) + ")");
        if (ancillary && length > kMaxAncillaryChunkBytes)
            Corrupt(path, "chunk " + type + " of " + std::to_string(length) + " bytes (at most " +
                              ByteCount(kMaxAncillaryChunkBytes) + ")");
        haveData = haveData || type == "IDAT";
        haveEnd = type == "IEND";
        first = false;
        pos += 12 + size_t(length);
    }
    if (!haveData) Corrupt(path, "it holds no image data");
}

// A BMP's header against the file: the header and the pixel data must lie within it,
// and uncompressed rows must all be there.
void CheckBmp(const std::string& path, const std::vector<uint8_t>& b) {
    const uint32_t dataOffset = Le32(&b[10]);
    const uint32_t infoSize = Le32(&b[14]);
    if (infoSize < 12 || infoSize > b.size() - 14) Corrupt(path, "header size " + std::to_string(infoSize));
    if (dataOffset < 14 + infoSize || dataOffset > b.size())
        Corrupt(path, "pixel data offset " + std::to_string(dataOffset) + " lies outside the file");
    int64_t w, h;
    uint32_t bits, compression = 0;
    if (infoSize == 12) {
        w = Le16(&b[18]);
        h = Le16(&b[20]);
        bits = Le16(&b[24]);
    } else {
        if (infoSize < 40) Corrupt(path, "header size " + std::to_string(infoSize));
        w = int32_t(Le32(&b[18]));
        h = int32_t(Le32(&b[22]));
        bits = Le16(&b[28]);
        compression = Le32(&b[30]);
    }
    CheckEdges(path, w, h < 0 ? -h : h); // negative height: rows stored top down
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        Corrupt(path, std::to_string(bits) + " bits per pixel");
    // Uncompressed (0) and bit-field (3, 6) rows have a known size; run-length data not.
    if (compression == 0 || compression == 3 || compression == 6) {
        const uint64_t rowBytes = (uint64_t(w) * bits + 31) / 32 * 4;
        const uint64_t need = rowBytes * uint64_t(h < 0 ? -h : h);
        if (need > b.size() - dataOffset)
            Corrupt(path, "its pixel data needs " + std::to_string(need) + " bytes, the file holds " +
                              std::to_string(b.size() - dataOffset));
    }
}

// Looks at the BMP or PNG header before the decoder allocates anything, so a corrupt
// size field is refused instead of becoming a huge allocation. Other formats are
// refused: their sizes go unchecked, and some of their decoders leak on bad input.
// Returns the picture's size as its header states it.
std::pair<int64_t, int64_t> CheckHeader(const std::string& path, const std::vector<uint8_t>& b) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        if (b.size() < 26) throw EngineError("Picture file \"" + path + "\" is truncated");
        uint32_t infoSize = Le32(&b[14]);
        int64_t w, h;
        if (infoSize == 12) {
            w = Le16(&b[18]);
            h = Le16(&b[20]);
        } else {
            if (b.size() < 34) throw EngineError("Picture file \"" + path + "\" is truncated");
            w = int32_t(Le32(&b[18]));
            h = int32_t(Le32(&b[22]));
            if (h < 0) h = -h; // negative height: rows stored top down
        }
        CheckEdges(path, w, h);
        CheckBmp(path, b);
        return {w, h};
    } else if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) {
        if (b.size() < 24) throw EngineError("Picture file \"" + path + "\" is truncated");
        CheckEdges(path, Be32(&b[16]), Be32(&b[20]));
        CheckPngChunks(path, b);
        return {Be32(&b[16]), Be32(&b[20])};
    }
    throw EngineError("Picture file \"" + path + "\" is not a BMP or PNG picture");
}

// While a decoder runs, what it writes to standard error (libpng warns there) goes to a
// scratch file instead; afterwards its first line is logged once for the picture, so a
// bad file cannot flood the terminal.
class QuietDecoder {
public:
    explicit QuietDecoder(const std::string& path) : path_(path) {
        std::fflush(stderr);
        scratch_ = std::tmpfile();
        saved_ = scratch_ ? ::dup(STDERR_FILENO) : -1;
        if (saved_ >= 0) ::dup2(::fileno(scratch_), STDERR_FILENO);
    }
    ~QuietDecoder() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
            char line[512] = {};
            std::rewind(scratch_);
            if (std::fgets(line, sizeof line, scratch_) && line[0]) {
                std::string text = line;
                while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
                LogOnce("picture-decoder:" + path_, "picture file \"" + path_ + "\": the decoder says: " + text);
            }
        }
        if (scratch_) std::fclose(scratch_);
    }
    QuietDecoder(const QuietDecoder&) = delete;
    QuietDecoder& operator=(const QuietDecoder&) = delete;

private:
    std::string path_;
    std::FILE* scratch_ = nullptr;
    int saved_ = -1;
};

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

Picture LoadPicture(const std::string& path, uint64_t budgetLeft) {
    std::vector<uint8_t> bytes = ReadPictureFile(path);
    const auto [w, h] = CheckHeader(path, bytes);
    const uint64_t need = uint64_t(w) * uint64_t(h) * 4;
    if (need > budgetLeft)
        throw EngineError("Picture file \"" + path + "\" (" + std::to_string(w) + " x " + std::to_string(h) +
                          ") does not fit in the memory for pictures: with the pictures loaded before, it would pass " +
                          ByteCount(kPictureBudgetBytes));
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw EngineError("Cannot read picture file \"" + path + "\"");
    SurfacePtr loaded;
    {
        QuietDecoder quiet(path);
        loaded.reset(IMG_Load_RW(rw, 1));
    }
    if (!loaded) throw EngineError("Cannot decode picture file \"" + path + "\": " + IMG_GetError());
    CheckEdges(path, loaded->w, loaded->h);
    SurfacePtr argb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!argb) throw EngineError("Cannot convert picture file \"" + path + "\": " + SDL_GetError());

    Picture pic;
    pic.Width = argb->w;
    pic.Height = argb->h;
    pic.Pixels.resize(size_t(pic.Width) * pic.Height);
    if (SDL_MUSTLOCK(argb.get())) SDL_LockSurface(argb.get());
    for (int y = 0; y < pic.Height; ++y)
        std::memcpy(&pic.Pixels[size_t(y) * pic.Width],
                    static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch, size_t(pic.Width) * 4);
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());

    // A picture with a real alpha channel marks its holes with alpha; our surfaces
    // mark them with the colour key. A channel that is zero everywhere is an unused
    // padding byte (common in 32-bit BMPs), not transparency.
    bool hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded.get());
    bool anyAlpha = false;
    if (hasAlpha)
        for (uint32_t p : pic.Pixels)
            if (p >> 24) {
                anyAlpha = true;
                break;
            }
    for (uint32_t& p : pic.Pixels) {
        if (anyAlpha && (p >> 24) < 0x80) p = kMagenta;
        else p &= 0xFFFFFF;
    }
    return pic;
}

void SavePng(const std::string& path, int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0) throw EngineError("Cannot save an empty picture as \"" + path + "\"");
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4,
                                                    SDL_PIXELFORMAT_RGB888));
    if (!s) throw EngineError("Cannot save picture \"" + path + "\": " + SDL_GetError());
    if (IMG_SavePNG(s.get(), path.c_str()) != 0)
        throw EngineError("Cannot write picture file \"" + path + "\": " + IMG_GetError());
}

bool SaveNewPng(const std::string& path, int width, int height, const uint32_t* pixels) {
    if (width <= 0 || height <= 0) throw EngineError("Cannot save an empty picture as \"" + path + "\"");
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32, width * 4,
                                                    SDL_PIXELFORMAT_RGB888));
    if (!s) throw EngineError("Cannot save picture \"" + path + "\": " + SDL_GetError());
    // O_EXCL with O_CREAT makes the file or fails: it never follows a link, not even a
    // dangling one, and never opens what is there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST) return false;
        throw EngineError("Cannot create picture file \"" + path + "\": " + std::strerror(errno));
    }
    std::FILE* f = ::fdopen(fd, "wb");
    if (!f) {
        ::close(fd);
        throw EngineError("Cannot write picture file \"" + path + "\"");
    }
    SDL_RWops* rw = SDL_RWFromFP(f, SDL_TRUE);
    if (!rw) {
        std::fclose(f);
        throw EngineError("Cannot write picture file \"" + path + "\": " + SDL_GetError());
    }
    if (IMG_SavePNG_RW(s.get(), rw, 1) != 0)
        throw EngineError("Cannot write picture file \"" + path + "\": " + IMG_GetError());
    return true;
}

namespace {

struct FaceInfo {
    const char* Path;
    int PointSize;
};

// Tahoma Bold at 9 points (at SDL_ttf's 72 dpi: 9 pixels) uses the font's hand-tuned
// 9-pixel bitmaps. Small Fonts holds a single bitmap strike, which any size selects.
constexpr std::array<FaceInfo, 2> kFaces = {{
    {"/usr/share/wine/fonts/tahomabd.ttf", 9},
    {"/usr/share/wine/fonts/small_fonts.ttf", 8},
}};

struct FontSlot {
    bool Tried = false;
    TTF_Font* Font = nullptr;
};
std::array<FontSlot, kFaces.size()> g_fonts;

TTF_Font* OpenFace(FontFace face) {
    size_t i = static_cast<size_t>(face);
    if (i >= kFaces.size()) return nullptr;
    FontSlot& slot = g_fonts[i];
    if (slot.Tried) return slot.Font;
    slot.Tried = true;
    if (!TTF_WasInit() && TTF_Init() != 0) {
        LogOnce("font:init", std::string("cannot start the font renderer: ") + TTF_GetError());
        return nullptr;
    }
    slot.Font = TTF_OpenFont(kFaces[i].Path, kFaces[i].PointSize);
    if (!slot.Font) {
        LogOnce(std::string("font:") + kFaces[i].Path,
                std::string("cannot open font ") + kFaces[i].Path + ", texts in it are not drawn: " + TTF_GetError());
        return nullptr;
    }
    // Text on the window's canvas is laid out glyph by glyph, without kerning pairs.
    TTF_SetFontKerning(slot.Font, 0);
    return slot.Font;
}

// Decodes one code point of valid UTF-8 (our own conversion produced it).
char32_t NextCodePoint(const std::string& s, size_t& i) {
    unsigned char c = s[i++];
    if (c < 0x80) return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
    char32_t cp = c & (0x3F >> extra);
    for (int k = 0; k < extra && i < s.size(); ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
    return cp;
}

} // namespace

const char* FontPath(FontFace face) {
    size_t i = static_cast<size_t>(face);
    return i < kFaces.size() ? kFaces[i].Path : "";
}

bool RasteriseText(FontFace face, const std::string& utf8, TextMask& out) {
    out = TextMask{};
    TTF_Font* font = OpenFace(face);
    if (!font) return false;
    // SDL_ttf stops at a NUL character; so does the text we hand it.
    std::string text(utf8.c_str());
    if (text.empty()) return true;
    SurfacePtr s(TTF_RenderUTF8_Solid(font, text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (!s || s->format->BytesPerPixel != 1) return true;

    // SDL_ttf grows the picture upward when a glyph (an accent over a capital) reaches
    // above the ascent; measure that growth so the text's baseline does not jump.
    int ascent = TTF_FontAscent(font);
    int top = 0;
    for (size_t i = 0; i < text.size();) {
        char32_t cp = NextCodePoint(text, i);
        int minx, maxx, miny, maxy, advance;
        if (TTF_GlyphMetrics32(font, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) top = std::max(top, maxy - ascent);
    }
    out.Width = s->w;
    out.Height = s->h;
    out.Top = -top;
    out.Bits.resize(size_t(out.Width) * out.Height);
    if (SDL_MUSTLOCK(s.get())) SDL_LockSurface(s.get());
    for (int y = 0; y < out.Height; ++y) {
        const uint8_t* row = static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch;
        for (int x = 0; x < out.Width; ++x) out.Bits[size_t(y) * out.Width + x] = row[x] != 0;
    }
    if (SDL_MUSTLOCK(s.get())) SDL_UnlockSurface(s.get());
    return true;
}

int TextWidth(FontFace face, const std::string& utf8) {
    TTF_Font* font = OpenFace(face);
    if (!font) return 0;
    const std::string text(utf8.c_str());
    int w = 0, h = 0;
    if (text.empty() || TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w;
}

} // namespace platform::codec
