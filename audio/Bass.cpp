// The audio library's calls over SDL2_mixer.
//
// Every call sets the code BASS_ErrorGetCode returns: 0 on success, otherwise one of
// BassError (Bass.h), numbered as the library numbers them:
//    2 FileOpen     the file is missing or cannot be read
//    3 Driver       no output could be opened (a driver named in SDL_AUDIODRIVER failed)
//    5 Handle       0, a freed handle, or one from before BASS_Free
//    8 Init         a stream or module call before BASS_Init succeeded
//   14 Already      BASS_Init twice
//   18 NoChannel    no free slot for one more module (set by the music operations)
//   20 IllegalParam memory streams, file offsets, an unknown device or a zero rate
//   41 FileFormat   not an MP3 file (streams) or not a module (modules)
//   -1 Unknown      SDL2_mixer refused to play
//
// Threads: SDL's mixing thread decodes and mixes the playing streams (MixStreams, run
// after SDL2_mixer's own mix). It and the main thread share the stream table under
// MixLock. The main thread never calls into SDL2_mixer while holding MixLock: the
// mixing thread holds the mixer's lock while it waits for MixLock.

#include "audio/Bass.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "audio/Mp3Decoder.h"
#include "audio/WaveCache.h"
#include "platform/GameFile.h"
#include "platform/ImageList.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

// The library version the engine checks for: 1.5, the minor number in the high word.
constexpr uint32_t kVersion = 0x00050001;
constexpr int kOutChannels = 2;
// About 23 ms at 44100 Hz: the spell sound starts without a noticeable delay.
constexpr int kChunkFrames = 1024;
// Chunk channels for wave sounds; a spell sound every frame still finds one free.
constexpr int kWaveChannels = 16;
// SDL's audio driver that consumes output at the real pace and plays nothing.
constexpr const char* kSilentDriver = "dummy";
constexpr const char* kDriverVariable = "SDL_AUDIODRIVER";
// Streams that play at once, as the library's channel limit has it. Each holds its
// file open and a decoder, so a game that starts streams without end cannot take the
// descriptors the engine's own files need, nor the mixing thread's time.
constexpr int kMaxPlayingStreams = 128;

struct Stream {
    std::string Path;
    bool HalfRate = false;
    bool Playing = false;      // cleared by the mixing thread when a file ends
    bool Loop = false;
    int64_t Position = 0;      // where a stopped stream resumes, in the file's samples
    std::unique_ptr<audio::Mp3Decoder> Decoder;   // held only while playing
};

struct State {
    bool Initialised = false;
    bool Silent = false;          // written under MixLock, by the main thread only
    bool OutputStopped = false;   // written under MixLock, by the main thread only
    int OutRate = 44100;
    int32_t Error = 0;
    uint32_t NextHandle = 1;      // handles are never reused, not even after BASS_Free
    std::mutex MixLock;
    std::map<uint32_t, Stream> Streams;   // structure changes under MixLock
    std::map<uint32_t, Mix_Music*> Modules;
    HMUSIC PlayingModule = 0;
    audio::WaveCache Waves;
};

// Never destroyed: at process exit the mixing thread may still be running.
State& Audio() {
    static State* state = new State;
    return *state;
}

BOOL32 Fail(BassError code) {
    Audio().Error = static_cast<int32_t>(code);
    return 0;
}

BOOL32 Succeed() {
    Audio().Error = 0;
    return 1;
}

uint32_t NewHandle() {
    State& s = Audio();
    for (;;) {
        const uint32_t handle = s.NextHandle++;
        if (handle != 0 && !s.Streams.count(handle) && !s.Modules.count(handle)) return handle;
    }
}

Stream* FindStream(uint32_t handle) {
    State& s = Audio();
    auto it = s.Streams.find(handle);
    return it == s.Streams.end() ? nullptr : &it->second;
}

Mix_Music* FindModule(uint32_t handle) {
    State& s = Audio();
    auto it = s.Modules.find(handle);
    return it == s.Modules.end() ? nullptr : it->second;
}

