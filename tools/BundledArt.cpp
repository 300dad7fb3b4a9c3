// The bundled game's own pictures, drawn over and beside the starter art.

#include "tools/BundledArt.h"

#include <cmath>
#include <map>
#include <vector>

#include "tools/PixelArt.h"

namespace tools::bundled {

using art::Get;
using art::Mix;
using art::Noise;
using art::Put;
using art::Rgb;
using platform::Surface;

namespace {

// Many drawings below use fixed pixel positions from 0 to 15 beside loops that run to T.
constexpr int T = starter::kTileSize;

// Filled with magenta, the transparent colour, so any pixel a drawing leaves untouched stays
// see-through.
Surface Blank(int w, int h) {
    Surface s;
    s.SetSize(w, h);
    s.Fill(platform::kMagenta);
    return s;
}

// Copies the top-left T by T pixels; both surfaces must be at least that large.
void CopyTile(const Surface& from, Surface& to) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) to.SetPixel(x, y, from.Pixel(x, y));
}

// Water under the planks, so a bridge sits in the river like the river tiles around it.
void DrawWaterBase(Surface& s) {
    // The mix weight is the noise value times 0.6. The noise is read per 2 by 2 block, so the dark
    // patches are two pixels wide.
    const Rgb deep{52, 106, 190}, water{62, 122, 206};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) Put(s, x, y, Mix(water, deep, Noise(x / 2, y / 2, 111) * 0.6));
}

// Boards laid across the walking direction, with a rail on each side. With along the
// player walks north and south (boards lie left to right, rails left and right).
void DrawBridge(Surface& s, bool along) {
    DrawWaterBase(s);
    const Rgb board{168, 118, 70}, lit{196, 146, 94}, seam{96, 62, 34}, rail{110, 72, 40};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // With along set, u runs over x, so the rails are vertical lines. Cells where u is 0,
            // 1, 14 or 15 stay water.
            const int u = along ? x : y; // across the bridge
            const int v = along ? y : x; // along the bridge
            if (u < 2 || u > 13) continue;
            // Boards repeat every 4 pixels along the bridge: v % 4 of 0 is lit, 3 is a seam and 1
            // or 2 is plain. For example, v of 7 is a seam and v of 8 is lit. The rail test comes
            // last, so it wins over all of these.
            Rgb c = v % 4 == 0 ? lit : board;
            if (v % 4 == 3) c = seam;
            c = Mix(c, seam, Noise(x, y, 201) * 0.2);
            if (u == 2 || u == 13) c = rail;
            Put(s, x, y, c);
        }
    // Posts at the ends of the rails.
    for (int k : {0, 15})
        for (int u : {1, 2, 13, 14}) Put(s, along ? u : k, along ? k : u, {78, 50, 28});
}

void DrawFence(Surface& s) {
    const Rgb wood{176, 134, 84}, dark{110, 78, 44}, lit{214, 176, 120};
    // The two rails cover rows 5 to 6 and 10 to 11, each with its upper row lit.
    for (int x = 0; x < T; ++x)
        for (int y : {5, 6, 10, 11}) Put(s, x, y, y == 5 || y == 10 ? lit : wood);
    // The posts cover x of 2 to 4 and 10 to 12 and rows 2 to 14. They are drawn after the rails so
    // they cover them.
    for (int px : {2, 10})
        for (int y = 2; y < 15; ++y) {
            Put(s, px, y, lit);
            Put(s, px + 1, y, wood);
            Put(s, px + 2, y, dark);
        }
    // Row 15 is untouched by rails and posts, so this darkens the grass copied in beforehand to
    // 0.8, a shadow along the bottom edge.
    for (int x = 0; x < T; ++x) Put(s, x, 15, art::Scale(Get(s, x, 15), 0.8));
}

