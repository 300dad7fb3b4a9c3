#pragma once
// Off-screen pictures: 32-bit pixel buffers (0x00RRGGBB) with a colour key.
//
// Every drawing operation clips to both surfaces, so callers may pass rectangles
// that reach outside either one. An empty surface (0 x 0, never created or
// never loaded) draws nothing and receives nothing.

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The colour key every surface of the engine uses.
constexpr uint32_t kMagenta = 0xFF00FF;

// Left/top inclusive, right/bottom exclusive.
struct Rect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

// The two faces the engine writes with: the window font (Tahoma Bold, 9 px) and the
// balloon font ("Small Fonts").
enum class FontFace : uint8_t { Window, SmallFonts };

class Surface {
public:
    Surface() = default;

    int Width() const { return w_; }
    int Height() const { return h_; }
    bool Empty() const { return w_ <= 0 || h_ <= 0; }

    // New size; every pixel becomes black.
    void SetSize(int w, int h);
    // Loads a BMP or PNG picture; the size becomes the picture's. Throws EngineError
    // naming the file when it is missing or cannot be decoded, or when it would take
    // the pictures held past their shared budget (codec::kPictureBudgetBytes).
    void LoadFromFile(const std::string& path);
    // Bytes of decoded pictures held by every surface loaded from a file.
    static uint64_t PictureBytesHeld();
    void Fill(uint32_t color);

    // Pixels equal to this colour (low 24 bits) are left out by transparent draws.
    uint32_t TransparentColor = kMagenta;

    // Writable access counts as a change (see Stamp).
    uint32_t* Row(int y) {
        Touch();
        return px_.data() + static_cast<size_t>(y) * w_;
    }
    const uint32_t* Row(int y) const { return px_.data() + static_cast<size_t>(y) * w_; }
    uint32_t Pixel(int x, int y) const;          // 0 outside the surface
    void SetPixel(int x, int y, uint32_t color); // ignored outside the surface
    std::vector<uint32_t>& Pixels() {
        Touch();
        return px_;
    }
    const std::vector<uint32_t>& Pixels() const { return px_; }

    // Changes whenever the pixels or the size may have changed (every drawing operation
    // onto the surface, writable access, a copy or a move into it). Stamps come from one
    // counter for all surfaces, so two different states never share one: a caller that
    // kept a surface's stamp knows nothing touched it while the stamp is the same.
    uint64_t Stamp() const { return stamp_.value; }

    // Copies rectangle `src` of `from` with its top-left corner at (x, y) of this
    // surface; with `transparent`, pixels equal to from.TransparentColor are skipped.
    void Draw(int x, int y, const Surface& from, const Rect& src, bool transparent);
    // Scales rectangle `src` of `from` into `dst`, leaving out the transparent colour.
    // Nothing is drawn when either rectangle has no width or no height.
    void StretchDraw(const Rect& dst, const Surface& from, const Rect& src);
    // StretchDraw with each destination row shifted sideways along a sine wave:
    // offset = amplitude * sin(2*pi*(row/waveLength + phase/256)).
    void WaveDraw(const Rect& dst, const Surface& from, const Rect& src, int amplitude, int waveLength, int phase);
    // Writes 8-bit text (in the game's code page) with its top-left at (x, y), in the
    // given face and colour, without a background box. Rasterised text is cached.
    void TextOut(int x, int y, const std::string& text, FontFace face, uint32_t color);

    // Drops every rasterised text kept for TextOut (fuzzing: a run leaves nothing behind).
    static void ForgetTexts();

    // Writes the surface as a PNG file (screenshots, tools). Throws EngineError.
    void SaveToPng(const std::string& path) const;
    // Writes it into a new file, never through a link nor over anything there; false
    // when the name is taken (screenshots). Throws EngineError.
    bool SaveToNewPng(const std::string& path) const;
    // Writes the surface as a 24-bit BMP file (tools). Throws EngineError.
    void SaveToBmp(const std::string& path) const;

private:
    static uint64_t NextStamp();
    void Touch() { stamp_.value = NextStamp(); }
    // A fresh stamp for every surface made, copied or moved into.
    struct StampField {
        uint64_t value = NextStamp();
        StampField() = default;
        StampField(const StampField&) : value(NextStamp()) {}
        StampField& operator=(const StampField&) {
            value = NextStamp();
            return *this;
        }
    };

    // This surface's share of the picture budget: set by LoadFromFile, given back when
    // the surface is resized or goes; a copy holds a share of its own.
    class PictureCharge {
    public:
        PictureCharge() = default;
        explicit PictureCharge(uint64_t bytes);
        PictureCharge(const PictureCharge& other);
        PictureCharge(PictureCharge&& other) noexcept;
        PictureCharge& operator=(PictureCharge other) noexcept;
        ~PictureCharge();
        uint64_t Bytes() const { return bytes_; }

    private:
        uint64_t bytes_ = 0;
    };

    PictureCharge charge_;
    int w_ = 0, h_ = 0;
    std::vector<uint32_t> px_;
    StampField stamp_;
};

} // namespace platform
