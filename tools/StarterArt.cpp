// The starter game's pictures and sound. Everything is computed from coordinates and
// repeatable noise, so every run of new-game writes the same files.

#include "tools/StarterArt.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tools/PixelArt.h"

namespace tools::starter {

using art::Mix;
using art::Noise;
using art::Put;
using art::Rgb;
using platform::Surface;

namespace {

// Draws the starter game's pictures and its one sound in code: the static tiles, the animated
// tiles as strips of kAnimFrames frames, a sprite sheet per Look with a hurt copy, the talk
// balloon, the two gauges and the fire bolt in four directions. Each Draw helper paints one T by T
// tile at an offset (ox, oy) into a surface that Blank has filled with the magenta key. Several
// helpers build on others (trunk and flowers on grass, torch on wall, campfire on path, lily on
// water), so call order matters because later pixels overwrite earlier ones. All variation comes
// from art::Noise with fixed seeds.
constexpr int T = kTileSize;
constexpr double kPi = 3.14159265358979323846;

// A fresh surface of the given size, all colour key.
Surface Blank(int w, int h) {
    Surface s;
    s.SetSize(w, h);
    s.Fill(platform::kMagenta);
    return s;
}

// ---------------------------------------------------------------- ground and plants

void DrawGrass(Surface& s, int ox, int oy, uint32_t seed = 11) {
    const Rgb mid{88, 164, 72}, dark{70, 140, 58}, light{112, 186, 88}, blade{142, 206, 104};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Soft blotches of 4 x 4 under a fine speckle.
            Rgb c = Mix(mid, dark, Noise(x / 4, y / 4, seed + 1) * 0.45);
            // Full-resolution noise overrides the blotch colour: values below 0.16 force the dark
            // shade and values above 0.9 the light one.
            const double n = Noise(x, y, seed);
            if (n < 0.16) c = dark;
            else if (n > 0.9) c = light;
            Put(s, ox + x, oy + y, c);
        }
    // Blades start at row 1 because each one also lights the pixel above it, which would fall
    // outside the tile on row 0. The seed parameter lets DrawFlowers pass its own seed for a
    // different pattern.
    for (int y = 1; y < T; ++y)
        for (int x = 0; x < T; ++x)
            if (Noise(x, y, seed + 2) < 0.05) {
                Put(s, ox + x, oy + y, blade);
                Put(s, ox + x, oy + y - 1, light);
            }
}

void DrawPath(Surface& s, int ox, int oy) {
    const Rgb base{198, 166, 112}, dark{178, 146, 96}, light{216, 188, 136};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double n = Noise(x, y, 21);
            Put(s, ox + x, oy + y, n < 0.22 ? dark : n > 0.9 ? light : base);
        }
    // Each pebble is a 2 x 2 block, grey on top and brown below. No coordinate exceeds 14, so x +
    // 1 and y + 1 stay within 16 pixels.
    const int pebbles[][2] = {{3, 5}, {11, 2}, {7, 11}, {13, 13}, {1, 14}};
    for (const auto& p : pebbles) {
        Put(s, ox + p[0], oy + p[1], {158, 150, 140});
        Put(s, ox + p[0] + 1, oy + p[1], {188, 180, 170});
        Put(s, ox + p[0], oy + p[1] + 1, {150, 122, 80});
        Put(s, ox + p[0] + 1, oy + p[1] + 1, {160, 132, 88});
    }
}

// Drawn over water just below grass: a grass lip, a sandy bank and a line of foam.
void DrawShore(Surface& s, int ox, int oy) {
    const Rgb grass{88, 164, 72}, grassDark{66, 132, 54}, sand{226, 206, 146}, sandDark{204, 182, 124},
        foam{236, 244, 250};
    for (int x = 0; x < T; ++x) {
        // The grass lip is 3 or 4 rows deep and is decided for each pair of columns (x / 2), so
        // its edge steps in 2-pixel runs. Sand, darker sand and a broken foam row follow below it,
        // and the rows further down stay as key colour.
        const int lip = 3 + (Noise(x / 2, 0, 31) < 0.5 ? 1 : 0);
        for (int y = 0; y < lip; ++y) Put(s, ox + x, oy + y, Noise(x, y, 32) < 0.25 ? grassDark : grass);
        Put(s, ox + x, oy + lip, sand);
        Put(s, ox + x, oy + lip + 1, sandDark);
        if (Noise(x, 1, 33) > 0.3) Put(s, ox + x, oy + lip + 2, foam);
    }
}