// Runs on the mixing thread after SDL2_mixer has mixed waves and the module.
void SDLCALL MixStreams(void*, Uint8* buffer, int bytes) {
    State& s = Audio();
    std::lock_guard<std::mutex> lock(s.MixLock);
    // The silent output (no device, or no sound wanted) hears nothing: streams keep
    // their state and their decoders but decode and convert nothing.
    if (s.OutputStopped || s.Silent) return;
    auto* out = reinterpret_cast<int16_t*>(buffer);
    const int frames = bytes / static_cast<int>(sizeof(int16_t) * kOutChannels);
    for (auto& [handle, stream] : s.Streams) {
        if (!stream.Playing || !stream.Decoder) continue;
        if (stream.Decoder->MixInto(out, frames, stream.Loop) < frames) {
            // Ended (not looping) or broken: the stream is kept until freed and plays
            // from its beginning when started again.
            stream.Playing = false;
            stream.Position = 0;
            stream.Decoder.reset();
        }
    }
}

bool OpenMixer(int freq) {
    // No format changes allowed: SDL converts for the device, the layer always mixes
    // 16-bit stereo at the requested rate.
    return Mix_OpenAudioDevice(freq, AUDIO_S16SYS, kOutChannels, kChunkFrames, nullptr, 0) == 0;
}

bool DriverNamedByUser() {
    const char* named = SDL_getenv(kDriverVariable);
    return named && *named;
}

// Starts SDL's audio on the silent driver, whatever the environment names.
bool InitSilentSubsystem() {
    const char* previous = SDL_getenv(kDriverVariable);
    const bool hadPrevious = previous != nullptr;
    const std::string saved = hadPrevious ? previous : "";
    setenv(kDriverVariable, kSilentDriver, 1);
    const bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (hadPrevious) setenv(kDriverVariable, saved.c_str(), 1);
    else unsetenv(kDriverVariable);
    return ok;
}

int MixerVolume(int hundredthsDb) {
    if (hundredthsDb >= 0) return MIX_MAX_VOLUME;
    const double gain = std::pow(10.0, hundredthsDb / 2000.0);
    return std::clamp(static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
}

} // namespace

uint32_t BASS_GetVersion() { return kVersion; }

BOOL32 BASS_Init(int device, uint32_t freq, uint32_t, void*) {
    State& s = Audio();
    if (s.Initialised) return Fail(BassError::Already);
    if (device < -1 || freq == 0 || freq > 384000) return Fail(BassError::IllegalParam);

    // SDL's audio subsystem is held once while the layer is initialised.
    bool subsystem = false;
    bool open = false;
    if (device != 0) {
        subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        open = subsystem && OpenMixer(static_cast<int>(freq));
    }
    if (!open) {
        // A driver the user named must work; otherwise a machine without a device
        // (or device 0, no sound) plays into the silent driver.
        if (device != 0 && DriverNamedByUser()) {
            platform::LogWarning(std::string("cannot open the sound output: ") + SDL_GetError());
            if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Fail(BassError::Driver);
        }
        if (subsystem) {
            // Keep the subsystem held; only its driver changes.
            SDL_AudioQuit();
            subsystem = SDL_AudioInit(kSilentDriver) == 0;
            if (!subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            subsystem = InitSilentSubsystem();
        }
        open = subsystem && OpenMixer(static_cast<int>(freq));
        if (!open) {
            platform::LogWarning(std::string("cannot open even a silent sound output: ") + SDL_GetError());
            if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return Fail(BassError::Driver);
        }
        if (device != 0) platform::LogOnce("audio.silent", "no sound device; playing into a silent output");
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.Silent = driver && std::strcmp(driver, kSilentDriver) == 0;
    }

    Mix_Init(MIX_INIT_MOD);   // modules fail to load later if this finds no player
    Mix_AllocateChannels(kWaveChannels);
    int rate = static_cast<int>(freq), channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels)) s.OutRate = rate;
    s.OutputStopped = false;
    Mix_SetPostMix(MixStreams, nullptr);
    s.Initialised = true;
    return Succeed();
}

BOOL32 BASS_CDInit(const char*, uint32_t) {
    // Nothing plays CD audio; initialising it always succeeds.
    return Succeed();
}

BOOL32 BASS_Start() {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Init);
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.OutputStopped = false;
    }
    Mix_Resume(-1);
    Mix_ResumeMusic();
    return Succeed();
}