void DrawForestFloor(Surface& s) {
    const Rgb mid{54, 110, 52}, dark{40, 86, 42}, moss{76, 134, 64}, leaf{120, 96, 46};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // The base shade comes from noise read in 3 by 3 blocks. A second, per-pixel noise
            // then marks single dark, moss or leaf pixels.
            Rgb c = Mix(mid, dark, Noise(x / 3, y / 3, 211) * 0.7);
            const double n = Noise(x, y, 212);
            // The test for above 0.93 must come before the one for above 0.9, or moss would never
            // appear. Leaf covers only the band between 0.9 and 0.93.
            if (n < 0.12) c = dark;
            else if (n > 0.93) c = moss;
            else if (n > 0.9) c = leaf;
            Put(s, x, y, c);
        }
}

void DrawCobble(Surface& s) {
    const Rgb gap{104, 98, 92}, stone{170, 164, 154}, lit{204, 198, 188};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Stones are 6 by 5 pixels, and every other row is shifted 3 pixels so the joints are
            // staggered. For example, at x 0 and y 5, row is 1, lx is 3 and ly is 0, so the pixel
            // is a lit top edge.
            const int row = y / 5, shift = (row % 2) * 3;
            const int lx = (x + shift) % 6, ly = y % 5;
            // Brightness is chosen once per stone, because the noise is read at the stone's column
            // and row.
            Rgb c = art::Scale(stone, 0.88 + 0.22 * Noise((x + shift) / 6, row, 221));
            if (ly == 0 || lx == 0) c = Mix(c, lit, 0.4);
            // This comes after the lit edge, so a corner where both apply is drawn as gap.
            if (ly == 4 || lx == 5) c = gap;
            Put(s, x, y, Mix(c, gap, Noise(x, y, 222) * 0.15));
        }
}

void DrawRock(Surface& s) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // The rock is an ellipse centred on (8, 9.5) with radii 7 and 5.5. Noise moves the
            // edge by at most 0.06, which roughens the outline.
            const double dx = (x + 0.5 - 8) / 7, dy = (y + 0.5 - 9.5) / 5.5;
            const double d = std::sqrt(dx * dx + dy * dy) + (Noise(x, y, 231) - 0.5) * 0.12;
            if (d > 1) {
                // Its shadow on the grass.
                if (dy > 0.6 && d < 1.2) Put(s, x, y, art::Scale(Get(s, x, y), 0.7));
                continue;
            }
            // Light falls from the top left, so the brightness drops as dx + dy grows.
            const double lit = 0.6 - (dx + dy) * 0.4 + (Noise(x / 2, y / 2, 232) - 0.5) * 0.3;
            Rgb c = Mix({78, 76, 80}, {186, 182, 176}, lit);
            if (d > 0.88) c = {58, 56, 60};
            Put(s, x, y, c);
        }
}

void DrawPillar(Surface& s) {
    for (int y = 1; y < T; ++y)
        for (int x = 3; x < 13; ++x) {
            // Shading runs from light at x 3 to dark at x 12. The outline columns, lightened cap
            // rows and outline rows 1 and 15 are applied over it in that order.
            Rgb c = Mix({214, 210, 226}, {132, 128, 150}, (x - 3) / 9.0);
            if (x == 3 || x == 12) c = {90, 86, 104};
            if (y < 3 || y > 13) c = Mix(c, {240, 238, 248}, y < 3 ? 0.5 : 0.1);
            if (y == 1 || y == 15) c = {90, 86, 104};
            // Flutes fall on x of 5, 8 and 11, rows 4 to 12.
            if ((x - 3) % 3 == 2 && y > 3 && y < 13) c = art::Scale(c, 0.86);
            Put(s, x, y, c);
        }
}

void DrawWell(Surface& s) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double d = std::hypot(x + 0.5 - 8, y + 0.5 - 8.5);
            // The well is a disc of radius 7.2 centred on (8, 8.5). Distances above 5 form the
            // stone rim, above 6.6 its dark outline, and the rest is water.
            if (d > 7.2) continue;
            // Rim stones get one shade per angle sector, because the noise is read at the angle
            // times 3 truncated to an integer. The water's mix weight falls from 0.5 at the centre
            // to 0 at radius 5.
            Rgb c = d > 5 ? Mix({176, 170, 160}, {110, 104, 98}, Noise(int(std::atan2(y - 8.5, x - 8) * 3), 0, 241))
                          : Mix({24, 40, 80}, {50, 92, 160}, (5 - d) / 5 * 0.5);
            if (d > 6.6) c = {70, 66, 62};
            Put(s, x, y, c);
        }
    // A glint on the water and the rope going down.
    Put(s, 6, 7, {200, 230, 255});
    for (int y = 3; y < 10; ++y) Put(s, 9, y, {150, 116, 70});
}

