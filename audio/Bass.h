#pragma once
// The audio library's calls, as the engine makes them: music streams and tracker
// modules over the platform's sound output (platform/Audio.h). Handles are 32-bit, 0
// meaning none or failure; results called success are 32-bit booleans.
// BASS_ErrorGetCode gives the last error code.
//
// How it plays: MP3 streams are decoded a few kilobytes at a time (libmpg123) and
// mixed into the output after its own mix, up to 128 at once (a play beyond fails
// with the no-free-channel code), each holding its file open only while it plays;
// modules play as the output's module (one at a time); wave sounds play on the
// output's channels. Without a sound device the output is silent but every call
// behaves as with one. All calls belong to the main thread.

#include <cstdint>

using HSTREAM = uint32_t;
using HMUSIC = uint32_t;
using BOOL32 = int32_t;

// Flags and values with the meaning the library gives them.
// The stream flag the engine passes (0x10000): decode the MP3 at half its sample
// rate, the library's reduced-quality mode (no sound above a quarter of the file's
// rate). BASS_STREAM_AUTOFREE_LIKE is an older name of the same flag.
constexpr uint32_t BASS_MP3_HALF_RATE = 0x10000;
constexpr uint32_t BASS_STREAM_AUTOFREE_LIKE = BASS_MP3_HALF_RATE;
constexpr uint32_t BASS_MUSIC_LOOP_FLAG = 4; // play looping (streams and modules)
constexpr uint32_t BASS_MUSIC_RAMP_FLAG = 1; // module volume ramping; the module player always ramps
constexpr uint32_t BASS_CD_FLAG = 32;        // CD: leave the volume as it is

// The codes BASS_ErrorGetCode returns, numbered as the library numbers them.
enum class BassError : int32_t {
    Ok = 0,
    Memory = 1,        // out of memory
    FileOpen = 2,      // the file could not be opened
    Driver = 3,        // no usable output driver or device
    Handle = 5,        // not a handle of a live stream or module
    Init = 8,          // BASS_Init has not succeeded (or BASS_Free has run)
    Already = 14,      // BASS_Init called twice
    NoChannel = 18,    // no free slot to keep one more module or play one more stream
    IllegalParam = 20, // a parameter the layer does not support
    FileFormat = 41,   // the file is not of a format the call plays
    Unknown = -1,      // the back end failed for another reason
};

uint32_t BASS_GetVersion(); // 0x00050001: version 1.5
// device -1 (or 1 and above) is the default output, 0 the silent output.
BOOL32 BASS_Init(int device, uint32_t freq, uint32_t flags, void* window);
BOOL32 BASS_CDInit(const char* drive, uint32_t flags); // always succeeds
BOOL32 BASS_Start();                                   // resumes output after BASS_Stop
BOOL32 BASS_Stop();                                    // pauses all output, positions kept
void BASS_Free();                                      // frees everything; safe at any time
void BASS_CDFree();
int32_t BASS_ErrorGetCode();

// mem must be 0 (file streams only); offset and length 0 (the whole file).
HSTREAM BASS_StreamCreateFile(BOOL32 mem, const char* file, uint32_t offset, uint32_t length, uint32_t flags);
// Starts or resumes a stream where it stopped; flush non-zero restarts it from the
// beginning. Flag 4 loops it seamlessly.
BOOL32 BASS_StreamPlay(HSTREAM handle, BOOL32 flush, uint32_t flags);
void BASS_StreamFree(HSTREAM handle);
HMUSIC BASS_MusicLoad(BOOL32 mem, const char* file, uint32_t offset, uint32_t length, uint32_t flags);
// Plays a module from order pos (low 16 bits), flag 4 looping. Starting a module
// stops the one playing before.
BOOL32 BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int32_t flags, BOOL32 reset);
void BASS_MusicFree(HMUSIC handle);
BOOL32 BASS_ChannelStop(uint32_t handle); // a stream or a module

// Spell sound: plays wave PCM once on its own channel at a volume in hundredths of a
// decibel (0 full, -1000 is -10 dB), over the music, without waiting.
namespace platform {
struct Wave;
}
void AudioPlayWave(const platform::Wave& wave, int volumeHundredthsDb);

// Lets the music operations report a failure of their own (such as no free module
// slot) through BASS_ErrorGetCode.
void AudioSetErrorCode(BassError code);

// What plays now, for tests and the state dump.
int AudioPlayingStreams();
bool AudioSilentOutput(); // true when no sound device was found and output is silent
int AudioOpenStreams();   // streams created and not yet freed
int AudioLiveDecoders();  // MP3 decoders held: one per playing stream, none for the others
int AudioLoadedModules();
HMUSIC AudioPlayingModule(); // the module playing now, 0 for none
