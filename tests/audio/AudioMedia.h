#pragma once
// Test media made at test time (MP3 tones, an IT module, wave sounds) and listening to
// what SDL's disk audio driver writes.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ImageList.h"

namespace audiotest {

constexpr int kRate = 44100; // the output rate the tests open

// True when the MP3 encoder library (libmp3lame, installed with SDL2_mixer's
// dependencies) can be loaded.
bool Mp3EncoderAvailable();
// Skips the test when MP3 files cannot be made.
#define REQUIRE_MP3_ENCODER()                                                                                          \
    if (!audiotest::Mp3EncoderAvailable()) GTEST_SKIP() << "libmp3lame is not installed"
// Writes `seconds` of a sine tone at 0.3 of full scale as an MP3 file (128 kbit/s,
// with the encoder's gapless information); with thenHz the second half has that
// pitch. Throws std::runtime_error when encoding fails.
void WriteToneMp3(const std::string& path, double hz, double seconds, int rate = kRate, int channels = 2,
                  double thenHz = 0);
// Writes a small IT module: one looping sample of a sine of `hz` played at C-5 on
// channel 1 at the start of a 32-row pattern; the song lasts 0.96 s.
void WriteItModule(const std::string& path, double hz);
// A sine wave sound as the sound set holds it.
platform::Wave ToneWave(double hz, double seconds, uint32_t rate, uint16_t channels, uint16_t bits,
                        double amplitude = 0.5);

// Sets an environment variable (or removes it, for null) until destroyed.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, saved_;
    bool hadValue_ = false;
};

// Opens the audio layer on SDL's disk driver for the life of the object: everything
// played is written to a file, which Listen reads back. The driver writes faster than
// real time (a short pause per buffer), so listening to a second takes a fraction.
class DiskOutput {
public:
    DiskOutput();
    ~DiskOutput();
    bool Ok() const { return ok_; }
    // The next `seconds` of output (interleaved stereo), from a few buffers after now
    // on, so that what was started or stopped before the call is in force.
    std::vector<int16_t> Listen(double seconds);

private:
    std::string file_;
    ScopedEnv driverEnv_, fileEnv_, delayEnv_;
    bool ok_ = false;
};

// Amplitude of the tone `hz` in one channel (0 left, 1 right) of interleaved stereo.
double ToneAmplitude(const std::vector<int16_t>& stereo, int channel, double hz);
int Peak(const std::vector<int16_t>& samples);
// The smallest peak over windows of `frames` frames: near 0 when the sound drops out.
int SmallestWindowPeak(const std::vector<int16_t>& stereo, int frames);
// Resident memory of this process in kilobytes.
long ResidentKb();

} // namespace audiotest