void DrawWall(Surface& s, int ox, int oy, uint32_t seed = 41) {
    const Rgb mortar{94, 90, 100}, stone{148, 144, 154};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Bricks are 8 wide and 4 high, with their last row and column as mortar, and odd rows
            // shift by 4 so the joints alternate. For example, y 5 is in row 1 with shift 4, so x
            // 3 is a joint because (3 + 4) % 8 == 7.
            const int row = y / 4, shift = (row % 2) * 4;
            const bool joint = y % 4 == 3 || (x + shift) % 8 == 7;
            if (joint) {
                Put(s, ox + x, oy + y, mortar);
                continue;
            }
            // Each brick its own shade, a lit top edge and a fine grain.
            const int brick = (x + shift) / 8;
            // Noise taken at the brick's own coordinates gives one shade factor for the whole
            // brick.
            Rgb c = art::Scale(stone, 0.9 + 0.2 * Noise(brick, row, seed));
            if (y % 4 == 0) c = Mix(c, {200, 198, 206}, 0.35);
            c = Mix(c, {110, 106, 116}, Noise(x, y, seed + 1) * 0.25);
            Put(s, ox + x, oy + y, c);
        }
}

void DrawTrunk(Surface& s, int ox, int oy) {
    DrawGrass(s, ox, oy);
    // The crown's shadow around the foot of the tree.
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // An ellipse centred at (7.5, 13.5) with radii 6.5 by 2.6 darkens the pixels to 72%.
            // Reading them back with Get scales the grass that DrawGrass drew instead of painting
            // a flat colour.
            const double dx = (x - 7.5) / 6.5, dy = (y - 13.5) / 2.6;
            if (dx * dx + dy * dy < 1) Put(s, ox + x, oy + y, art::Scale(art::Get(s, ox + x, oy + y), 0.72));
        }
    // The trunk fills columns 6 to 9 in rows 0 to 13, with one bark colour per column running
    // dark, light, lighter, dark.
    const Rgb bark[4] = {{78, 52, 30}, {112, 78, 46}, {136, 98, 60}, {92, 62, 36}};
    for (int y = 0; y < 14; ++y)
        for (int x = 6; x < 10; ++x) {
            Rgb c = bark[x - 6];
            if (Noise(x, y, 51) < 0.18) c = art::Scale(c, 0.8);
            Put(s, ox + x, oy + y, c);
        }
    // Roots spreading into the grass.
    Put(s, ox + 5, oy + 12, bark[0]);
    Put(s, ox + 5, oy + 13, bark[3]);
    Put(s, ox + 4, oy + 13, bark[0]);
    Put(s, ox + 10, oy + 12, bark[3]);
    Put(s, ox + 10, oy + 13, bark[0]);
    Put(s, ox + 11, oy + 13, bark[0]);
    // Row 14 closes the foot of the trunk in the darkest bark.
    for (int x = 6; x < 10; ++x) Put(s, ox + x, oy + 14, bark[0]);
}

// A round leafy shape with light from the top left, ragged at the edge.
void DrawLeaves(Surface& s, int ox, int oy, double cx, double cy, double rx, double ry, Rgb dark, Rgb light,
                Rgb outline, uint32_t seed) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Distances are measured from pixel centres in units of the radii, so d below 1 is
            // inside the ellipse. Noise adds up to plus or minus 0.08 to roughen the rim.
            const double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            const double d = std::sqrt(dx * dx + dy * dy) + (Noise(x, y, seed) - 0.5) * 0.16;
            if (d > 1) continue;
            // Light falls off along dx + dy, so the top left, where both are negative, is
            // brightest.
            const double lit = 0.55 - (dx + dy) * 0.35 + (Noise(x / 3, y / 3, seed + 1) - 0.5) * 0.45;
            Rgb c = Mix(dark, light, lit);
            if (Noise(x, y, seed + 2) < 0.12) c = art::Scale(c, 0.82);
            // The outline is applied after shading, so the outer band (d above 0.86) is always
            // outline colour.
            if (d > 0.86) c = outline;
            Put(s, ox + x, oy + y, c);
        }
}

void DrawCrown(Surface& s, int ox, int oy) {
    // A near-full-tile ellipse, so the crown covers almost the whole tile and only the ragged
    // corners stay key colour.
    DrawLeaves(s, ox, oy, 8, 8.3, 8, 7.8, {34, 94, 42}, {104, 178, 76}, {26, 66, 32}, 61);
}

void DrawBush(Surface& s, int ox, int oy) {
    // The bush sits lower (centre y 9.5) and flatter than the crown. Each berry gets a pale
    // highlight on the pixel above it.
    DrawLeaves(s, ox, oy, 8, 9.5, 7.5, 6.5, {36, 98, 44}, {86, 156, 68}, {24, 62, 30}, 71);
    const int berries[][2] = {{5, 8}, {10, 7}, {8, 12}, {11, 11}, {4, 11}};
    for (const auto& b : berries) {
        Put(s, ox + b[0], oy + b[1], {200, 40, 56});
        Put(s, ox + b[0], oy + b[1] - 1, {246, 120, 130});
    }
}

