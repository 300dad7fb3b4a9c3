// Spells: the table from magic.txt, the strip a cast covers, the chance and size of a
// hit, and charging once per sound length.

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"
#include "world/WorldFixture.h"

namespace {

using worldtest::WorldFixture;

// This is the layer-2 code that every marked cell a cast covers turns into. SpellTiles looks for
// it.
constexpr int16_t kSpellTile = 1005;

class MagicTest : public WorldFixture {
protected:
    // Each test gets its own folder, named after the test, as DataDir, so one test's magic.txt is
    // never read by another. Loops call SetUp again for each case to start from a reset world.
    void SetUp() override {
        WorldFixture::SetUp();
        dir = testsupport::FreshDir("magic-" +
                                    std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        DataDir = dir + "/";
    }
    void WriteMagic(const std::string& text) { testsupport::WriteFile(dir + "/magic.txt", text); }

    // Spell 1 as start-up leaves it with no magic.txt, and the player ready to cast.
    void ReadySpell(int16_t power = 5, int16_t cost = 46) {
        // The defaults 5 and 46 match the single spell LoopMagic sets up when there is no
        // magic.txt. A sound length of 1 charges at most once a second.
        Spells[1].Power = power;
        Spells[1].Cost = cost;
        Sprites[1].Active = 1;
        Sprites[1].HP = 50;
        Sprites[1].SP = 100;
        form->SoundLen[1] = 1;
    }
    // Cells are turned into pixel positions by the tile size T, so the player stands exactly on
    // column c, row r.
    static void PlacePlayer(int T, int c, int r, int16_t facing) {
        Sprites[1].X = static_cast<int16_t>(c * T);
        Sprites[1].Y = static_cast<int16_t>(r * T);
        Sprites[1].Facing = facing;
    }
    // Collects every (column, row) of layer 2 that holds the spell tile, on the 20 by 20 grid.
    static std::set<std::pair<int, int>> SpellTiles() {
        std::set<std::pair<int, int>> cells;
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j)
                if (MapBlock.Layer(2, i, j) == kSpellTile) cells.insert({i, j});
        return cells;
    }
    // Both ranges are inclusive. c0 > c1 or r0 > r1 gives an empty set, which is how a case says
    // nothing is hit.
    static std::set<std::pair<int, int>> Cells(int c0, int c1, int r0, int r1) {
        std::set<std::pair<int, int>> cells;
        for (int i = c0; i <= c1; ++i)
            for (int j = r0; j <= r1; ++j) cells.insert({i, j});
        return cells;
    }

