#include "engine/DebugOverlay.h"

#include <algorithm>
#include <string>

#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Surface.h"

using platform::FontFace;
using platform::Surface;

namespace {

// Colours of the overlay. The cyan of the player's cell is used nowhere else, so a
// picture of the window shows whether the overlay is up.
constexpr uint32_t kClosedTint = 0xFF2020;
constexpr uint32_t kPassageTint = 0x3060FF;
constexpr uint32_t kSpellTint = 0xFFE000;
constexpr uint32_t kPlayerOutline = 0x00FFFF;
constexpr uint32_t kOpenTest = 0x20FF20;
constexpr uint32_t kClosedTest = 0xFF3030;
constexpr uint32_t kText = 0xFFFFFF;
constexpr uint32_t kShadow = 0x000000;
constexpr int kTintPercent = 35;
constexpr int kLineHeight = 10;

uint32_t Blend(uint32_t under, uint32_t over, int percent) {
    auto mix = [&](int shift) {
        const int a = static_cast<int>((under >> shift) & 0xFF), b = static_cast<int>((over >> shift) & 0xFF);
        return static_cast<uint32_t>((a * (100 - percent) + b * percent) / 100) << shift;
    };
    return mix(16) | mix(8) | mix(0);
}

// Drawing clipped to the field: `left`, `top` place the field on the target.
struct Pen {
    Surface& s;
    int left, top, field;

    void Tint(int x, int y, int w, int h, uint32_t colour) {
        const int x0 = std::max(x, 0), y0 = std::max(y, 0);
        const int x1 = std::min(x + w, field), y1 = std::min(y + h, field);
        for (int yy = y0; yy < y1; ++yy)
            for (int xx = x0; xx < x1; ++xx)
                s.SetPixel(left + xx, top + yy, Blend(s.Pixel(left + xx, top + yy), colour, kTintPercent));
    }
    void Outline(int x, int y, int w, int h, uint32_t colour) {
        auto dot = [&](int xx, int yy) {
            if (xx >= 0 && yy >= 0 && xx < field && yy < field) s.SetPixel(left + xx, top + yy, colour);
        };
        for (int i = 0; i < w; ++i) {
            dot(x + i, y);
            dot(x + i, y + h - 1);
        }
        for (int i = 0; i < h; ++i) {
            dot(x, y + i);
            dot(x + w - 1, y + i);
        }
    }
    // Text with a one-pixel shadow, readable over any tile.
    void Text(int x, int y, const std::string& text) {
        if (x >= field || y >= field) return;
        s.TextOut(left + x + 1, top + y + 1, text, FontFace::SmallFonts, kShadow);
        s.TextOut(left + x, top + y, text, FontFace::SmallFonts, kText);
    }
};

// The cell of the grid whose byte lies at `offset` of the block, if any grid holds it.
bool GridCellOf(long offset, int& c, int& r) {
    for (const int grid : {TMapBlock::WalkGridOffset, TMapBlock::VerticalGridOffset}) {
        if (offset >= grid && offset < grid + 400) {
            c = static_cast<int>((offset - grid) / 20);
            r = static_cast<int>((offset - grid) % 20);
            return true;
        }
    }
    return false;
}

} // namespace

void DrawDebugOverlay(const TForm1& form, Surface& target, int left, int top) {
    const int T = TileSize;
    if (T <= 0) return;
    Pen pen{target, left, top, T * kFieldCells};
    const TMapBlock& m = MapBlock;

    // 1. The grids, cell by cell.
    for (int c = 0; c < kFieldCells; ++c)
        for (int r = 0; r < kFieldCells; ++r) {
            const int x = c * T, y = r * T;
            if (m.Grid(TMapBlock::WalkGridOffset, c, r) == 0) pen.Tint(x, y, T, T, kClosedTint);
            if (m.Grid(TMapBlock::VerticalGridOffset, c, r) != 0) pen.Tint(x, y + T - T / 4, T, T / 4, kPassageTint);
            if (m.Grid(TMapBlock::SpellGridOffset, c, r) == 1) pen.Tint(x + T / 4, y + T / 4, T / 2, T / 2, kSpellTint);
        }

    // 2. The player's cell and what its next step in each direction tests, as the
    //    engine computes it (cells outside the field read neighbouring bytes).
    const Sprite& p = Sprites[1];
    const int pc = p.X / T, pr = p.Y / T;
    struct Test {
        const char* name;
        long walk; // the walk byte tested
        long vert; // the vertical byte tested, or -1
    };
    const long W = TMapBlock::WalkGridOffset, V = TMapBlock::VerticalGridOffset;
    const Test tests[4] = {
        {"L", W + 20L * (pc - 1) + pr, -1},
        {"R", W + 20L * (pc + 1) + pr, -1},
        {"U", W + 20L * pc + pr - 1, V + 20L * pc + pr - 1},
        {"D", W + 20L * pc + pr + 1, V + 20L * pc + pr},
    };
    for (const Test& t : tests) {
        const bool open = m.ByteAt(t.walk) != 0 && (t.vert < 0 || m.ByteAt(t.vert) != 0);
        int c = 0, r = 0;
        if (!GridCellOf(t.walk, c, r)) continue;
        pen.Outline(c * T + 1, r * T + 1, T - 2, T - 2, open ? kOpenTest : kClosedTest);
        pen.Text(c * T + 2, r * T + 1, t.name);
    }
    pen.Outline(pc * T, pr * T, T, T, kPlayerOutline);

    // 3. Each active sprite: number, HP and script at its drawn position.
    for (int n = 1; n <= kMaxSprites; ++n) {
        const Sprite& s = Sprites[static_cast<size_t>(n)];
        if (!s.Active) continue;
        std::string label = std::to_string(n) + " hp" + std::to_string(s.HP);
        if (!s.Script.empty()) label += " " + s.Script;
        pen.Text(s.X + s.StepX, s.Y + s.StepY - kLineHeight, label);
    }

    // 4. The map's file name and its links.
    auto link = [](const std::string& name) { return name.empty() ? std::string("-") : name; };
    pen.Text(2, 2, "map " + link(form.CurrentMap) + "  N " + link(m.NorthMap()) + "  S " + link(m.SouthMap()));
    pen.Text(2, 2 + kLineHeight,
             "E " + link(m.EastMap()) + "  W " + link(m.WestMap()) + "  player " + std::to_string(p.X) + "," +
                 std::to_string(p.Y) + " cell " + std::to_string(pc) + "," + std::to_string(pr));
}