// ---------------------------------------------------------------- people

// The villager sheet's colours (normal and hurt), each given a new colour per person.
struct Look {
    // Colour pairs in order: hair, hair shade, tunic, tunic shade, belt, trousers, trousers shade.
    // DrawSheet's brace lists follow this order.
    Rgb Hair, HairShade, Tunic, TunicShade, Belt, Trousers, TrousersShade;
};

Surface Recolour(const Look& look) {
    Surface s = starter::DrawSpriteSheet(starter::Look::Villager);
    const Rgb hurtTint{236, 48, 40};
    const std::vector<std::pair<Rgb, Rgb>> swaps = {
        {{224, 194, 100}, look.Hair},       {{184, 150, 68}, look.HairShade}, {{92, 160, 64}, look.Tunic},
        {{62, 118, 44}, look.TunicShade},   {{200, 160, 96}, look.Belt},      {{138, 106, 64}, look.Trousers},
        {{112, 84, 48}, look.TrousersShade}};
    std::map<uint32_t, uint32_t> table;
    for (const auto& [from, to] : swaps) {
        table[art::Pack(from)] = art::Pack(to);
        // Each colour is also mapped in its hurt form, mixed 0.45 toward the red tint, to the new
        // colour mixed the same way.
        table[art::Pack(Mix(from, hurtTint, 0.45))] = art::Pack(Mix(to, hurtTint, 0.45));
    }
    for (int y = 0; y < s.Height(); ++y)
        for (int x = 0; x < s.Width(); ++x)
            if (auto it = table.find(s.Pixel(x, y)); it != table.end()) s.SetPixel(x, y, it->second);
    return s;
}

// A green slime, two frames per direction: it squashes and stretches as it hops, and
// looks where it goes (from behind when it moves up).
void DrawSlimeFrame(Surface& s, int ox, int dir, int frame, bool hurt) {
    // Frame 1 is wider, flatter and lower than the round frame 0, which gives the hop. Any other
    // nonzero frame draws the same squashed shape.
    const double rx = frame ? 6.8 : 5.8, ry = frame ? 4.6 : 5.8, cy = frame ? 11.2 : 10.0;
    Rgb dark{34, 120, 64}, light{132, 226, 120}, rim{18, 64, 36};
    if (hurt) {
        dark = {150, 40, 40};
        light = {246, 140, 120};
        rim = {80, 14, 14};
    }
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double dx = (x + 0.5 - 8) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy);
            // Pixels below row 15 are dropped, so the blob never draws past the tile's bottom
            // edge.
            if (y > 15 || d > 1) continue;
            Rgb c = Mix(dark, light, 0.7 - dy * 0.5 - dx * 0.2);
            if (d > 0.85) c = rim;
            Put(s, ox + x, y, c);
        }
    // Shine on top.
    Put(s, ox + 6, int(cy - ry * 0.6), {236, 255, 230});
    Put(s, ox + 7, int(cy - ry * 0.6), {200, 250, 200});
    // Eyes are skipped only for look 2. Looks 0 and 1 shift both eyes 2 pixels left or right, and
    // any other look centres them.
    if (dir == 2) return; // seen from behind
    const int shift = dir == 0 ? -2 : dir == 1 ? 2 : 0;
    const int ey = int(cy) - 1;
    // Each eye is a 2 by 2 block: a white top-left pixel for the glint and three dark pixels.
    for (int ex : {6 + shift, 10 + shift}) {
        Put(s, ox + ex - 1, ey, {250, 250, 250});
        Put(s, ox + ex, ey, {20, 24, 30});
        Put(s, ox + ex - 1, ey + 1, {20, 24, 30});
        Put(s, ox + ex, ey + 1, {20, 24, 30});
    }
}