    std::string dir;
};

// --- LoopMagic ----------------------------------------------------------------------

TEST_F(MagicTest, NoMagicFileGivesOneDefaultSpell) {
    // The folder is fresh, so there is no magic.txt to read.
    form->LoopMagic();
    EXPECT_EQ(Spells[1].Name, "");
    EXPECT_EQ(Spells[1].SpellType, 2);
    EXPECT_EQ(Spells[1].Power, 5);
    EXPECT_EQ(Spells[1].Cost, 46);
    EXPECT_EQ(Spells[2].Power, 0);
    EXPECT_EQ(Spells[2].SpellType, 0);
}

// 40 entries are written, but only the first kMaxSpells are read. Type 256+k keeps its low 8 bits,
// giving k. Magic 37 gives Power 37/10+5 = 8, and Cost is ManaCost minus Power plus 1, e.g.
// 101-8+1 = 94 for spell 1.
TEST_F(MagicTest, ReadsTheFirst32SpellsOfTheFile) {
    std::string text = "[Info]\r\nMagicCount=40\r\n[Magic]\r\n";
    for (int k = 1; k <= 40; ++k) {
        const std::string n = std::to_string(k);
        text += "Name" + n + "=Spell " + n + "\r\nType" + n + "=" + std::to_string(256 + k) + "\r\nManaCost" + n + "=" +
                std::to_string(100 + k) + "\r\n";
    }
    WriteMagic(text);
    Sprites[1].Magic = 37; // Power = 37 div 10 + 5

    form->LoopMagic();

    for (int k = 1; k <= kMaxSpells; ++k) {
        SCOPED_TRACE("spell " + std::to_string(k));
        EXPECT_EQ(Spells[k].Name, "Spell " + std::to_string(k));
        EXPECT_EQ(Spells[k].SpellType, k); // the low 8 bits
        EXPECT_EQ(Spells[k].Power, 8);
        EXPECT_EQ(Spells[k].Cost, 100 + k - 8 + 1);
        EXPECT_EQ(Spells[k].Damage, 0);
    }
}

// Section and key names are matched in lower case too. $10002 keeps its low 16 bits, giving 2.
// 0xFFFF becomes -1 and fills nothing, as do 0 and -2. "junk" still leaves one spell filled.
TEST_F(MagicTest, TheSpellCountIsSigned16Bit) {
    struct Case {
        std::string count;
        int filled;
    };
    const std::vector<Case> cases = {{"0", 0}, {"-2", 0}, {"3", 3}, {"$10002", 2}, {"0xFFFF", 0}, {"junk", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("MagicCount=" + c.count);
        SetUp();
        WriteMagic("[info]\nmagiccount=" + c.count + "\n");
        form->LoopMagic();
        // A spell counts as filled when its Power is non-zero.
        for (int k = 1; k <= 4; ++k) EXPECT_EQ(Spells[k].Power != 0, k <= c.filled) << "spell " << k;
    }
}

// Power is Magic/10+5 with division truncated toward zero: 75 gives 12, -15 gives -1+5 = 4, and -9
// gives 0+5 = 5. Cost is 30 minus Power plus 1.
TEST_F(MagicTest, PowerFollowsThePlayersMagicTruncated) {
    struct Case {
        int16_t magic;
        int16_t power;
    };
    for (const Case& c : std::vector<Case>{{0, 5}, {9, 5}, {10, 6}, {75, 12}, {-15, 4}, {-9, 5}}) {
        SCOPED_TRACE("Magic " + std::to_string(c.magic));
        SetUp();
        WriteMagic("[Magic]\nManaCost1=30\n");
        Sprites[1].Magic = c.magic;
        form->LoopMagic();
        EXPECT_EQ(Spells[1].Power, c.power);
        EXPECT_EQ(Spells[1].Cost, 30 - c.power + 1);
    }
}

// --- the area of a cast ---------------------------------------------------------------

TEST_F(MagicTest, ACastTurnsTheMarkedTilesOfItsStripIntoTheSpellTile) {
    // Strip edges count on both ends. For example, facing right from column 3 at T=16, the strip
    // runs from x 64 for 32*5 = 160 pixels to x 224, which covers columns 4 to 14. It spans y 64
    // to 80, which covers rows 4 and 5.
    struct Case {
        const char* what;
        int T, c, r;
        int16_t facing;
        int c0, c1, r0, r1; // the cells hit; an empty range when c0 > c1
    };
    const std::vector<Case> cases = {
        {"right: the next eleven columns of two rows", 16, 3, 4, 1, 4, 14, 4, 5},
        {"left from column 1: raised to 0, columns 0..10", 16, 1, 4, 0, 0, 10, 4, 5},
        {"left: up to the player's own column", 16, 12, 4, 0, 2, 12, 4, 5},
        {"up", 16, 5, 15, 2, 5, 6, 5, 15},
        {"up from row 3: raised to 0", 16, 5, 3, 2, 5, 6, 0, 10},
        {"down", 16, 5, 2, 3, 5, 6, 3, 13},
        {"down past the field", 16, 5, 15, 3, 5, 6, 16, 19},
        {"right past the field", 16, 15, 4, 1, 16, 19, 4, 5},
        {"right at T=32: the strip stays 32P long", 32, 2, 3, 1, 3, 8, 3, 4},
        {"left at T=32: the strip is 2TP long", 32, 9, 3, 0, 0, 10, 3, 4},
        {"up at T=32", 32, 4, 10, 2, 4, 5, 5, 10},
        {"down at T=32", 32, 4, 2, 3, 4, 5, 3, 8},
        {"facing 4 hits nothing", 16, 5, 5, 4, 1, 0, 1, 0},
        {"facing -1 hits nothing", 16, 5, 5, -1, 1, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + " (T=" + std::to_string(c.T) + ")");
        SetUp();
        UseTileSize(c.T);
        ReadySpell();
        PlacePlayer(c.T, c.c, c.r, c.facing);
        // All 400 spell-grid bytes are set to 1, so every cell under the strip is marked and only
        // the strip's shape decides the result.
        for (int i = 0; i < 400; ++i) MapBlock.Bytes[TMapBlock::SpellGridOffset + i] = 1;

        form->CastMagic();

        EXPECT_EQ(SpellTiles(), Cells(c.c0, c.c1, c.r0, c.r1));
        // Power 5 gives Damage 10 in every direction, even for facings that hit no cell.
        EXPECT_EQ(Spells[1].Damage, 10);
    }
}

// The spell grid cycles through 0, 1, 2 and 255. Only the cells holding exactly 1 change layer 2.
// Layers 1 and 3 are untouched, and the area covers the whole 320 by 320 field.
TEST_F(MagicTest, OnlyASpellGridOfExactlyOneChangesATile) {
    const uint8_t values[] = {0, 1, 2, 255};
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            SetGrid(TMapBlock::SpellGridOffset, i, j, values[(i + j) % 4]);
            MapBlock.SetLayer(1, i, j, 3);
            MapBlock.SetLayer(2, i, j, 4);
            MapBlock.SetLayer(3, i, j, EmptyTile);
        }

    form->MagicDamage(1, 0, 0, 320, 320, 10);

    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            EXPECT_EQ(MapBlock.Layer(2, i, j), values[(i + j) % 4] == 1 ? kSpellTile : 4);
            EXPECT_EQ(MapBlock.Layer(1, i, j), 3);
            EXPECT_EQ(MapBlock.Layer(3, i, j), EmptyTile);
        }
}

