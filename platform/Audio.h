#pragma once
// The sound output the audio library (audio/Bass.h) plays through: one output mixing
// 16-bit stereo, wave sounds on channels of their own, one tracker module at a time,
// and a hook through which the library adds its streams to every mixed buffer; with the
// sample converters its wave sounds and decoded streams need. platform/sdl/SdlAudio.cpp
// implements it over SDL2 and SDL2_mixer.
//
// Threads: everything here belongs to the main thread, except the mix hook, which runs
// on the output's mixing thread while the output holds its own lock, and the sample
// streams, which belong to whichever thread uses them (one at a time).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace platform {

// Which output OpenAudioOutput opens. Chosen at start-up, before the audio library
// starts; without a choice the machine's device is used.
enum class AudioOutputChoice {
    Device,            // the sound device, or the silent output when there is none
    SilentUnlessNamed, // silent, unless the environment names an output (headless runs)
    Silent,            // silent whatever the environment names (--mute)
};
void ChooseAudioOutput(AudioOutputChoice choice);

// The output always mixes this many interleaved channels of 16-bit samples in the
// machine's byte order.
constexpr int kAudioOutputChannels = 2;

struct AudioOutputInfo {
    int Rate = 0;        // frames per second the output mixes at
    bool Silent = false; // nothing is heard; output is still consumed at the real pace
};

// Opens the output at `rate` frames per second. silentOnly opens the silent output.
// When the device cannot be opened the silent output takes its place (logged once),
// unless the environment named the output to use: then, as when not even the silent
// output opens, it returns false (logged) with nothing left open.
bool OpenAudioOutput(int rate, bool silentOnly, AudioOutputInfo& info);
// Closes the output opened last. Sounds and modules are freed before.
void CloseAudioOutput();

// Runs on the mixing thread after the wave sounds and the module are mixed: adds into
// `frames` frames of the output's samples. Null removes the hook; once that returns
// the hook runs no more.
using AudioMixHook = void (*)(int16_t* samples, int frames);
void SetAudioMixHook(AudioMixHook hook);

// Pausing keeps every sound and the module where it is; resuming goes on from there.
void PauseAudioOutput();
void ResumeAudioOutput();
// Stops every wave sound and the module.
void HaltAudioOutput();

// A wave sound in the output's format, played on a free channel of its own.
struct AudioSound;
// Makes a sound of `bytes` bytes of output samples (the output's channels, 16-bit in the
// machine's byte order). The samples are not copied: they outlive the sound. Null when
// the output is not open.
AudioSound* CreateAudioSound(uint8_t* samples, size_t bytes);
// Frees the sound, stopping it where it plays.
void FreeAudioSound(AudioSound* sound);
// Plays the sound once at a volume in hundredths of a decibel (0 full, -1000 is
// -10 dB), without waiting; the volume holds from the first sample on.
void PlayAudioSound(AudioSound* sound, int volumeHundredthsDb);

// A tracker module. One plays at a time: playing one stops any other.
struct AudioModule;
enum class AudioModuleLoad { Loaded, Unreadable, NotAModule };
// Loads a module from an open file, which it takes over (closed at once on failure).
// Null, with the reason in `result`, when the file cannot be read or holds no module.
AudioModule* LoadAudioModule(std::FILE* file, AudioModuleLoad& result);
// Frees the module, stopping it first when it plays.
void FreeAudioModule(AudioModule* module);
// Plays the module from its beginning with its player's state reset, looping or once.
bool PlayAudioModule(AudioModule* module, bool loop);
// Moves the module playing to an order of its pattern list.
void JumpAudioModule(int order);
void PauseAudioModule();
void HaltAudioModule();
// True while a module plays (also while it is paused).
bool AudioModulePlaying();

// Sample formats of wave sounds as stored in the sound set.
enum class SampleFormat { U8, S16LE };

// Converts whole-frame samples of `format` with `channels` at `rate` into output
// samples (16-bit in the machine's byte order) with outChannels at outRate. False when
// the formats cannot be converted, or when the conversion would work in a buffer
// larger than maxWorkBytes.
bool ConvertSamples(const uint8_t* samples, size_t bytes, SampleFormat format, int channels, int rate, int outChannels,
                    int outRate, uint64_t maxWorkBytes, std::vector<uint8_t>& out);

// Converts a stream of 16-bit samples in the machine's byte order between rates and
// channel counts, a piece at a time: its resampler keeps its state between pieces, so
// the joint between two pieces is as smooth as the sound itself.
class SampleStream {
public:
    // Null when the formats cannot be converted.
    static std::unique_ptr<SampleStream> Create(int channels, int rate, int outChannels, int outRate);
    ~SampleStream();
    SampleStream(const SampleStream&) = delete;
    SampleStream& operator=(const SampleStream&) = delete;

    bool Put(const void* samples, int bytes);
    int Available() const;         // converted bytes ready to take
    int Get(void* out, int bytes); // takes up to `bytes`; returns the bytes taken
    void Flush();                  // the input ended: what the resampler holds comes out
    void Clear();                  // drops everything held, for a fresh start

private:
    struct Impl;
    explicit SampleStream(Impl* impl) : impl_(impl) {}
    Impl* impl_;
};

} // namespace platform