Surface DrawSlime() {
    // Hurt frames start kHurtOffset pixels in. A frame's left edge is hurt * kHurtOffset + (band *
    // kSpriteAnim + frame) * T. For example, with 2 frames per direction and T of 16, the down
    // band's second normal frame starts at 112.
    Surface s = Blank(starter::kHurtOffset + 4 * starter::kSpriteAnim * T, T);
    for (int hurt = 0; hurt < 2; ++hurt)
        for (int dir = 0; dir < 4; ++dir) // bands: right, left, up, down
            for (int f = 0; f < starter::kSpriteAnim; ++f) {
                // Bands run right, left, up, down, while the look follows the walking direction
                // codes (0 left, 1 right, 2 up, 3 down), so the first two are swapped.
                const int look = dir == 0 ? 1 : dir == 1 ? 0 : dir == 2 ? 2 : 3;
                DrawSlimeFrame(s, hurt * starter::kHurtOffset + (dir * starter::kSpriteAnim + f) * T, look, f, hurt);
            }
    return s;
}

} // namespace

platform::ImageList DrawTileSet() {
    platform::ImageList set = starter::DrawTileSet();
    const Surface& grass = set.Items[starter::Grass].Picture;
    // One item is added for each number from StaticTileCount up to ExtraTileEnd, in that order,
    // after the starter tiles.
    for (int n = starter::StaticTileCount; n < ExtraTileEnd; ++n) {
        platform::ImageListItem item;
        item.Picture = Blank(T, T);
        Surface& s = item.Picture;
        switch (static_cast<ExtraTile>(n)) {
        case BridgeAcross: DrawBridge(s, false); break;
        case BridgeAlong: DrawBridge(s, true); break;
        // Fence and Rock are drawn over a copy of the starter grass; Pillar and Well are drawn
        // over cobble.
        case Fence:
            CopyTile(grass, s);
            DrawFence(s);
            break;
        case ForestFloor: DrawForestFloor(s); break;
        case Cobble: DrawCobble(s); break;
        case Rock:
            CopyTile(grass, s);
            DrawRock(s);
            break;
        case Pillar:
            DrawCobble(s);
            DrawPillar(s);
            break;
        case Well:
            DrawCobble(s);
            DrawWell(s);
            break;
        // The loop stops before ExtraTileEnd, so this case only completes the switch.
        case ExtraTileEnd: break;
        }
        // Any pixel left magenta by the drawing is shown as transparent.
        item.Picture.TransparentColor = platform::kMagenta;
        item.Transparent = true;
        set.Items.push_back(std::move(item));
    }
    return set;
}

const char* SheetFile(int n) {
    static const char* const names[SheetCount] = {"hero.bmp",   "mara.bmp",  "elder.bmp",
                                                  "miller.bmp", "slime.bmp", "keeper.bmp"};
    // Sheet numbers run from 1. Any number outside 1 to SheetCount gives an empty name.
    return n >= 1 && n <= SheetCount ? names[n - 1] : "";
}

Surface DrawSheet(int n) {
    switch (n) {
    case HeroSheet: return starter::DrawSpriteSheet(starter::Look::Hero);
    case MaraSheet: return starter::DrawSpriteSheet(starter::Look::Villager);
    // Elder, Miller and Keeper are the villager sheet recoloured. Mara keeps the villager colours
    // unchanged.
    case ElderSheet:
        return Recolour({{206, 206, 214},
                         {156, 156, 168},
                         {122, 72, 164},
                         {88, 50, 124},
                         {226, 192, 88},
                         {96, 62, 126},
                         {76, 46, 100}});
    case MillerSheet:
        return Recolour({{120, 70, 36},
                         {86, 48, 24},
                         {228, 224, 206},
                         {184, 178, 158},
                         {150, 110, 60},
                         {70, 96, 150},
                         {52, 74, 120}});
    case SlimeSheet: return DrawSlime();
    case KeeperSheet:
        return Recolour({{40, 36, 44},
                         {24, 22, 28},
                         {52, 148, 160},
                         {34, 104, 116},
                         {230, 210, 140},
                         {232, 232, 236},
                         {190, 190, 200}});
    // An unknown sheet number gives a single tile, all magenta and so fully transparent.
    default: return Blank(T, T);
    }
}

} // namespace tools::bundled