// --- hits -------------------------------------------------------------------------------

TEST_F(MagicTest, SpritesInTheAreaAreHitOnceInSixDrawsAndTheCasterNever) {
    // drawsForAHit marks a sprite that is inside the area, has HP above 0 and is not the caster.
    // Only these sprites consume a random draw.
    struct Placed {
        int n;
        int16_t x, y, hp;
        uint8_t active;
        bool drawsForAHit;
    };
    // The area: (100, 100) to (160, 120), edges included.
    const std::vector<Placed> placed = {
        {1, 110, 105, 900, 1, false},                               // the caster
        {2, 110, 105, 900, 1, true},  {3, 161, 105, 900, 1, false}, // just right of the area
        {4, 110, 105, 0, 1, false},                                 // no hit points left
        {5, 150, 119, 900, 0, true},                                // inactive sprites are hit as well
        {6, 160, 120, 900, 1, true},                                // the far corner
        {7, 99, 100, 900, 1, false},  {8, 100, 100, -5, 1, false},  {9, 100, 100, 900, 1, true}, // the near corner
    };
    for (const Placed& p : placed) {
        Sprites[p.n].X = p.x;
        Sprites[p.n].Y = p.y;
        Sprites[p.n].HP = p.hp;
        Sprites[p.n].Active = p.active;
    }
    constexpr int kRounds = 120;
    constexpr int16_t kDamage = 3;

    // The hits the generator's draws give, in sprite order, round after round.
    platform::SeedRandom(4242);
    // There are 65 slots so that a sprite's number can index them directly.
    std::vector<int> expectedHits(65, 0);
    int hits = 0;
    for (int round = 0; round < kRounds; ++round)
        for (const Placed& p : placed)
            if (p.drawsForAHit && platform::RandomRound(3) > 2) ++expectedHits[p.n], ++hits;
    // Four sprites over 120 rounds at one in six give 80 expected hits. The bounds of 30 and 120
    // only catch a generator that is badly off.
    EXPECT_GT(hits, 3 * kRounds / 6 / 2);
    EXPECT_LT(hits, 3 * kRounds / 6 * 2);

    // The same seed makes MagicDamage see the draws just replayed above.
    platform::SeedRandom(4242);
    for (int round = 0; round < kRounds; ++round) form->MagicDamage(1, 100, 100, 60, 20, kDamage);

    for (const Placed& p : placed) {
        SCOPED_TRACE("sprite " + std::to_string(p.n));
        EXPECT_EQ(Sprites[p.n].HP, p.hp - kDamage * expectedHits[p.n]);
        // Hurt is only a flag: 1 after any hit, however many.
        EXPECT_EQ(Sprites[p.n].Hurt, expectedHits[p.n] > 0 ? 1 : 0);
    }
}