void DrawRoof(Surface& s, int ox, int oy) {
    const Rgb clay{182, 72, 50}, dark{128, 46, 34}, edge{152, 58, 42}, lit{214, 106, 78};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // Roof tiles are 8 wide and 4 high, with odd bands shifted by 4. The bottom row is
            // dark, the left column is an edge and the top row is lit, tested in that order so the
            // dark row wins at the corners.
            const int band = y / 4, lx = (x + (band % 2) * 4) % 8, ly = y % 4;
            Rgb c = clay;
            if (ly == 3) c = dark;
            else if (lx == 0) c = edge;
            else if (ly == 0) c = lit;
            c = Mix(c, dark, Noise(x, y, 81) * 0.18);
            Put(s, ox + x, oy + y, c);
        }
}

void DrawFlowers(Surface& s, int ox, int oy) {
    DrawGrass(s, ox, oy, 91);
    struct Flower {
        int X, Y;
        Rgb Petal, Heart;
    };
    const Flower flowers[] = {{3, 3, {232, 72, 84}, {250, 210, 70}},
                              {11, 2, {250, 224, 84}, {226, 136, 40}},
                              {12, 10, {246, 246, 240}, {250, 204, 60}},
                              {5, 11, {174, 112, 224}, {250, 230, 120}},
                              {8, 7, {246, 246, 240}, {250, 204, 60}}};
    for (const Flower& f : flowers) {
        Put(s, ox + f.X, oy + f.Y + 2, {54, 116, 44});
        Put(s, ox + f.X - 1, oy + f.Y, f.Petal);
        Put(s, ox + f.X + 1, oy + f.Y, f.Petal);
        Put(s, ox + f.X, oy + f.Y - 1, f.Petal);
        Put(s, ox + f.X, oy + f.Y + 1, f.Petal);
        Put(s, ox + f.X, oy + f.Y, f.Heart);
    }
}

void DrawFloor(Surface& s, int ox, int oy) {
    const Rgb wood{176, 126, 78}, seam{110, 74, 44}, lit{196, 146, 94};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const int band = y / 4, ly = y % 4;
            Rgb c = ly == 0 ? lit : wood;
            c = Mix(c, seam, Noise(x / 3, y, 101) * 0.25);
            // Each 4-row plank has a seam on its last row and one butt joint at column (band * 5 +
            // 3) % 16. Bands 0 to 3 give columns 3, 8, 13 and 2.
            if (ly == 3 || x == (band * 5 + 3) % 16) c = seam;
            Put(s, ox + x, oy + y, c);
        }
}

// ---------------------------------------------------------------- water and fire

void DrawWater(Surface& s, int ox, int oy, int frame) {
    const Rgb deep{52, 106, 190}, water{62, 122, 206}, crest{152, 202, 244}, trough{102, 162, 230};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) Put(s, ox + x, oy + y, Mix(water, deep, Noise(x / 2, y / 2, 111) * 0.6));
    // Two rows of ripples, each moving 4 px per frame: after 4 frames they are back.
    for (int band = 0; band < 2; ++band) {
        const int y = 3 + 8 * band;
        for (int x = 0; x < T; ++x) {
            // phase runs from 0 to 15 along the row. The crest covers phases 0 to 4, and the
            // trough row below covers 1 to 5. The second band is offset by 8 so the two ripple
            // rows do not line up.
            const int phase = (x + 4 * frame + 8 * band) & 15;
            if (phase < 5) Put(s, ox + x, oy + y, crest);
            if (phase >= 1 && phase < 6) Put(s, ox + x, oy + y + 1, trough);
        }
    }
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x)
            if (Noise(x, y, 112 + frame) > 0.985) Put(s, ox + x, oy + y, {232, 246, 255});
}

void DrawLily(Surface& s, int ox, int oy, int frame) {
    DrawWater(s, ox, oy, frame);
    // The pad bobs down half a pixel in frame 2 only, while the flower below keeps its fixed
    // pixels.
    const double cx = 8, cy = 9 + (frame == 2 ? 0.5 : 0), r = 4.6;
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A wedge to the right of the centre (|dy| < 0.45 dx) is cut out to give the pad its
            // notch. The outermost pixel of radius is a darker rim.
            if (d > r || (dx > 0 && std::abs(dy) < dx * 0.45)) continue;
            Put(s, ox + x, oy + y, d > r - 1 ? Rgb{50, 116, 48} : Rgb{74, 152, 64});
        }
    const int fx = 7, fy = 8;
    const Rgb petal{244, 170, 206};
    Put(s, ox + fx - 1, oy + fy, petal);
    Put(s, ox + fx + 1, oy + fy, petal);
    Put(s, ox + fx, oy + fy - 1, petal);
    Put(s, ox + fx, oy + fy + 1, petal);
    Put(s, ox + fx, oy + fy, {250, 222, 92});
}

