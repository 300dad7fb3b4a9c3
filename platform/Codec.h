#pragma once
// Picture files and text rasterising: the decoding the drawing code needs of its back
// end. Callers get plain pixel buffers and masks; platform/sdl/SdlCodec.cpp does the
// work with SDL2_image and SDL2_ttf.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/Surface.h"

namespace platform::codec {

// The largest picture edge we decode or store: anything beyond is a corrupt header,
// and refusing it keeps a bad file from asking for gigabytes.
constexpr int kMaxPictureEdge = 8192;
// The pictures loaded from files and still held share this much memory (decoded, 4
// bytes a pixel), far above any real game: eight pictures of the largest size.
constexpr uint64_t kPictureBudgetBytes = 512ull << 20;

// A decoded picture: Width x Height pixels 0x00RRGGBB, rows top to bottom.
struct Picture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;
};

// Reads and decodes a BMP or PNG file; any other content is refused.
// Pixels that an alpha channel marks as transparent become kMagenta, the colour key.
// Throws EngineError naming the file when it is missing, too large or undecodable.
// The file is checked whole before the decoder sees it (a PNG's every chunk, a BMP's
// sizes and offsets against the file), and a picture that would need more than
// budgetLeft bytes once decoded is refused before it is decoded.
Picture LoadPicture(const std::string& path, uint64_t budgetLeft = UINT64_MAX);

// Writes width x height pixels (0x00RRGGBB) as a PNG file. Throws EngineError.
void SavePng(const std::string& path, int width, int height, const uint32_t* pixels);
// The same into a file made for it: false (nothing written) when anything of that name
// is there already, a link included. Throws EngineError when it cannot be written.
bool SaveNewPng(const std::string& path, int width, int height, const uint32_t* pixels);

// One line of text rasterised without anti-aliasing. Bits[y * Width + x] is 1 on glyph
// pixels. Top is the row of the text's top line where the mask starts: negative when
// accents reach above the font's ascent, so the baseline stays put whatever the text.
struct TextMask {
    int Width = 0;
    int Height = 0;
    int Top = 0;
    std::vector<uint8_t> Bits;
};

// Rasterises UTF-8 text in a face. Returns false when the face's font cannot be
// opened (logged once); an unrenderable text gives an empty mask and true.
bool RasteriseText(FontFace face, const std::string& utf8, TextMask& out);

// The width in pixels of UTF-8 text as RasteriseText draws it (0 without the font).
int TextWidth(FontFace face, const std::string& utf8);

// The font file of a face (tests skip text checks when it is missing).
const char* FontPath(FontFace face);

} // namespace platform::codec