// With the corner raised to (0, 0), the far edges are 60 and 40, so a sprite at (55, 35) is
// inside. Over 200 rounds at one in six, at least one hit is all but certain.
TEST_F(MagicTest, ANegativeCornerIsRaisedBeforeTheFarEdgesAreComputed) {
    // (-50, -30) with size 60 x 40 covers (0, 0) to (60, 40), not (-50, -30) to (10, 10).
    Sprites[2].X = 55;
    Sprites[2].Y = 35;
    Sprites[2].HP = 1000;
    for (int i = 0; i < 400; ++i) MapBlock.Bytes[TMapBlock::SpellGridOffset + i] = 1;
    for (int round = 0; round < 200; ++round) form->MagicDamage(1, -50, -30, 60, 40, 1);
    EXPECT_EQ(Sprites[2].Hurt, 1);
    EXPECT_EQ(SpellTiles(), Cells(0, 3, 0, 2));
}

// --- drawing --------------------------------------------------------------------------

TEST_F(MagicTest, TheStripIsDrawnBesideThePlayerFromItsPartOfThePicture) {
    struct Strip {
        int16_t facing;
        platform::Rect src;
        uint32_t colour;
    };
    const std::vector<Strip> strips = {
        {0, {0, 48, 96, 96}, 0x0000BB},
        {1, {0, 0, 96, 48}, 0x00AA00},
        {2, {96, 0, 144, 96}, 0xCC0000},
        {3, {144, 0, 192, 96}, 0xDDDD00},
    };
    for (int T : {16, 32}) {
        for (const Strip& s : strips) {
            SCOPED_TRACE("facing " + std::to_string(s.facing) + " T=" + std::to_string(T));
            SetUp();
            UseTileSize(T);
            ReadySpell();
            PlacePlayer(T, 8, 8, s.facing);
            // The picture is 192 by 96, with each facing's source rectangle painted in its own
            // colour. Any pixel drawn from the wrong part then shows up as a different colour.
            form->MagicImages[1].SetSize(192, 96);
            for (const Strip& o : strips)
                for (int x = o.src.Left; x < o.src.Right; ++x)
                    for (int y = o.src.Top; y < o.src.Bottom; ++y) form->MagicImages[1].SetPixel(x, y, o.colour);
            // The back buffer is cleared to 0, so every non-zero pixel afterwards comes from the
            // cast.
            backend->BackBuffer().Fill(0);

            form->CastMagic();

            // P is the spell's power of 5. Facing left, the strip is 2*T*P long; the other facings
            // are 32*P. At T=32 both give 320, at T=16 left is only 160.
            const int PX = 8 * T, PY = 8 * T, P = 5;
            platform::Rect dst;
            switch (s.facing) {
            case 0: dst = {PX - 2 * T * P, PY, PX, PY + T}; break;
            case 1: dst = {PX + T, PY, PX + T + 32 * P, PY + T}; break;
            case 2: dst = {PX, PY - 32 * P, PX + T, PY}; break;
            default: dst = {PX, PY + T, PX + T, PY + T + 32 * P}; break;
            }
            const platform::Surface& bb = backend->BackBuffer();
            EXPECT_EQ(bb.Pixel((dst.Left + dst.Right) / 2, (dst.Top + dst.Bottom) / 2), s.colour);
            int drawn = 0;
            for (int y = 0; y < bb.Height(); ++y)
                for (int x = 0; x < bb.Width(); ++x) {
                    const uint32_t p = bb.Pixel(x, y);
                    if (p == 0) continue;
                    ++drawn;
                    ASSERT_EQ(p, s.colour) << x << "," << y;
                    // Rows shift sideways by at most the wave's amplitude of 2.
                    ASSERT_TRUE(x >= dst.Left - 2 && x < dst.Right + 2 && y >= dst.Top && y < dst.Bottom)
                        << x << "," << y;
                }
            // Only the part of the strip inside the buffer can be drawn. Allowing 4 pixels for the
            // wave's sideways shift, at least 90% of that area must be covered.
            const int visibleWidth = std::min(dst.Right, bb.Width()) - std::max(dst.Left, 0);
            EXPECT_GT(drawn, dst.Height() * (visibleWidth - 4) * 9 / 10);
        }
    }
}

// --- charging ---------------------------------------------------------------------------

