// The sound output over SDL2 and SDL2_mixer. Wave sounds are the mixer's chunks on its
// channels, modules its music; the audio library's streams come in through the
// mixer's post-mix callback. The output is chosen by SDL's audio driver: "dummy" is
// the silent one, and SDL_AUDIODRIVER in the environment names the driver to use.

#include "platform/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Log.h"

namespace platform {

namespace {

// About 23 ms at 44100 Hz: the spell sound starts without a noticeable delay.
constexpr int kChunkFrames = 1024;
// Chunk channels for wave sounds; a spell sound every frame still finds one free.
constexpr int kWaveChannels = 16;
// SDL's audio driver that consumes output at the real pace and plays nothing.
constexpr const char* kSilentDriver = "dummy";
constexpr const char* kDriverVariable = "SDL_AUDIODRIVER";

// Read by the mixing thread at every buffer; set before the callback is installed and
// cleared before it is removed.
std::atomic<AudioMixHook> g_mixHook{nullptr};

void SDLCALL RunMixHook(void*, Uint8* buffer, int bytes) {
    if (AudioMixHook hook = g_mixHook.load())
        hook(reinterpret_cast<int16_t*>(buffer), bytes / static_cast<int>(sizeof(int16_t) * kAudioOutputChannels));
}

Mix_Chunk* ChunkOf(AudioSound* sound) { return reinterpret_cast<Mix_Chunk*>(sound); }
Mix_Music* MusicOf(AudioModule* module) { return reinterpret_cast<Mix_Music*>(module); }

bool OpenMixer(int freq) {
    // No format changes allowed: SDL converts for the device, the output always mixes
    // 16-bit stereo at the requested rate.
    return Mix_OpenAudioDevice(freq, AUDIO_S16SYS, kAudioOutputChannels, kChunkFrames, nullptr, 0) == 0;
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

void ChooseAudioOutput(AudioOutputChoice choice) {
    // The choice is SDL's driver variable, so that a driver the user names for a
    // headless run is still heard, and a muted run is silent whatever is named.
    if (choice == AudioOutputChoice::Silent) setenv(kDriverVariable, kSilentDriver, 1);
    else if (choice == AudioOutputChoice::SilentUnlessNamed) setenv(kDriverVariable, kSilentDriver, 0);
}

bool OpenAudioOutput(int rate, bool silentOnly, AudioOutputInfo& info) {
    // SDL's audio subsystem is held once while the output is open.
    bool subsystem = false;
    bool open = false;
    if (!silentOnly) {
        subsystem = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        open = subsystem && OpenMixer(rate);
    }
    if (!open) {
        // A driver the user named must work; otherwise a machine without a device
        // (or the silent output asked for) plays into the silent driver.
        if (!silentOnly && DriverNamedByUser()) {
            LogWarning(std::string("cannot open the sound output: ") + SDL_GetError());
            if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        if (subsystem) {
            // Keep the subsystem held; only its driver changes.
            SDL_AudioQuit();
            subsystem = SDL_AudioInit(kSilentDriver) == 0;
            if (!subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        } else {
            subsystem = InitSilentSubsystem();
        }
        open = subsystem && OpenMixer(rate);
        if (!open) {
            LogWarning(std::string("cannot open even a silent sound output: ") + SDL_GetError());
            if (subsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        if (!silentOnly) LogOnce("audio.silent", "no sound device; playing into a silent output");
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    info.Silent = driver && std::strcmp(driver, kSilentDriver) == 0;

    Mix_Init(MIX_INIT_MOD); // modules fail to load later if this finds no player
    Mix_AllocateChannels(kWaveChannels);
    int actualRate = rate, channels = 0;
    Uint16 format = 0;
    info.Rate = Mix_QuerySpec(&actualRate, &format, &channels) ? actualRate : 0;
    return true;
}

void CloseAudioOutput() {
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SetAudioMixHook(AudioMixHook hook) {
    if (hook) {
        g_mixHook.store(hook);
        Mix_SetPostMix(RunMixHook, nullptr);
    } else {
        // Removing the callback takes the mixer's lock: once it returns, no buffer is
        // being mixed through the hook.
        Mix_SetPostMix(nullptr, nullptr);
        g_mixHook.store(nullptr);
    }
}

void PauseAudioOutput() {
    Mix_Pause(-1);
    Mix_PauseMusic();
}

void ResumeAudioOutput() {
    Mix_Resume(-1);
    Mix_ResumeMusic();
}

void HaltAudioOutput() {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
}

AudioSound* CreateAudioSound(uint8_t* samples, size_t bytes) {
    return reinterpret_cast<AudioSound*>(Mix_QuickLoad_RAW(samples, static_cast<Uint32>(bytes)));
}

void FreeAudioSound(AudioSound* sound) { Mix_FreeChunk(ChunkOf(sound)); }

void PlayAudioSound(AudioSound* sound, int volumeHundredthsDb) {
    // The volume belongs to the chunk, so it holds from the first sample on.
    Mix_VolumeChunk(ChunkOf(sound), MixerVolume(volumeHundredthsDb));
    Mix_PlayChannel(-1, ChunkOf(sound), 0);
}

AudioModule* LoadAudioModule(std::FILE* file, AudioModuleLoad& result) {
    SDL_RWops* source = SDL_RWFromFP(file, SDL_TRUE);
    if (!source) {
        std::fclose(file);
        result = AudioModuleLoad::Unreadable;
        return nullptr;
    }
    // Only tracker modules: an MP3 or a wave file is no module here.
    Mix_Music* music = Mix_LoadMUSType_RW(source, MUS_MOD, 1);
    result = music ? AudioModuleLoad::Loaded : AudioModuleLoad::NotAModule;
    return reinterpret_cast<AudioModule*>(music);
}

void FreeAudioModule(AudioModule* module) { Mix_FreeMusic(MusicOf(module)); }

bool PlayAudioModule(AudioModule* module, bool loop) { return Mix_PlayMusic(MusicOf(module), loop ? -1 : 1) == 0; }

void JumpAudioModule(int order) { Mix_ModMusicJumpToOrder(order); }

void PauseAudioModule() { Mix_PauseMusic(); }

void HaltAudioModule() { Mix_HaltMusic(); }

bool AudioModulePlaying() { return Mix_PlayingMusic() != 0; }

bool ConvertSamples(const uint8_t* samples, size_t bytes, SampleFormat format, int channels, int rate, int outChannels,
                    int outRate, uint64_t maxWorkBytes, std::vector<uint8_t>& out) {
    out.clear();
    const SDL_AudioFormat from = format == SampleFormat::U8 ? AUDIO_U8 : AUDIO_S16LSB;
    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, from, static_cast<Uint8>(channels), rate, AUDIO_S16SYS, static_cast<Uint8>(outChannels),
                          outRate) < 0)
        return false;
    // The converter works in place in a buffer len_mult times the input, and counts it
    // in an int: its size is worked out wide.
    const uint64_t work = uint64_t(bytes) * uint64_t(cvt.len_mult > 0 ? cvt.len_mult : 1);
    if (work > uint64_t(INT32_MAX) || work > maxWorkBytes) return false;
    out.resize(static_cast<size_t>(work));
    std::memcpy(out.data(), samples, bytes);
    cvt.buf = out.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
        out.clear();
        return false;
    }
    out.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes);
    out.shrink_to_fit();
    return true;
}

struct SampleStream::Impl {
    SDL_AudioStream* Stream = nullptr;
};

std::unique_ptr<SampleStream> SampleStream::Create(int channels, int rate, int outChannels, int outRate) {
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                                 static_cast<Uint8>(outChannels), outRate);
    if (!stream) return nullptr;
    return std::unique_ptr<SampleStream>(new SampleStream(new Impl{stream}));
}

SampleStream::~SampleStream() {
    SDL_FreeAudioStream(impl_->Stream);
    delete impl_;
}

bool SampleStream::Put(const void* samples, int bytes) {
    return SDL_AudioStreamPut(impl_->Stream, samples, bytes) == 0;
}

int SampleStream::Available() const { return SDL_AudioStreamAvailable(impl_->Stream); }

int SampleStream::Get(void* out, int bytes) { return SDL_AudioStreamGet(impl_->Stream, out, bytes); }

void SampleStream::Flush() { SDL_AudioStreamFlush(impl_->Stream); }

void SampleStream::Clear() { SDL_AudioStreamClear(impl_->Stream); }

} // namespace platform
