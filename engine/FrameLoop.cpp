// One frame: deaths, the tile pass, composition, input, the status display, balloons,
// the flip. The steps run in this order in every frame.

#include <algorithm>
#include <string>

#include "engine/Form1.h"
#include "platform/Log.h"

using platform::kMagenta;
using platform::Rect;

namespace {

constexpr uint32_t kHudTextColour = 0xFFFFFF;     // the window font is white
constexpr uint32_t kBalloonTextColour = 0x000000; // balloons write in black
constexpr int kBalloonBandHeight = 64;
constexpr int kBalloonBandY = 244;
// Where a talking sprite's portrait is taken from in its sheet.
constexpr Rect kPortrait{96, 0, 112, 0};
// The stats countdown starts over at this many frames.
constexpr int16_t kStatsFrames = 100;
// Layer 3 is drawn only while the player's cell in it holds this code.
constexpr int kLayer3Offset = 1600;

} // namespace

void TForm1::DXTimer1Timer() {
    platform::Surface& back = Platform.BackBuffer();
    // 1. Nothing at all while the drawing area cannot draw.
    if (!Platform.CanDraw() || TileSize == 0) return;
    const int T = TileSize;
    const int F = T * 20;
    const Rect field{0, 0, F, F};

    // 2. A fresh status overlay.
    HudSurface.Fill(kMagenta);

    // 3. Deaths: the piece runs while the sprite is still active. A sprite whose piece
    // fails is deactivated all the same, so the same error does not return every frame.
    for (int n = 1; n <= kMaxSprites; ++n) {
        Sprite& s = Sprites[n];
        if (s.HP <= 0 && s.Active == 1) {
            try {
                RunEvent(s.Script, "onDie");
            } catch (...) {
                Sprites[n].Active = 0;
                throw;
            }
            Sprites[n].Active = 0;
        }
    }

    // 4. Tile pass. Layer surfaces are not cleared between frames.
    for (int L = 1; L <= 3; ++L) DrawTileLayer(L);

    // 5. Composition.
    back.Draw(0, 0, LayerSurfaces[1], field, false);
    DrawSprites();
    back.Draw(0, 0, LayerSurfaces[2], field, true);
    {
        // The over-layer shows only while the player's cell in layer 3 is empty. The
        // cell is read at its computed offset, also for a player just outside the field.
        const int c = Sprites[1].X / T, r = Sprites[1].Y / T;
        if (MapBlock.Int16At(kLayer3Offset + 2L * (20L * c + r)) == EmptyTile)
            back.Draw(0, 0, LayerSurfaces[3], field, true);
    }

    // 6. Input.
    InputStep();

    // 7. Stats display.
    if (StatsShown) {
        const Sprite& p = Sprites[1];
        const auto line = [&](int y, const std::string& text) {
            HudSurface.TextOut(0, y, text, platform::FontFace::Window, kHudTextColour);
        };
        line(0, "HP: " + std::to_string(p.HP));
        line(10, "SP: " + std::to_string(p.SP));
        line(20, "Strength: " + std::to_string(p.Strength));
        line(30, "Dexterity: " + std::to_string(p.Dexterity));
        line(40, "Magic: " + std::to_string(p.Magic));
        line(50, "Current Spell: " + Spells[1].Name + " - " + std::to_string(Spells[1].Cost));
        StatsCountdown = static_cast<int16_t>(StatsCountdown - 1);
    }

    // 8. Title, or the reset when the countdown has run out.
    if (StatsCountdown > 0) {
        HudSurface.TextOut(0, F - 25, MapBlock.MapTitle(), platform::FontFace::Window, kHudTextColour);
    } else {
        HudSurface.Fill(kMagenta);
        StatsShown = false;
        StatsCountdown = kStatsFrames;
    }

    // 9. Bars straight onto the back buffer, one pixel per point.
    const Rect gauge{0, 0, 96, 13};
    if (Sprites[1].SP > 0) back.StretchDraw(Rect{120, F - 12, 120 + Sprites[1].SP, F}, Gauges[1], gauge);
    if (Sprites[1].HP > 0) back.StretchDraw(Rect{0, F - 12, Sprites[1].HP, F}, Gauges[2], gauge);

    // 10. Bar labels.
    HudSurface.TextOut(40, F - 12, "HP", platform::FontFace::Window, kHudTextColour);
    HudSurface.TextOut(160, F - 12, "SP", platform::FontFace::Window, kHudTextColour);

    // 11. The message line.
    ShowMsg();

    // 12. The overlay onto the back buffer.
    back.Draw(0, 0, HudSurface, field, true);

    // 13. Talk balloons, the higher sprite number on top. Each talker starts from the
    // picture as loaded, so the balloon shows one portrait and one text, never a pile of
    // every text written before.
    for (int n = 1; n <= kMaxSprites; ++n) {
        const Sprite& s = Sprites[n];
        if (s.Talking != 1) continue;
        BalloonSurface = BalloonPicture;
        const int band = std::min(BalloonSurface.Width(), F);
        BalloonSurface.TextOut(33, 1, s.TalkText, platform::FontFace::SmallFonts, kBalloonTextColour);
        BalloonSurface.Draw(0, 0, SpriteSheets[n], Rect{kPortrait.Left, 0, kPortrait.Right, T}, true);
        back.Draw(0, kBalloonBandY, BalloonSurface, Rect{0, 0, band, kBalloonBandHeight}, true);
    }

    // 14. Flip.
    Platform.Flip();

    // 15.
    SetLabel(1, std::to_string(StatsCountdown));

    // 16. The player's SP are capped at the end of every frame.
    if (Sprites[1].SP > 100) Sprites[1].SP = 100;
}