TEST_F(MagicTest, SoundAndCostComeOncePerSoundLength) {
    struct Case {
        const char* what;
        int16_t soundLen;
        uint32_t lastCast, now;
        int16_t power;
        int waves;
        bool charged;
    };
    // Charging is judged by the unsigned difference of tick counts. Across the wrap, 0x300 minus
    // 0xFFFFFF00 is 0x400 = 1024 ms, which charges, while 0x100 gives 512 ms, which does not.
    const std::vector<Case> cases = {
        {"the first second after start-up", 1, 0, 0, 5, 1, false},
        {"just before a second", 1, 0, 999, 5, 1, false},
        {"a second later", 1, 0, 1000, 5, 1, true},
        {"two seconds not yet", 2, 500, 2499, 5, 1, false},
        {"two seconds", 2, 500, 2500, 5, 1, true},
        {"a negative length charges every cast", -1, 0, 0, 5, 1, true},
        {"a length of 0", 0, 0, 0, 5, 1, true},
        {"across the tick count's wrap", 1, 0xFFFFFF00u, 0x300, 5, 1, true},
        {"across the wrap, too early", 1, 0xFFFFFF00u, 0x100, 5, 1, false},
        {"no power: never", 1, 0, 5000, 0, 1, false},
        {"negative power: never", -1, 0, 0, -3, 1, false},
        {"no wave: charged without a sound", 1, 0, 1000, 5, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has its own clock, starting at tick 0, so that Sleep sets "now" exactly. The
        // form is built on that clock and made current.
        platform::HeadlessBackend clock(worldtest::HeadlessOptions());
        clock.OpenWindow(550, 360, 320);
        platform::SetCurrent(&clock);
        TForm1 f(clock);
        Form1 = &f;
        ResetWorld();
        TileSize = 16;
        ReadySpell(c.power, 46);
        f.SoundLen[1] = c.soundLen;
        f.LastCastTick = c.lastCast;
        // EffectPhase moves from 17 to 18 on every cast, whether or not the cast is charged.
        f.EffectPhase = 17;
        // Zero waves in sndFX still charge the cast, so the charge does not depend on a sound
        // being there to play.
        for (int w = 0; w < c.waves; ++w) {
            platform::Wave wave;
            wave.Data.assign(64, 0);
            f.sndFX.Items.push_back(wave);
        }
        clock.Sleep(static_cast<int>(c.now));
        ASSERT_EQ(clock.TickCount(), c.now);

        f.CastMagic();

        EXPECT_EQ(Sprites[1].SP, c.charged ? 100 - 46 : 100);
        EXPECT_EQ(f.LastCastTick, c.charged ? c.now : c.lastCast);
        EXPECT_EQ(f.EffectPhase, 18);
        // The fixture's form and backend are restored before f and clock are destroyed at the end
        // of the iteration.
        Form1 = form.get();
        platform::SetCurrent(backend.get());
    }
}

TEST_F(MagicTest, AnEmptySpellTableHitsALineAndIsNeverCharged) {
    // MagicCount=0 leaves Spells[1] with Power 0. ReadySpell below keeps that Power, so the cast
    // is never charged.
    WriteMagic("[Info]\nMagicCount=0\n");
    form->LoopMagic();
    ReadySpell(Spells[1].Power, Spells[1].Cost);
    ASSERT_EQ(Spells[1].Power, 0);
    form->SoundLen[1] = -1;
    PlacePlayer(16, 3, 4, 1);
    for (int i = 0; i < 400; ++i) MapBlock.Bytes[TMapBlock::SpellGridOffset + i] = 1;
    // With power 0, the strip facing right from (48, 64) shrinks to the line x = 64. Its edges
    // still count, so the line hits column 4, rows 4 and 5, and a sprite at (64, 80).
    Sprites[2].X = 64; // on the line x = 64 from y 64 to 80
    Sprites[2].Y = 80;
    Sprites[2].HP = 9;

    for (int i = 0; i < 100; ++i) {
        form->CastMagic();
        backend->Sleep(1); // each cast re-seeds from the clock
    }

    EXPECT_EQ(SpellTiles(), Cells(4, 4, 4, 5));
    // The sprite is flagged as hurt even though zero damage leaves its HP at 9. SP stays at 100
    // because nothing is charged.
    EXPECT_EQ(Sprites[2].Hurt, 1); // hit for 0
    EXPECT_EQ(Sprites[2].HP, 9);
    EXPECT_EQ(Sprites[1].SP, 100);
}

} // namespace
