// STUB: replaced by the platform implementation.
#include "platform/Surface.h"
#include "platform/Errors.h"
namespace platform {
void Surface::SetSize(int w, int h) { w_ = w; h_ = h; px_.assign(size_t(w) * h, 0); }
void Surface::LoadFromFile(const std::string& path) { throw EngineError("Cannot load " + path); }
void Surface::Fill(uint32_t c) { std::fill(px_.begin(), px_.end(), c); }
uint32_t Surface::Pixel(int x, int y) const { return (x < 0 || y < 0 || x >= w_ || y >= h_) ? 0 : px_[size_t(y) * w_ + x]; }
void Surface::SetPixel(int x, int y, uint32_t c) { if (!(x < 0 || y < 0 || x >= w_ || y >= h_)) px_[size_t(y) * w_ + x] = c; }
void Surface::Draw(int, int, const Surface&, const Rect&, bool) {}
void Surface::StretchDraw(const Rect&, const Surface&, const Rect&) {}
void Surface::WaveDraw(const Rect&, const Surface&, const Rect&, int, int, int) {}
void Surface::TextOut(int, int, const std::string&, FontFace, uint32_t) {}
void Surface::SaveToPng(const std::string&) const {}
void Surface::SaveToBmp(const std::string&) const {}
}