// A static tile drawn onto its cell leaves that cell as drawing it again would: a copy,
// keyed or not, of the same picture over its own result changes no pixel. So a cell whose
// static tile the pass drew last time is left alone while the layer has not been touched
// since (a map load's fill, a new size or anything else drawing on it changes its
// stamp), the code, the picture (a tile set change gives new stamps), its transparency
// and the tile size are the same. Animated tiles draw every frame and leave their cell
// unknown. A picture larger than a cell spills onto cells drawn after it, so from such a
// tile on, the rest of the layer is drawn in full.
void TForm1::DrawTileLayer(int L) {
    const int T = TileSize;
    platform::Surface& layer = LayerSurfaces[L];
    DrawnLayer& drawn = DrawnLayers[static_cast<size_t>(L)];
    bool reuse = drawn.layerStamp == layer.Stamp() && drawn.tileSize == T;
    if (!reuse) {
        drawn.cells.fill(DrawnTile{});
        drawn.tileSize = T;
    }
    for (int c = 0; c < 20; ++c)
        for (int r = 0; r < 20; ++r) {
            const int16_t code = MapBlock.Layer(L, c, r);
            if (code == EmptyTile) continue;
            DrawnTile& cell = drawn.cells[static_cast<size_t>(c * 20 + r)];
            if (code < 1000) {
                if (code < 0 || code >= Tileset.Count()) {
                    // A code with no picture draws nothing; logged once per map.
                    cell = DrawnTile{};
                    platform::LogOnce(TileLogKey(code), "map " + CurrentMap + ": tile code " + std::to_string(code) +
                                                            " names no picture of the tile set");
                    continue;
                }
                const platform::ImageListItem& item = Tileset.Items[static_cast<size_t>(code)];
                const platform::Surface& picture = item.Picture;
                const uint32_t key = picture.TransparentColor & 0xFFFFFF;
                if (reuse && cell.picture == picture.Stamp() && cell.code == code && cell.key == key &&
                    cell.transparent == item.Transparent)
                    continue;
                Tileset.Draw(layer, code, c * T, r * T);
                if (picture.Width() <= T && picture.Height() <= T) {
                    cell = DrawnTile{picture.Stamp(), key, code, item.Transparent};
                } else {
                    cell = DrawnTile{};
                    reuse = false;
                }
                continue;
            }
            cell = DrawnTile{};
            const int n = code - 999;
            if (n > 32 || AnimTiles[n].Empty()) {
                platform::LogOnce(TileLogKey(code), "map " + CurrentMap + ": tile code " + std::to_string(code) +
                                                        " names no animated tile");
                continue;
            }
            // With Anim 0 or less (image.txt) the frame counts on for ever; a frame
            // past any picture's width draws nothing, however far it got.
            const int64_t left = int64_t(AnimFrame) * T;
            if (left < INT32_MIN || left + T > INT32_MAX) continue;
            layer.Draw(c * T, r * T, AnimTiles[n], Rect{int(left), 0, int(left) + T, T}, true);
        }
    drawn.layerStamp = layer.Stamp();
}

void TForm1::ShowMsg() {
    if (MessageTime > 0) {
        HudSurface.TextOut(0, TileSize * 20 - 35, MessageText, platform::FontFace::Window, kHudTextColour);
        --MessageTime;
    }
}