BOOL32 BASS_Stop() {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Init);
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.OutputStopped = true;
    }
    Mix_Pause(-1);
    Mix_PauseMusic();
    return Succeed();
}

void BASS_Free() {
    State& s = Audio();
    if (!s.Initialised) {
        Succeed();
        return;
    }
    // Once the post-mix is unhooked (under the mixer's lock) the mixing thread no
    // longer touches the streams.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& [handle, music] : s.Modules) Mix_FreeMusic(music);
    s.Modules.clear();
    s.PlayingModule = 0;
    s.Waves.Clear();
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.Streams.clear();
        s.OutputStopped = false;
    }
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s.Initialised = false;
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.Silent = false;
    }
    Succeed();
}

void BASS_CDFree() { Succeed(); }

int32_t BASS_ErrorGetCode() { return Audio().Error; }

HSTREAM BASS_StreamCreateFile(BOOL32 mem, const char* file, uint32_t offset, uint32_t length, uint32_t flags) {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Init);
    if (mem || offset || length) return Fail(BassError::IllegalParam);
    if (!file) return Fail(BassError::FileOpen);
    Stream stream;
    stream.Path = platform::ResolvePath(file);
    stream.HalfRate = (flags & BASS_MP3_HALF_RATE) != 0;
    // The file is checked now; its decoder is made when the stream starts playing,
    // so streams that do not play cost neither memory nor an open file.
    BassError error = BassError::Ok;
    if (!audio::Mp3Decoder::Open(stream.Path, s.OutRate, kOutChannels, stream.HalfRate, error))
        return Fail(error);
    const uint32_t handle = NewHandle();
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.Streams.emplace(handle, std::move(stream));
    }
    Succeed();
    return handle;
}

BOOL32 BASS_StreamPlay(HSTREAM handle, BOOL32 flush, uint32_t flags) {
    State& s = Audio();
    Stream* stream = s.Initialised ? FindStream(handle) : nullptr;
    if (!stream) return Fail(BassError::Handle);
    const bool loop = (flags & BASS_MUSIC_LOOP_FLAG) != 0;
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        if (stream->Playing && stream->Decoder) {
            if (flush) stream->Decoder->Seek(0);
            stream->Loop = loop;
            return Succeed();
        }
    }
    // Not playing: the mixing thread leaves the stream alone until it plays again.
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        const auto playing = std::count_if(s.Streams.begin(), s.Streams.end(),
                                           [](const auto& entry) { return entry.second.Decoder != nullptr; });
        if (playing >= kMaxPlayingStreams) return Fail(BassError::NoChannel);
    }
    if (flush) stream->Position = 0;
    BassError error = BassError::Ok;
    auto decoder = audio::Mp3Decoder::Open(stream->Path, s.OutRate, kOutChannels, stream->HalfRate, error);
    if (!decoder) return Fail(error);
    if (stream->Position > 0 && !decoder->Seek(stream->Position)) decoder->Seek(0);
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        stream->Decoder = std::move(decoder);
        stream->Loop = loop;
        stream->Playing = true;
    }
    return Succeed();
}

void BASS_StreamFree(HSTREAM handle) {
    State& s = Audio();
    auto it = s.Initialised ? s.Streams.find(handle) : s.Streams.end();
    if (it == s.Streams.end()) {
        Fail(BassError::Handle);
        return;
    }
    std::unique_ptr<audio::Mp3Decoder> decoder;   // closed after the lock is released
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        decoder = std::move(it->second.Decoder);
        s.Streams.erase(it);
    }
    Succeed();
}

HMUSIC BASS_MusicLoad(BOOL32 mem, const char* file, uint32_t offset, uint32_t length, uint32_t) {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Init);
    if (mem || offset || length) return Fail(BassError::IllegalParam);
    if (!file) return Fail(BassError::FileOpen);
    const std::string path = platform::ResolvePath(file);
    // Opened without waiting on a FIFO, and only as a regular file.
    platform::GameFile opened;
    if (!opened.Open(path, UINT64_MAX)) return Fail(BassError::FileOpen);
    std::FILE* stream = ::fdopen(opened.Descriptor(), "rb");
    if (!stream) return Fail(BassError::FileOpen);
    opened.Release();
    SDL_RWops* source = SDL_RWFromFP(stream, SDL_TRUE);
    if (!source) {
        std::fclose(stream);
        return Fail(BassError::FileOpen);
    }
    // Only tracker modules: an MP3 or a wave file is no module here.
    Mix_Music* music = Mix_LoadMUSType_RW(source, MUS_MOD, 1);
    if (!music) return Fail(BassError::FileFormat);
    const uint32_t handle = NewHandle();
    s.Modules.emplace(handle, music);
    Succeed();
    return handle;
}

