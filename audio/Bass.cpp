// The audio library's calls over the platform's sound output (platform/Audio.h).
//
// Every call sets the code BASS_ErrorGetCode returns: 0 on success, otherwise one of
// BassError (Bass.h), numbered as the library numbers them:
//    2 FileOpen     the file is missing or cannot be read
//    3 Driver       no output could be opened (an output named in the environment failed)
//    5 Handle       0, a freed handle, or one from before BASS_Free
//    8 Init         a stream or module call before BASS_Init succeeded
//   14 Already      BASS_Init twice
//   18 NoChannel    no free slot for one more module (set by the music operations)
//   20 IllegalParam memory streams, file offsets, an unknown device or a zero rate
//   41 FileFormat   not an MP3 file (streams) or not a module (modules)
//   -1 Unknown      the output refused to play
//
// Threads: the output's mixing thread decodes and mixes the playing streams
// (MixStreams, the output's mix hook, run after its own mix of waves and the module).
// It and the main thread share the stream table under MixLock. The main thread never
// calls into the output while holding MixLock: the mixing thread holds the output's
// lock while it waits for MixLock.

#include "audio/Bass.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "audio/Mp3Decoder.h"
#include "audio/WaveCache.h"
#include "platform/Audio.h"
#include "platform/GameFile.h"
#include "platform/ImageList.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

// The library version the engine checks for: 1.5, the minor number in the high word.
constexpr uint32_t kVersion = 0x00050001;
constexpr int kOutChannels = platform::kAudioOutputChannels;
// Streams that play at once, as the library's channel limit has it. Each holds its
// file open and a decoder, so a game that starts streams without end cannot take the
// descriptors the engine's own files need, nor the mixing thread's time.
constexpr int kMaxPlayingStreams = 128;

struct Stream {
    std::string Path;
    bool HalfRate = false;
    bool Playing = false; // cleared by the mixing thread when a file ends
    bool Loop = false;
    int64_t Position = 0;                       // where a stopped stream resumes, in the file's samples
    std::unique_ptr<audio::Mp3Decoder> Decoder; // held only while playing
};

struct State {
    bool Initialised = false;
    bool Silent = false;        // written under MixLock, by the main thread only
    bool OutputStopped = false; // written under MixLock, by the main thread only
    int OutRate = 44100;
    int32_t Error = 0;
    uint32_t NextHandle = 1; // handles are never reused, not even after BASS_Free
    std::mutex MixLock;
    std::map<uint32_t, Stream> Streams; // structure changes under MixLock
    std::map<uint32_t, platform::AudioModule*> Modules;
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

platform::AudioModule* FindModule(uint32_t handle) {
    State& s = Audio();
    auto it = s.Modules.find(handle);
    return it == s.Modules.end() ? nullptr : it->second;
}

// Runs on the mixing thread after the output has mixed waves and the module.
void MixStreams(int16_t* out, int frames) {
    State& s = Audio();
    std::lock_guard<std::mutex> lock(s.MixLock);
    // The silent output (no device, or no sound wanted) hears nothing: streams keep
    // their state and their decoders but decode and convert nothing.
    if (s.OutputStopped || s.Silent) return;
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

} // namespace

uint32_t BASS_GetVersion() { return kVersion; }

BOOL32 BASS_Init(int device, uint32_t freq, uint32_t, void*) {
    State& s = Audio();
    if (s.Initialised) return Fail(BassError::Already);
    if (device < -1 || freq == 0 || freq > 384000) return Fail(BassError::IllegalParam);

    // Device 0 is the silent output; any other opens the device, or the silent output
    // on a machine without one.
    platform::AudioOutputInfo output;
    if (!platform::OpenAudioOutput(static_cast<int>(freq), device == 0, output)) return Fail(BassError::Driver);
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.Silent = output.Silent;
    }
    if (output.Rate > 0) s.OutRate = output.Rate;
    s.OutputStopped = false;
    platform::SetAudioMixHook(MixStreams);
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
    platform::ResumeAudioOutput();
    return Succeed();
}

BOOL32 BASS_Stop() {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Init);
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.OutputStopped = true;
    }
    platform::PauseAudioOutput();
    return Succeed();
}

