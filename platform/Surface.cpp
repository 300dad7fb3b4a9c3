#include "platform/Surface.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <list>
#include <numbers>
#include <unordered_map>

#include "platform/Errors.h"
#include "platform/Random.h"
#include "platform/Text.h"
#include "platform/Codec.h"

namespace platform {

namespace {

constexpr uint32_t kRgbMask = 0xFFFFFF;

// The colour-keyed copy of one row: a plain select over contiguous pixels that the
// compiler turns into vector code. Blocks of a fixed length let it do so at -O2 too
// (whose cost model refuses loops of unknown length); the restrict pointers spare it
// a run-time overlap check (a surface drawn onto itself goes through a copy first).
constexpr int kKeyedBlock = 8;
inline uint32_t KeyedPixel(uint32_t d, uint32_t s, uint32_t key) { return ((s & kRgbMask) == key) ? d : s; }
#if defined(__x86_64__) && defined(__linux__)
// Also built for AVX2 (twice the pixels per instruction); the loader picks the widest
// version the processor runs.
#define TOLVEK_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define TOLVEK_WIDE_VECTORS
#endif
TOLVEK_WIDE_VECTORS
void KeyedRow(uint32_t* __restrict d, const uint32_t* __restrict s, int n, uint32_t key) {
    int i = 0;
    for (; i + kKeyedBlock <= n; i += kKeyedBlock)
        for (int k = 0; k < kKeyedBlock; ++k) d[i + k] = KeyedPixel(d[i + k], s[i + k], key);
    for (; i < n; ++i) d[i] = KeyedPixel(d[i], s[i], key);
}

// A run of pixels set to one value. Fixed-length blocks let the compiler write it as
// vector stores at -O2 as well (std::fill over 32-bit pixels stays one store a pixel).
constexpr int kFillBlock = 16;
TOLVEK_WIDE_VECTORS
void FillRow(uint32_t* __restrict d, size_t n, uint32_t value) {
    size_t i = 0;
    for (; i + kFillBlock <= n; i += kFillBlock)
        for (int k = 0; k < kFillBlock; ++k) d[i + k] = value;
    for (; i < n; ++i) d[i] = value;
}

// Clips a copy of `src` (from a w x h source) placed at (x, y) on a dw x dh target.
// Returns false when nothing is left; otherwise src and (x, y) describe the visible part.
bool ClipCopy(int64_t& x, int64_t& y, int64_t& l, int64_t& t, int64_t& r, int64_t& b, int64_t w, int64_t h, int64_t dw,
              int64_t dh) {
    if (l < 0) {
        x -= l;
        l = 0;
    }
    if (t < 0) {
        y -= t;
        t = 0;
    }
    r = std::min(r, w);
    b = std::min(b, h);
    if (x < 0) {
        l -= x;
        x = 0;
    }
    if (y < 0) {
        t -= y;
        y = 0;
    }
    r = std::min(r, l + (dw - x));
    b = std::min(b, t + (dh - y));
    return r > l && b > t;
}

// Rasterised text, kept as runs of glyph pixels per row: drawing a cached text is then
// a handful of fills, whatever its colour.
struct TextSpan {
    int Y, X, Length;
};
struct CachedText {
    std::vector<TextSpan> Spans;
};

// The frame loop writes the same few texts every frame; rasterising costs far more
// than drawing, so texts are kept, least recently used dropped first.
constexpr size_t kTextCacheEntries = 512;
// Longer texts are cut here before rasterising: no surface of the engine is wide
// enough to show more, and it bounds the rasteriser's picture.
constexpr size_t kMaxTextBytes = 4096;

class TextCache {
public:
    const CachedText* Find(FontFace face, const std::string& text8) {
        std::string key;
        key.reserve(text8.size() + 8);
        key += static_cast<char>(face);
        key += std::to_string(CodePage());
        key += ':';
        key += text8;
        auto it = index_.find(key);
        if (it != index_.end()) {
            order_.splice(order_.begin(), order_, it->second);
            return &it->second->second;
        }
        codec::TextMask mask;
        if (!codec::RasteriseText(face, ToUtf8(text8), mask)) return nullptr;
        CachedText entry;
        for (int y = 0; y < mask.Height; ++y) {
            const uint8_t* row = &mask.Bits[size_t(y) * mask.Width];
            for (int x = 0; x < mask.Width;) {
                if (!row[x]) {
                    ++x;
                    continue;
                }
                int start = x;
                while (x < mask.Width && row[x]) ++x;
                entry.Spans.push_back({y + mask.Top, start, x - start});
            }
        }
        order_.emplace_front(key, std::move(entry));
        index_[key] = order_.begin();
        if (order_.size() > kTextCacheEntries) {
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return &order_.front().second;
    }

    void Clear() {
        index_.clear();
        order_.clear();
    }

private:
    using Entry = std::pair<std::string, CachedText>;
    std::list<Entry> order_;
    std::unordered_map<std::string, std::list<Entry>::iterator> index_;
};

TextCache& Texts() {
    static TextCache cache;
    return cache;
}

void PutLe16(std::string& out, uint32_t v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
void PutLe32(std::string& out, uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}

} // namespace

uint64_t Surface::NextStamp() {
    static std::atomic<uint64_t> counter{0};
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

namespace {
std::atomic<uint64_t> g_pictureBytes{0};
} // namespace

Surface::PictureCharge::PictureCharge(uint64_t bytes) : bytes_(bytes) { g_pictureBytes += bytes; }
Surface::PictureCharge::PictureCharge(const PictureCharge& other) : PictureCharge(other.bytes_) {}
Surface::PictureCharge::PictureCharge(PictureCharge&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
Surface::PictureCharge& Surface::PictureCharge::operator=(PictureCharge other) noexcept {
    std::swap(bytes_, other.bytes_);
    return *this;
}
Surface::PictureCharge::~PictureCharge() { g_pictureBytes -= bytes_; }

uint64_t Surface::PictureBytesHeld() { return g_pictureBytes; }

void Surface::ForgetTexts() { Texts().Clear(); }

void Surface::SetSize(int w, int h) {
    Touch();
    charge_ = PictureCharge();
    if (w <= 0 || h <= 0) {
        w_ = h_ = 0;
        px_.clear();
        return;
    }
    if (w > codec::kMaxPictureEdge || h > codec::kMaxPictureEdge)
        throw EngineError("Surface size " + std::to_string(w) + " x " + std::to_string(h) + " is too large");
    w_ = w;
    h_ = h;
    px_.assign(size_t(w) * h, 0);
}

void Surface::LoadFromFile(const std::string& path) {
    // What this surface holds now is given back when the new picture replaces it.
    const uint64_t held = g_pictureBytes - charge_.Bytes();
    const uint64_t left = held < codec::kPictureBudgetBytes ? codec::kPictureBudgetBytes - held : 0;
    codec::Picture pic = codec::LoadPicture(path, left);
    charge_ = PictureCharge(uint64_t(pic.Pixels.size()) * 4);
    Touch();
    w_ = pic.Width;
    h_ = pic.Height;
    px_ = std::move(pic.Pixels);
}

void Surface::Fill(uint32_t color) {
    Touch();
    FillRow(px_.data(), px_.size(), color & kRgbMask);
}

uint32_t Surface::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return 0;
    return px_[size_t(y) * w_ + x];
}

void Surface::SetPixel(int x, int y, uint32_t color) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    Touch();
    px_[size_t(y) * w_ + x] = color & kRgbMask;
}

void Surface::Draw(int x, int y, const Surface& from, const Rect& src, bool transparent) {
    if (Empty() || from.Empty()) return;
    if (&from == this) {
        // Overlapping rows would read pixels this very draw has already written.
        Surface copy = from;
        Draw(x, y, copy, src, transparent);
        return;
    }
    int64_t dx = x, dy = y, l = src.Left, t = src.Top, r = src.Right, b = src.Bottom;
    if (!ClipCopy(dx, dy, l, t, r, b, from.w_, from.h_, w_, h_)) return;
    Touch();
    const int n = static_cast<int>(r - l);
    const uint32_t key = from.TransparentColor & kRgbMask;
    for (int64_t row = t; row < b; ++row) {
        const uint32_t* s = from.Row(static_cast<int>(row)) + l;
        uint32_t* d = px_.data() + static_cast<size_t>(dy + (row - t)) * w_ + dx;
        if (transparent) KeyedRow(d, s, n, key);
        else std::memcpy(d, s, size_t(n) * sizeof(uint32_t));
    }
}

namespace {

// Products of two 32-bit spans can pass 63 bits when rectangles reach far outside.
using Wide = __int128;

// Nearest-neighbour scaling shared by StretchDraw and WaveDraw: destination pixel i of
// a row (counted from dst.Left) shows source column src.Left + i*srcW/dstW, row likewise;
// `shift(j)` moves destination row j sideways. Source samples outside `from` are left out.
template <typename Shift>
void StretchRows(Surface& to, const Rect& dst, const Surface& from, const Rect& src, Shift shift) {
    const int64_t dw = int64_t(dst.Right) - dst.Left, dh = int64_t(dst.Bottom) - dst.Top;
    const int64_t sw = int64_t(src.Right) - src.Left, sh = int64_t(src.Bottom) - src.Top;
    if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
    if (to.Empty() || from.Empty()) return;
    const uint32_t key = from.TransparentColor & kRgbMask;
    const int64_t y0 = std::max<int64_t>(dst.Top, 0), y1 = std::min<int64_t>(dst.Bottom, to.Height());
    for (int64_t y = y0; y < y1; ++y) {
        const int64_t j = y - dst.Top;
        const int64_t sy = src.Top + static_cast<int64_t>(Wide(j) * sh / dh);
        if (sy < 0 || sy >= from.Height()) continue;
        const int64_t left = int64_t(dst.Left) + shift(j);
        const int64_t x0 = std::max<int64_t>(left, 0), x1 = std::min<int64_t>(left + dw, to.Width());
        if (x0 >= x1) continue;
        const uint32_t* s = from.Row(static_cast<int>(sy));
        uint32_t* d = to.Row(static_cast<int>(y));
        // Walk the source column exactly: q + rem/dw = (i*sw)/dw for i = x - left.
        const int64_t i0 = x0 - left;
        int64_t q = static_cast<int64_t>(Wide(i0) * sw / dw), rem = static_cast<int64_t>(Wide(i0) * sw % dw);
        const int64_t stepQ = sw / dw, stepRem = sw % dw;
        for (int64_t x = x0; x < x1; ++x) {
            const int64_t sx = src.Left + q;
            if (sx >= 0 && sx < from.Width()) {
                const uint32_t p = s[sx];
                if ((p & kRgbMask) != key) d[x] = p;
            }
            q += stepQ;
            rem += stepRem;
            if (rem >= dw) {
                rem -= dw;
                ++q;
            }
        }
    }
}

} // namespace

void Surface::StretchDraw(const Rect& dst, const Surface& from, const Rect& src) {
    if (&from == this) {
        Surface copy = from;
        StretchDraw(dst, copy, src);
        return;
    }
    StretchRows(*this, dst, from, src, [](int64_t) { return int64_t(0); });
}

void Surface::WaveDraw(const Rect& dst, const Surface& from, const Rect& src, int amplitude, int waveLength,
                       int phase) {
    if (&from == this) {
        Surface copy = from;
        WaveDraw(dst, copy, src, amplitude, waveLength, phase);
        return;
    }
    // The wave follows the drawn picture: row j counts from the destination's top, so
    // the picture waves the same wherever it is placed. A wave length of 0 or less has
    // no period to follow and leaves the rows unshifted.
    const double turnsPerRow = waveLength > 0 ? 1.0 / waveLength : 0.0;
    const double phaseTurns = waveLength > 0 ? phase / 256.0 : 0.0;
    StretchRows(*this, dst, from, src, [&](int64_t j) {
        double angle = 2.0 * std::numbers::pi * (double(j) * turnsPerRow + phaseTurns);
        return RoundHalfEven(amplitude * std::sin(angle));
    });
}

void Surface::TextOut(int x, int y, const std::string& text, FontFace face, uint32_t color) {
    if (Empty() || text.empty()) return;
    const CachedText* t = Texts().Find(face, text.size() > kMaxTextBytes ? text.substr(0, kMaxTextBytes) : text);
    if (!t) return;
    Touch();
    color &= kRgbMask;
    for (const TextSpan& span : t->Spans) {
        int64_t row = int64_t(y) + span.Y;
        if (row < 0 || row >= h_) continue;
        int64_t x0 = std::max<int64_t>(int64_t(x) + span.X, 0);
        int64_t x1 = std::min<int64_t>(int64_t(x) + span.X + span.Length, w_);
        if (x0 >= x1) continue;
        uint32_t* d = px_.data() + static_cast<size_t>(row) * w_;
        std::fill(d + x0, d + x1, color);
    }
}

void Surface::SaveToPng(const std::string& path) const { codec::SavePng(path, w_, h_, px_.data()); }

bool Surface::SaveToNewPng(const std::string& path) const { return codec::SaveNewPng(path, w_, h_, px_.data()); }

void Surface::SaveToBmp(const std::string& path) const {
    if (Empty()) throw EngineError("Cannot save an empty picture as \"" + path + "\"");
    // A 24-bit bottom-up BMP: rows padded to four bytes.
    const uint32_t rowBytes = (uint32_t(w_) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * uint32_t(h_);
    std::string out;
    out.reserve(54 + dataBytes);
    out += "BM";
    PutLe32(out, 54 + dataBytes);
    PutLe32(out, 0);
    PutLe32(out, 54);
    PutLe32(out, 40); // BITMAPINFOHEADER
    PutLe32(out, uint32_t(w_));
    PutLe32(out, uint32_t(h_));
    PutLe16(out, 1);  // planes
    PutLe16(out, 24); // bits per pixel
    PutLe32(out, 0);  // no compression
    PutLe32(out, dataBytes);
    PutLe32(out, 2835); // 72 dpi
    PutLe32(out, 2835);
    PutLe32(out, 0);
    PutLe32(out, 0);
    for (int y = h_ - 1; y >= 0; --y) {
        const uint32_t* row = Row(y);
        for (int x = 0; x < w_; ++x) {
            out += char(row[x] & 0xFF);
            out += char((row[x] >> 8) & 0xFF);
            out += char((row[x] >> 16) & 0xFF);
        }
        out.append(rowBytes - uint32_t(w_) * 3, '\0');
    }
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f || !f.write(out.data(), std::streamsize(out.size())) || !f.flush())
        throw EngineError("Cannot write picture file \"" + path + "\"");
}

} // namespace platform