// A flickering tongue of fire standing on (cx, baseY), tapering upwards.
void DrawFlame(Surface& s, int ox, int oy, double cx, int baseY, double height, double halfWidth, int frame,
               uint32_t seed) {
    // Rows run upward from baseY: t is 0 at the base and reaches 1 at the tip, and the break stops
    // at the first row past height. The sway grows with t, so the base stays put while the tip
    // moves with frame and seed.
    for (int y = baseY; y > baseY - height - 1; --y) {
        const double t = (baseY - y) / height;
        if (t > 1) break;
        const double sway = std::sin(t * 3.0 + frame * 1.7 + seed) * t * 1.2;
        // Width narrows as t to the power 1.6. The added 0.35 keeps the tip about a pixel wide,
        // and the column scan reaches 2 pixels past halfWidth to cover the sway of at most 1.2.
        const double w = halfWidth * (1 - std::pow(t, 1.6)) + 0.35;
        for (int x = int(cx - halfWidth - 2); x <= int(cx + halfWidth + 2); ++x) {
            const double d = std::abs(x + 0.5 - (cx + sway)) / w;
            if (d > 1) continue;
            // Heat falls with distance from the centre line and with height, plus noise. The
            // thresholds 0.62, 0.42 and 0.22 split it into white, yellow, orange and red.
            const double heat = (1 - d) * (1 - 0.5 * t) + (Noise(x, y, seed * 7 + frame) - 0.5) * 0.3;
            const Rgb c = heat > 0.62   ? Rgb{255, 246, 190}
                          : heat > 0.42 ? Rgb{255, 208, 64}
                          : heat > 0.22 ? Rgb{248, 132, 32}
                                        : Rgb{208, 56, 24};
            Put(s, ox + x, oy + y, c);
        }
    }
}

// Warms the pixels around (cx, cy) with firelight of the given strength.
void Glow(Surface& s, int ox, int oy, double cx, double cy, double radius, double strength, Rgb light) {
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // The blend falls linearly from strength at the centre to 0 at radius and mixes into
            // the pixel already there, so a glow must come after its background.
            const double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
            if (d < radius)
                Put(s, ox + x, oy + y, Mix(art::Get(s, ox + x, oy + y), light, (1 - d / radius) * strength));
        }
}

void DrawTorch(Surface& s, int ox, int oy, int frame) {
    // frame indexes these tables directly, so it must be below kAnimFrames.
    static const double flicker[kAnimFrames] = {0.3, 0.42, 0.34, 0.22};
    static const int grow[kAnimFrames] = {0, 1, 0, -1};
    DrawWall(s, ox, oy);
    Glow(s, ox, oy, 8, 5, 7, flicker[frame], {255, 190, 90});
    for (int y = 7; y < 12; ++y) {
        Put(s, ox + 7, oy + y, {126, 84, 42});
        Put(s, ox + 8, oy + y, {96, 62, 32});
    }
    for (int x = 6; x < 10; ++x) Put(s, ox + x, oy + 11, {64, 64, 72});
    Put(s, ox + 6, oy + 12, {48, 48, 54});
    Put(s, ox + 9, oy + 12, {48, 48, 54});
    // The flame stands on row 7, the top of the handle, and is 5 to 7 pixels tall depending on the
    // frame.
    DrawFlame(s, ox, oy, 8, 7, 6 + grow[frame], 2.4, frame, 3);
}

void DrawCampfire(Surface& s, int ox, int oy, int frame) {
    static const int grow[kAnimFrames] = {0, 2, 1, -1};
    DrawPath(s, ox, oy);
    // The glow strength alternates between 0.28 on even frames and 0.33 on odd ones.
    Glow(s, ox, oy, 8, 11, 8, 0.28 + 0.05 * (frame % 2), {255, 170, 80});
    // A ring of stones and two crossed logs.
    for (int i = 0; i < 8; ++i) {
        const double a = i * kPi / 4;
        // Eight stones at 45-degree steps on an ellipse with radii 6 and 2.5 around (7.5, 12),
        // each with a lighter pixel above it.
        const int x = int(std::lround(7.5 + 6 * std::cos(a))), y = int(std::lround(12 + 2.5 * std::sin(a)));
        Put(s, ox + x, oy + y, {124, 120, 116});
        Put(s, ox + x, oy + y - 1, {170, 166, 160});
    }
    for (int i = 0; i < 8; ++i) {
        // Two 8-pixel logs, one falling and one rising a row every two columns, so they cross in
        // the middle.
        Put(s, ox + 4 + i, oy + 13 - i / 2, {110, 70, 36});
        Put(s, ox + 4 + i, oy + 10 + i / 2, {88, 54, 28});
    }
    // The three flames read the grow table at different offsets, with % 4 wrapping the index, so
    // they do not rise and fall together.
    DrawFlame(s, ox, oy, 6, 12, 5 + grow[(frame + 1) % 4], 1.8, frame, 5);
    DrawFlame(s, ox, oy, 10, 12, 5 + grow[(frame + 2) % 4], 1.8, frame, 6);
    DrawFlame(s, ox, oy, 8, 12, 9 + grow[frame], 2.6, frame, 7);
}