void BASS_Free() {
    State& s = Audio();
    if (!s.Initialised) {
        Succeed();
        return;
    }
    // Once the mix hook is removed the mixing thread no longer touches the streams.
    platform::SetAudioMixHook(nullptr);
    platform::HaltAudioOutput();
    for (auto& [handle, module] : s.Modules) platform::FreeAudioModule(module);
    s.Modules.clear();
    s.PlayingModule = 0;
    s.Waves.Clear();
    {
        std::lock_guard<std::mutex> lock(s.MixLock);
        s.Streams.clear();
        s.OutputStopped = false;
    }
    platform::CloseAudioOutput();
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
    if (!audio::Mp3Decoder::Open(stream.Path, s.OutRate, kOutChannels, stream.HalfRate, error)) return Fail(error);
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
    std::unique_ptr<audio::Mp3Decoder> decoder; // closed after the lock is released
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
    // Only tracker modules: an MP3 or a wave file is no module here.
    platform::AudioModuleLoad result = platform::AudioModuleLoad::Loaded;
    platform::AudioModule* module = platform::LoadAudioModule(stream, result);
    if (!module)
        return Fail(result == platform::AudioModuleLoad::Unreadable ? BassError::FileOpen : BassError::FileFormat);
    const uint32_t handle = NewHandle();
    s.Modules.emplace(handle, module);
    Succeed();
    return handle;
}

BOOL32 BASS_MusicPlayEx(HMUSIC handle, uint32_t pos, int32_t flags, BOOL32) {
    State& s = Audio();
    platform::AudioModule* module = s.Initialised ? FindModule(handle) : nullptr;
    if (!module) return Fail(BassError::Handle);
    // One module plays at a time: starting this one stops any other. It always starts
    // from its beginning, with the player's state reset.
    const bool loop = (static_cast<uint32_t>(flags) & BASS_MUSIC_LOOP_FLAG) != 0;
    if (!platform::PlayAudioModule(module, loop)) {
        s.PlayingModule = 0;
        return Fail(BassError::Unknown);
    }
    if ((pos & 0xFFFF) != 0) platform::JumpAudioModule(static_cast<int>(pos & 0xFFFF));
    if (s.OutputStopped) platform::PauseAudioModule();
    s.PlayingModule = handle;
    return Succeed();
}

void BASS_MusicFree(HMUSIC handle) {
    State& s = Audio();
    platform::AudioModule* module = s.Initialised ? FindModule(handle) : nullptr;
    if (!module) {
        Fail(BassError::Handle);
        return;
    }
    if (s.PlayingModule == handle) s.PlayingModule = 0;
    platform::FreeAudioModule(module); // stops it first when it plays
    s.Modules.erase(handle);
    Succeed();
}

BOOL32 BASS_ChannelStop(uint32_t handle) {
    State& s = Audio();
    if (!s.Initialised) return Fail(BassError::Handle);
    if (Stream* stream = FindStream(handle)) {
        std::unique_ptr<audio::Mp3Decoder> decoder; // closed after the lock is released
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
            platform::HaltAudioModule();
            s.PlayingModule = 0;
        }
        return Succeed();
    }
    return Fail(BassError::Handle);
}

void AudioPlayWave(const platform::Wave& wave, int volumeHundredthsDb) {
    State& s = Audio();
    if (!s.Initialised || s.OutputStopped) return;
    platform::AudioSound* sound = s.Waves.Get(wave, s.OutRate, kOutChannels);
    if (!sound) return;
    platform::PlayAudioSound(sound, volumeHundredthsDb);
}

void AudioSetErrorCode(BassError code) { Audio().Error = static_cast<int32_t>(code); }

int AudioPlayingStreams() {
    State& s = Audio();
    std::lock_guard<std::mutex> lock(s.MixLock);
    return static_cast<int>(
        std::count_if(s.Streams.begin(), s.Streams.end(), [](const auto& entry) { return entry.second.Playing; }));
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
    return s.Initialised && platform::AudioModulePlaying() ? s.PlayingModule : 0;
}