BOOL32 BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int32_t flags, BOOL32) {
    State& s = Audio();
    Mix_Music* music = s.Initialised ? FindModule(handle) : nullptr;
    if (!music) return Fail(BassError::Handle);
    // One module plays at a time: starting this one stops any other. It always starts
    // from its beginning, with the player's state reset.
    const bool loop = (static_cast<uint32_t>(flags) & BASS_MUSIC_LOOP_FLAG) != 0;
    if (Mix_PlayMusic(music, loop ? -1 : 1) != 0) {
        s.PlayingModule = 0;
        return Fail(BassError::Unknown);
    }
    if ((pos & 0xFFFF) != 0) Mix_ModMusicJumpToOrder(static_cast<int>(pos & 0xFFFF));
    if (s.OutputStopped) Mix_PauseMusic();
    s.PlayingModule = handle;
    return Succeed();
}

void BASS_MusicFree(HMUSIC handle) {
    State& s = Audio();
    Mix_Music* music = s.Initialised ? FindModule(handle) : nullptr;
    if (!music) {
        Fail(BassError::Handle);
        return;
    }
    if (s.PlayingModule == handle) s.PlayingModule = 0;
    Mix_FreeMusic(music);   // halts it first when it plays
    s.Modules.erase(handle);
    Succeed();
}

BOOL32 BASS_ChannelStop(uint32_t handle) {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Handle);
    if (Stream* stream = FindStream(handle)) {
        std::unique_ptr<audio::Mp3Decoder> decoder;   // closed after the lock is released
        {
            std::lock_guard<std::mutex> lock(s.MixLock);
            if (stream->Playing && stream->Decoder) stream->Position = stream->Decoder->Tell();
            stream->Playing = false;
            decoder = std::move(stream->Decoder);
        }
        return Succeed();
    }
    if (FindModule(handle)) {
        if (s.PlayingModule == handle) {
            Mix_HaltMusic();
            s.PlayingModule = 0;
        }
        return Succeed();
    }
    return Fail(BassError::Handle);
}

void AudioPlayWave(const platform::Wave& wave, int volumeHundredthsDb) {
    State& s = Audio();
    if (!s.Initialised || s.OutputStopped) return;
    Mix_Chunk* chunk = s.Waves.Get(wave, s.OutRate, kOutChannels);
    if (!chunk) return;
    // The volume belongs to the chunk, so it holds from the first sample on.
    Mix_VolumeChunk(chunk, MixerVolume(volumeHundredthsDb));
    Mix_PlayChannel(-1, chunk, 0);
}

void AudioSetErrorCode(BassError code) { Audio().Error = static_cast<int32_t>(code); }

int AudioPlayingStreams() {
    State& s = Audio();
    std::lock_guard<std::mutex> lock(s.MixLock);
    return static_cast<int>(std::count_if(s.Streams.begin(), s.Streams.end(),
                                          [](const auto& entry) { return entry.second.Playing; }));
}

bool AudioSilentOutput() { return Audio().Silent; }

int AudioOpenStreams() {
    State& s = Audio();
    std::lock_guard<std::mutex> lock(s.MixLock);
    return static_cast<int>(s.Streams.size());
}

int AudioLiveDecoders() {
    State& s = Audio();
    std::lock_guard<std::mutex> lock(s.MixLock);
    return static_cast<int>(std::count_if(s.Streams.begin(), s.Streams.end(),
                                          [](const auto& entry) { return entry.second.Decoder != nullptr; }));
}

int AudioLoadedModules() { return static_cast<int>(Audio().Modules.size()); }

HMUSIC AudioPlayingModule() {
    State& s = Audio();
    return s.Initialised && Mix_PlayingMusic() ? s.PlayingModule : 0;
}