void DrawCrystal(Surface& s, int ox, int oy, int frame) {
    static const double pulse[kAnimFrames] = {0.2, 0.45, 0.7, 0.45};
    DrawGrass(s, ox, oy);
    Glow(s, ox, oy, 8, 8, 8, pulse[frame] * 0.6, {150, 236, 246});
    for (int x = 4; x < 12; ++x) Put(s, ox + x, oy + 14, art::Scale(art::Get(s, ox + x, oy + 14), 0.7));
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            // The gem is a diamond where the sum of scaled distances is below 1, with half-widths
            // 3.6 and 6.6. Its left half is light, its right half shaded, with a middle column
            // between them and an outline for d above 0.8. The whole gem whitens with the pulse.
            const double d = std::abs(x + 0.5 - 8) / 3.6 + std::abs(y + 0.5 - 7.5) / 6.6;
            if (d > 1) continue;
            Rgb c = x < 8 ? Rgb{170, 236, 250} : Rgb{90, 180, 222};
            if (x == 8) c = {130, 212, 240};
            if (d > 0.8) c = {40, 110, 152};
            Put(s, ox + x, oy + y, Mix(c, {240, 255, 255}, pulse[frame] * 0.3));
        }
    // A glint shows only in frames 1 and 2 and is larger in frame 2, where the pulse peaks.
    if (frame == 1 || frame == 2) {
        Put(s, ox + 6, oy + 4, {255, 255, 255});
        if (frame == 2) {
            Put(s, ox + 5, oy + 4, {220, 250, 255});
            Put(s, ox + 6, oy + 3, {220, 250, 255});
        }
    }
}

// What the spell leaves of a marked tile: scorched earth, embers and flames.
void DrawBurn(Surface& s, int ox, int oy, int frame) {
    static const int grow[kAnimFrames] = {0, 2, -1, 1};
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) {
            const double n = Noise(x, y, 121);
            Rgb c = n < 0.3 ? Rgb{44, 32, 26} : n > 0.86 ? Rgb{98, 90, 84} : Rgb{60, 44, 34};
            // Ember pixels stay at the same places in every frame, while their colour flips
            // between two reds from frame to frame.
            if (Noise(x, y, 122) > 0.93) c = Noise(x, y, 123 + frame) < 0.5 ? Rgb{240, 112, 32} : Rgb{176, 60, 22};
            Put(s, ox + x, oy + y, c);
        }
    DrawFlame(s, ox, oy, 4, 15, 8 + grow[(frame + 1) % 4], 2.2, frame, 11);
    DrawFlame(s, ox, oy, 12.5, 15, 7 + grow[(frame + 3) % 4], 2.0, frame, 12);
    DrawFlame(s, ox, oy, 8.5, 14, 11 + grow[frame], 2.8, frame, 13);
}

// ---------------------------------------------------------------- people

// Letters of the sprite frames: O outline, H/h hair, S/s skin, E eye, T/t tunic,
// B belt, P/p trousers, F boots.
const std::vector<std::string> kFacingDown[2] = {
    {"................", "......OOOO......", "....OOHHHHOO....", "...OHHHHHHhHO...", "...OHHSSSShHO...",
     "...OHSESSESsO...", "...OsSSSSSSsO...", "....OsSSSSsO....", "...OOtTTTTtOO...", "..OTOtTTTTtOTO..",
     "..OSOtTTTTtOSO..", "...OOBBBBBBOO...", "....OPPppPPO....", "....OPPOOPPO....", "....OFFOOFFO....",
     "................"},
    {"................", "......OOOO......", "....OOHHHHOO....", "...OHHHHHHhHO...", "...OHHSSSShHO...",
     "...OHSESSESsO...", "...OsSSSSSSsO...", "....OsSSSSsO....", "...OOtTTTTtOO...", "..OTOtTTTTtOTO..",
     "..OSOtTTTTtOSO..", "...OOBBBBBBOO...", "....OPPppPPO....", "....OPPOOPPO....", "....OFFOOPPO....",
     "........OFFO...."}};
// As with kFacingDown, there are two walking frames of 16 rows by 16 letters, and they differ only
// in the bottom rows, where one foot steps.
const std::vector<std::string> kFacingUp[2] = {
    {"................", "......OOOO......", "....OOHHHHOO....", "...OHHHHHHhHO...", "...OHHHHHHhHO...",
     "...OHHHHHHhHO...", "...OhHHHHHhhO...", "....OhhhhhhO....", "...OOtTTTTtOO...", "..OTOtTTTTtOTO..",
     "..OSOtTTTTtOSO..", "...OOBBBBBBOO...", "....OPPppPPO....", "....OPPOOPPO....", "....OFFOOFFO....",
     "................"},
    {"................", "......OOOO......", "....OOHHHHOO....", "...OHHHHHHhHO...", "...OHHHHHHhHO...",
     "...OHHHHHHhHO...", "...OhHHHHHhhO...", "....OhhhhhhO....", "...OOtTTTTtOO...", "..OTOtTTTTtOTO..",
     "..OSOtTTTTtOSO..", "...OOBBBBBBOO...", "....OPPppPPO....", "....OPPOOPPO....", "....OPPOOFFO....",
     "....OFFO........"}};
