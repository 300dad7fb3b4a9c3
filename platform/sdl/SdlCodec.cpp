#include "platform/sdl/SdlCodec.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <memory>

#include "platform/Errors.h"
#include "platform/Log.h"

namespace platform::sdlcodec {

namespace {

// A picture file larger than this is not a picture the engine could use.
constexpr uint64_t kMaxPictureFileBytes = 256u << 20;

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Be32(const uint8_t* p) { return (uint32_t(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3]; }

std::vector<uint8_t> ReadPictureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) throw EngineError("Cannot open picture file \"" + path + "\"");
    std::streamoff size = in.tellg();
    if (size < 0) throw EngineError("Cannot read picture file \"" + path + "\"");
    if (uint64_t(size) > kMaxPictureFileBytes) throw EngineError("Picture file \"" + path + "\" is too large");
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    in.seekg(0);
    if (size > 0 && !in.read(reinterpret_cast<char*>(bytes.data()), size))
        throw EngineError("Cannot read picture file \"" + path + "\"");
    return bytes;
}

void CheckEdges(const std::string& path, int64_t w, int64_t h) {
    if (w <= 0 || h <= 0 || w > kMaxPictureEdge || h > kMaxPictureEdge)
        throw EngineError("Picture file \"" + path + "\" has an unusable size (" + std::to_string(w) + " x " +
                          std::to_string(h) + ")");
}

// Looks at the BMP or PNG header before the decoder allocates anything, so a corrupt
// size field is refused instead of becoming a huge allocation. Other formats are
// refused: their sizes go unchecked, and some of their decoders leak on bad input.
void CheckHeader(const std::string& path, const std::vector<uint8_t>& b) {
    static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') {
        if (b.size() < 26) throw EngineError("Picture file \"" + path + "\" is truncated");
        uint32_t infoSize = Le32(&b[14]);
        if (infoSize == 12) {
            CheckEdges(path, Le16(&b[18]), Le16(&b[20]));
        } else {
            int64_t w = int32_t(Le32(&b[18]));
            int64_t h = int32_t(Le32(&b[22]));
            CheckEdges(path, w, h < 0 ? -h : h);   // negative height: rows stored top down
        }
    } else if (b.size() >= 8 && std::memcmp(b.data(), kPngSignature, 8) == 0) {
        if (b.size() < 24) throw EngineError("Picture file \"" + path + "\" is truncated");
        CheckEdges(path, Be32(&b[16]), Be32(&b[20]));
    } else {
        throw EngineError("Picture file \"" + path + "\" is not a BMP or PNG picture");
    }
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

} // namespace

Picture LoadPicture(const std::string& path) {
    std::vector<uint8_t> bytes = ReadPictureFile(path);
    CheckHeader(path, bytes);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw EngineError("Cannot read picture file \"" + path + "\"");
    SurfacePtr loaded(IMG_Load_RW(rw, 1));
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
        std::memcpy(&pic.Pixels[size_t(y) * pic.Width], static_cast<const uint8_t*>(argb->pixels) + size_t(y) * argb->pitch,
                    size_t(pic.Width) * 4);
    if (SDL_MUSTLOCK(argb.get())) SDL_UnlockSurface(argb.get());

    // A picture with a real alpha channel marks its holes with alpha; our surfaces
    // mark them with the colour key. A channel that is zero everywhere is an unused
    // padding byte (common in 32-bit BMPs), not transparency.
    bool hasAlpha = loaded->format->Amask != 0 || SDL_HasColorKey(loaded.get());
    bool anyAlpha = false;
    if (hasAlpha)
        for (uint32_t p : pic.Pixels)
            if (p >> 24) { anyAlpha = true; break; }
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

} // namespace platform::sdlcodec
