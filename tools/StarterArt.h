#pragma once
// The pictures and the sound of the starter game that new-game writes, all drawn here
// in code: a 16-pixel tile set, six animated tiles, two sprite sheets, the talk
// balloon, the two bars, the spell picture and the spell sound.

#include <cstdint>

#include "platform/ImageList.h"
#include "platform/Surface.h"

namespace tools::starter {

constexpr int kTileSize = 16;
constexpr int kAnimFrames = 4; // frames of every animated tile, side by side
constexpr int kSpriteAnim = 2; // walking frames per direction in a sprite sheet
// Hurt frames sit this far right of the walking frames, whatever the tile size.
constexpr int kHurtOffset = 128;

// Pictures of the tile set, by their number in graf.dxg.
enum StaticTile : int16_t { Grass, Path, Shore, Wall, Trunk, Crown, Roof, Flowers, Floor, Bush, StaticTileCount };

// Animated tiles, numbered from 1 as image.txt counts them. Burn must be the sixth:
// a spell turns marked tiles into animated tile 6.
enum AnimatedTile : int { Water = 1, Lily, Torch, Campfire, Crystal, Burn, AnimatedTileCount = Burn };

// The tile code that shows an animated tile in a map (1000 is animated tile 1).
constexpr int16_t AnimCode(AnimatedTile t) { return int16_t(999 + t); }
// File name of animated tile n (1..AnimatedTileCount) under anim\.
const char* AnimatedTileFile(int n);

// The tile set: StaticTileCount pictures, each transparent with magenta.
platform::ImageList DrawTileSet();
// Animated tile n: kAnimFrames frames of kTileSize, side by side.
platform::Surface DrawAnimatedTile(int n);

// The two people of the starter game.
enum class Look { Hero, Villager };
// A sprite sheet: right, left, up and down frames, then the hurt frames 128 px right.
platform::Surface DrawSpriteSheet(Look look);

// The talk balloon: a portrait frame at x 0..15 and a rounded box for the text at x 33.
platform::Surface DrawBalloon();
// A 96 x 13 bar: blue for spell points (gauge1.bmp), red for hit points (gauge2.bmp).
platform::Surface DrawGauge(bool spellPoints);
// The 192 x 96 spell picture: strips for casting right, left, up and down.
platform::Surface DrawSpellPicture();
// The spell sound: a short falling whoosh with crackle, 22050 Hz, 16-bit mono.
platform::Wave MakeSpellSound();

} // namespace tools::starter