// The left-facing band of the sheet is also drawn from these rows.
const std::vector<std::string> kFacingRight[2] = {
    {"................", ".....OOOOO......", "....OHHHHHOO....", "...OHHHHHHHHO...", "...OHHHHSSSSO...",
     "...OHHHSSSESO...", "...OhHSSSSSSSO..", "....OhsSSSSOO...", "....OOtTTTtO....", "....OtTTTTTO....",
     "....OtTSSTTO....", "....OBBBBBBO....", "....OPPPPpPO....", ".....OPPPPO.....", ".....OFFFFO.....",
     "................"},
    {"................", ".....OOOOO......", "....OHHHHHOO....", "...OHHHHHHHHO...", "...OHHHHSSSSO...",
     "...OHHHSSSESO...", "...OhHSSSSSSSO..", "....OhsSSSSOO...", "....OOtTTTtO....", "....OtTTTTTO....",
     "....OtTSSTTO....", "....OBBBBBBO....", "....OPPPPpPO....", "...OPPO.OPPO....", "...OFFO.OFFFO...",
     "................"}};

// Look::Hero gets brown hair and a blue tunic. Every other look gets the fair hair and green tunic
// below.
std::map<char, Rgb> Palette(Look look) {
    if (look == Look::Hero)
        return {{'O', {30, 22, 22}},    {'H', {110, 64, 30}}, {'h', {78, 44, 20}},   {'S', {244, 206, 160}},
                {'s', {216, 168, 120}}, {'E', {32, 32, 44}},  {'T', {62, 112, 208}}, {'t', {44, 80, 160}},
                {'B', {138, 90, 42}},   {'P', {74, 64, 96}},  {'p', {58, 48, 80}},   {'F', {58, 40, 24}}};
    return {{'O', {34, 26, 20}},    {'H', {224, 194, 100}}, {'h', {184, 150, 68}}, {'S', {232, 186, 144}},
            {'s', {204, 152, 110}}, {'E', {32, 32, 44}},    {'T', {92, 160, 64}},  {'t', {62, 118, 44}},
            {'B', {200, 160, 96}},  {'P', {138, 106, 64}},  {'p', {112, 84, 48}},  {'F', {90, 58, 32}}};
}

// The same palette in pain: every colour washed towards red.
std::map<char, Rgb> HurtPalette(Look look) {
    std::map<char, Rgb> p = Palette(look);
    // The outline turns dark red, and every other letter moves 45% of the way towards bright red.
    for (auto& [letter, c] : p) c = letter == 'O' ? Rgb{96, 12, 12} : Mix(c, {236, 48, 40}, 0.45);
    return p;
}

// ---------------------------------------------------------------- the spell

