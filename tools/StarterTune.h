#pragma once
// The starter game's tune: a few seconds of melody over a bass line, made by the kit
// itself so that new-game needs no encoder. It is an MPEG-1 audio stream (Layer I,
// 48 kHz, mono, 64 kbit/s), which the engine's MP3 decoder plays like any MP3 file.

#include <string>

namespace tools::starter {

// The bytes of music/village.mp3; the same every time.
std::string TuneMp3();

} // namespace tools::starter
