#pragma once
// The audio library's calls, as the engine makes them: music streams and tracker
// modules over SDL2_mixer. Handles are 32-bit, 0 meaning none or failure; results
// called success are 32-bit booleans. BASS_ErrorGetCode gives the last error code.

#include <cstdint>

using HSTREAM = uint32_t;
using HMUSIC = uint32_t;
using BOOL32 = int32_t;

// Flags and values with the meaning the engine's calls give them.
constexpr uint32_t BASS_STREAM_AUTOFREE_LIKE = 0x10000;  // the stream flag the engine passes
constexpr uint32_t BASS_MUSIC_LOOP_FLAG = 4;             // play looping
constexpr uint32_t BASS_CD_FLAG = 32;

uint32_t BASS_GetVersion();                       // 0x00050001: version 1.5
BOOL32 BASS_Init(int device, uint32_t freq, uint32_t flags, void* window);
BOOL32 BASS_CDInit(const char* drive, uint32_t flags);
BOOL32 BASS_Start();
BOOL32 BASS_Stop();
void BASS_Free();
void BASS_CDFree();
int32_t BASS_ErrorGetCode();

HSTREAM BASS_StreamCreateFile(BOOL32 mem, const char* file, uint32_t offset, uint32_t length, uint32_t flags);
BOOL32 BASS_StreamPlay(HSTREAM handle, BOOL32 flush, uint32_t flags);
void BASS_StreamFree(HSTREAM handle);
HMUSIC BASS_MusicLoad(BOOL32 mem, const char* file, uint32_t offset, uint32_t length, uint32_t flags);
BOOL32 BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int32_t flags, BOOL32 reset);
void BASS_MusicFree(HMUSIC handle);
BOOL32 BASS_ChannelStop(uint32_t handle);

// Spell sound: plays wave PCM once on its own channel at a volume in hundredths of a
// decibel (0 full, -1000 is -10 dB), over the music.
namespace platform { struct Wave; }
void AudioPlayWave(const platform::Wave& wave, int volumeHundredthsDb);

// What plays now, for tests and the state dump.
int AudioPlayingStreams();
bool AudioSilentOutput();  // true when no sound device was found and output is silent