// The fire bolt pointing right on a 96 x 48 canvas: its head at x 80, a tail that
// narrows and breaks up towards x 0. Returns false where the picture stays clear.
bool BoltPixel(int x, int y, Rgb& out) {
    // In the head (x >= 80), d is the distance from (80, 24) divided by radius 14. In the tail, it
    // is the vertical distance divided by a half-width that grows from 2 at x 0 to 14 at x 80,
    // following t to the power 1.3.
    const double headX = 80, midY = 24, headR = 14;
    double d;
    if (x >= headX) {
        d = std::hypot(x + 0.5 - headX, y + 0.5 - midY) / headR;
    } else {
        const double t = (x + 0.5) / headX;
        d = std::abs(y + 0.5 - midY) / (2 + 12 * std::pow(t, 1.3));
    }
    // tail is 1 at x 0 and 0 from x 90 on, so the noise added to d grows towards the thin end and
    // breaks up its edge.
    const double tail = 1 - std::min(1.0, x / 90.0);
    d += (Noise(x / 2, y / 2, 131) - 0.5) * (0.3 + 0.5 * tail);
    const double heat = 1 - d;
    // heat = 1 - d selects one of four colours. Below 0.1 the pixel can still become a spark.
    if (heat > 0.1) {
        out = heat > 0.7   ? Rgb{255, 250, 212}
              : heat > 0.5 ? Rgb{255, 222, 92}
              : heat > 0.3 ? Rgb{255, 152, 42}
                           : Rgb{226, 74, 26};
        return true;
    }
    // Sparks flying off the tail.
    if (x < headX && std::abs(y + 0.5 - midY) < 18 && Noise(x, y, 132) > 0.975) {
        out = {255, 200, 80};
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- sound helpers

int16_t Sample16(double v) {
    // Clamping first keeps the product within int16: 1.0 maps to 32767 and -1.0 to -32767.
    v = std::clamp(v, -1.0, 1.0);
    return int16_t(std::lround(v * 32767));
}

} // namespace

// n counts from 1; any other n, including 0, gets an empty name.
const char* AnimatedTileFile(int n) {
    static const char* const names[AnimatedTileCount] = {"water.bmp",    "lily.bmp",    "torch.bmp",
                                                         "campfire.bmp", "crystal.bmp", "burn.bmp"};
    return n >= 1 && n <= AnimatedTileCount ? names[n - 1] : "";
}

platform::ImageList DrawTileSet() {
    platform::ImageList set;
    // Each static tile is drawn on its own blank surface and marked transparent with the magenta
    // key, so pixels a drawer leaves unpainted, such as the crown's corners or the rows below the
    // shore, stay as key colour. The StaticTileCount case only completes the switch.
    for (int n = 0; n < StaticTileCount; ++n) {
        platform::ImageListItem item;
        item.Picture = Blank(T, T);
        Surface& s = item.Picture;
        switch (static_cast<StaticTile>(n)) {
        case Grass: DrawGrass(s, 0, 0); break;
        case Path: DrawPath(s, 0, 0); break;
        case Shore: DrawShore(s, 0, 0); break;
        case Wall: DrawWall(s, 0, 0); break;
        case Trunk: DrawTrunk(s, 0, 0); break;
        case Crown: DrawCrown(s, 0, 0); break;
        case Roof: DrawRoof(s, 0, 0); break;
        case Flowers: DrawFlowers(s, 0, 0); break;
        case Floor: DrawFloor(s, 0, 0); break;
        case Bush: DrawBush(s, 0, 0); break;
        case StaticTileCount: break;
        }
        item.Picture.TransparentColor = platform::kMagenta;
        item.Transparent = true;
        set.Items.push_back(std::move(item));
    }
    return set;
}

Surface DrawAnimatedTile(int n) {
    // All frames sit side by side in one strip, with frame f at x f * T. An unknown n leaves the
    // strip entirely key colour.
    Surface s = Blank(T * kAnimFrames, T);
    for (int f = 0; f < kAnimFrames; ++f) {
        const int ox = f * T;
        switch (n) {
        case Water: DrawWater(s, ox, 0, f); break;
        case Lily: DrawLily(s, ox, 0, f); break;
        case Torch: DrawTorch(s, ox, 0, f); break;
        case Campfire: DrawCampfire(s, ox, 0, f); break;
        case Crystal: DrawCrystal(s, ox, 0, f); break;
        case Burn: DrawBurn(s, ox, 0, f); break;
        default: break;
        }
    }
    return s;
}

Surface DrawSpriteSheet(Look look) {
    // The normal frames start at x 0 and the hurt copies at kHurtOffset. Each half is four bands
    // of kSpriteAnim frames.
    Surface s = Blank(kHurtOffset + 4 * kSpriteAnim * T, T);
    const std::map<char, Rgb> palettes[2] = {Palette(look), HurtPalette(look)};
    for (int hurt = 0; hurt < 2; ++hurt) {
        const int base = hurt * kHurtOffset;
        // f indexes the two-entry frame arrays, so kSpriteAnim must not exceed 2.
        for (int f = 0; f < kSpriteAnim; ++f) {
            // Bands of SpriteAnim frames: right, left, up, down.
            art::DrawRows(s, base + (0 * kSpriteAnim + f) * T, 0, kFacingRight[f], palettes[hurt]);
            // The left band reuses the right-facing rows and differs from the right band only by
            // the extra true argument to DrawRows.
            art::DrawRows(s, base + (1 * kSpriteAnim + f) * T, 0, kFacingRight[f], palettes[hurt], true);
            art::DrawRows(s, base + (2 * kSpriteAnim + f) * T, 0, kFacingUp[f], palettes[hurt]);
            art::DrawRows(s, base + (3 * kSpriteAnim + f) * T, 0, kFacingDown[f], palettes[hurt]);
        }
    }
    return s;
}

Surface DrawBalloon() {
    // Only the top of the picture shows (the engine draws a band from its corner), and
    // the text starts at x 33, y 1.
    const int w = 200, h = 20;
    // A 200 by 20 canvas. Its top-left T by T square is the portrait frame, with a one-pixel ink
    // border.
    Surface s = Blank(w, h);
    const Rgb ink{24, 24, 28}, paper{252, 252, 246}, frame{236, 232, 214};
    // The portrait's frame: the speaker's face is drawn over it.
    for (int y = 0; y < T; ++y)
        for (int x = 0; x < T; ++x) Put(s, x, y, (x == 0 || y == 0 || x == T - 1 || y == T - 1) ? ink : frame);
    // A rounded box from x 28 to the right edge, 17 rows high, and a tail towards the face.
    const int left = 28, right = w - 1, top = 0, bottom = 16, r = 4;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            // Each pixel is measured to the nearest point of the box shrunk by r, which rounds the
            // corners with radius 4 and gives d 0 along the flat sides. Pixels on a side, or with
            // d above r - 0.6, are ink.
            const int cx = x < left + r ? left + r : x > right - r ? right - r : x;
            const int cy = y < top + r ? top + r : y > bottom - r ? bottom - r : y;
            const double d = std::hypot(x - cx, y - cy);
            if (d > r + 0.4) continue;
            const bool edge = x == left || x == right || y == top || y == bottom || d > r - 0.6;
            Put(s, x, y, edge ? ink : paper);
        }
    // The tail runs from x 18 to 27 along row 8 and grows from 1 to 7 pixels tall (half = i / 3, 0
    // to 3), inked above and below. The ink point at x 17 and the paper over the box's left edge
    // in rows 5 to 12 join the tail to the box.
    for (int i = 0; i < 10; ++i) {
        const int x = left - 10 + i, half = i / 3;
        for (int y = 8 - half; y <= 8 + half; ++y) Put(s, x, y, paper);
        Put(s, x, 8 - half - 1, ink);
        Put(s, x, 8 + half + 1, ink);
    }
    Put(s, left - 11, 8, ink);
    for (int y = 5; y <= 12; ++y) Put(s, left, y, paper);
    return s;
}

