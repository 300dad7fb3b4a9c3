// STUB: replaced by the audio implementation.
#include "audio/Bass.h"
uint32_t BASS_GetVersion() { return 0x00050001; }
BOOL32 BASS_Init(int, uint32_t, uint32_t, void*) { return 1; }
BOOL32 BASS_CDInit(const char*, uint32_t) { return 1; }
BOOL32 BASS_Start() { return 1; }
BOOL32 BASS_Stop() { return 1; }
void BASS_Free() {}
void BASS_CDFree() {}
int32_t BASS_ErrorGetCode() { return 0; }
HSTREAM BASS_StreamCreateFile(BOOL32, const char*, uint32_t, uint32_t, uint32_t) { return 0; }
BOOL32 BASS_StreamPlay(HSTREAM, BOOL32, uint32_t) { return 0; }
void BASS_StreamFree(HSTREAM) {}
HMUSIC BASS_MusicLoad(BOOL32, const char*, uint32_t, uint32_t, uint32_t) { return 0; }
BOOL32 BASS_MusicPlayEx(HMUSIC, uint32_t, int32_t, BOOL32) { return 0; }
void BASS_MusicFree(HMUSIC) {}
BOOL32 BASS_ChannelStop(uint32_t) { return 0; }
void AudioPlayWave(const platform::Wave&, int) {}
int AudioPlayingStreams() { return 0; }
bool AudioSilentOutput() { return true; }