Surface DrawGauge(bool spellPoints) {
    const int w = 96, h = 13;
    Surface s = Blank(w, h);
    const Rgb light = spellPoints ? Rgb{150, 200, 255} : Rgb{255, 156, 140};
    const Rgb dark = spellPoints ? Rgb{28, 58, 164} : Rgb{152, 18, 20};
    const Rgb rim = spellPoints ? Rgb{16, 22, 56} : Rgb{56, 10, 12};
    // Colour changes only down the bar, so it stays crisp however far it is stretched.
    for (int y = 0; y < h; ++y) {
        // Rows 1 to h - 2 go from light to dark: row 1 gives mix 0 and row 11 gives 1. Rows 2 and
        // 3 then get a highlight, and rows 0 and 12 are replaced by the rim.
        Rgb c = Mix(light, dark, (y - 1) / double(h - 3));
        if (y == 2 || y == 3) c = Mix(c, {255, 255, 255}, 0.45);
        if (y == 0 || y == h - 1) c = rim;
        for (int x = 0; x < w; ++x) Put(s, x, y, c);
    }
    return s;
}

Surface DrawSpellPicture() {
    Surface s = Blank(192, 96);
    Rgb c;
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 96; ++x) {
            // BoltPixel at 95 - x gives the mirror image for the left-pointing copy.
            if (BoltPixel(x, y, c)) Put(s, x, y, c);           // right: (0,0)-(96,48)
            if (BoltPixel(95 - x, y, c)) Put(s, x, 48 + y, c); // left: (0,48)-(96,96)
        }
    for (int v = 0; v < 96; ++v)
        for (int u = 0; u < 48; ++u) {
            // For the vertical copies the axes are swapped, so the 96-long bolt stands in a
            // 48-wide column. With 95 - v the head lands near the top; with v it lands near the
            // bottom.
            if (BoltPixel(95 - v, u, c)) Put(s, 96 + u, v, c); // up: (96,0)-(144,96)
            if (BoltPixel(v, u, c)) Put(s, 144 + u, v, c);     // down: (144,0)-(192,96)
        }
    return s;
}

platform::Wave MakeSpellSound() {
    platform::Wave w;
    w.SampleRate = 22050;
    w.Channels = 1;
    w.BitsPerSample = 16;
    const double seconds = 0.4;
    // 0.4 s at 22050 Hz gives 8820 samples, each stored as two bytes with the low byte first.
    const int n = int(w.SampleRate * seconds);
    w.Data.reserve(size_t(n) * 2);
    double phase = 0, crackle = 0;
    for (int i = 0; i < n; ++i) {
        const double t = double(i) / w.SampleRate;
        // A pitch falling from about 1300 Hz to 160 Hz, under a rough hiss of fire.
        const double freq = 160 + 1140 * std::exp(-6 * t);
        // Accumulating the phase keeps the wave continuous while the frequency changes, and
        // sin(phase * 0.5) adds a tone an octave lower.
        phase += 2 * kPi * freq / w.SampleRate;
        // crackle is low-passed noise: it keeps 70% of its previous value and adds 30% of fresh
        // noise scaled to plus or minus 1.
        crackle = crackle * 0.7 + (Noise(i, 0, 141) * 2 - 1) * 0.3;
        // A 12 ms linear attack, then a squared fall to 0 at 0.4 s. The three parts sum to at most
        // 1.25, and the 0.7 scaling below keeps that at 0.875.
        const double attack = std::min(1.0, t / 0.012);
        const double decay = std::pow(1 - t / seconds, 2);
        const double v = (0.55 * std::sin(phase) + 0.25 * std::sin(phase * 0.5) + 0.45 * crackle) * attack * decay;
        const int16_t sample = Sample16(v * 0.7);
        w.Data.push_back(uint8_t(uint16_t(sample) & 0xFF));
        w.Data.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    return w;
}

} // namespace tools::starter
