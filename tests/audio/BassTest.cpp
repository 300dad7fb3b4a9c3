// The audio layer over SDL2_mixer, heard through SDL's disk audio driver.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "AudioMedia.h"
#include "audio/Bass.h"
#include "support/TestSupport.h"

using namespace audiotest;

namespace {

constexpr uint32_t kEngineStreamFlags = BASS_MP3_HALF_RATE; // what OpenMP3 passes
constexpr double kToneAmplitude = 0.3 * 32767;

class AudioLayer : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = testsupport::FreshDir("audio-layer");
        out_ = std::make_unique<DiskOutput>();
        ASSERT_TRUE(out_->Ok()) << "BASS_Init failed with code " << BASS_ErrorGetCode();
    }
    void TearDown() override { out_.reset(); }

    // An MP3 tone in the scratch folder.
    std::string Mp3(const std::string& name, double hz, double seconds, int rate = kRate, int channels = 2,
                    double thenHz = 0) {
        const std::string path = dir_ + "/" + name;
        WriteToneMp3(path, hz, seconds, rate, channels, thenHz);
        return path;
    }
    HSTREAM Play(const std::string& path, uint32_t flags = kEngineStreamFlags) {
        const HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, flags);
        EXPECT_NE(stream, 0u) << "code " << BASS_ErrorGetCode();
        EXPECT_TRUE(BASS_StreamPlay(stream, 0, BASS_MUSIC_LOOP_FLAG));
        return stream;
    }

    std::string dir_;
    std::unique_ptr<DiskOutput> out_;
};

TEST_F(AudioLayer, Mp3PlaysAtItsOwnPitchWhateverItsRateAndChannels) {
    REQUIRE_MP3_ENCODER();
    struct Case {
        int Rate, Channels;
    } cases[] = {{44100, 2}, {22050, 1}, {48000, 2}, {32000, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rate) + " Hz, " + std::to_string(c.Channels) + " channel(s)");
        const HSTREAM stream = Play(Mp3("tone" + std::to_string(c.Rate) + ".mp3", 440, 1.0, c.Rate, c.Channels));
        const auto heard = out_->Listen(0.3);
        for (int channel : {0, 1}) {
            EXPECT_NEAR(ToneAmplitude(heard, channel, 440), kToneAmplitude, 0.1 * kToneAmplitude);
            EXPECT_LT(ToneAmplitude(heard, channel, 880), 0.05 * kToneAmplitude); // no rate mix-up
        }
        BASS_StreamFree(stream);
    }
}

TEST_F(AudioLayer, TwoStreamsMixAndStoppingOneLeavesTheOther) {
    REQUIRE_MP3_ENCODER();
    const HSTREAM low = Play(Mp3("low.mp3", 440, 1.0));
    const HSTREAM high = Play(Mp3("high.mp3", 1200, 1.0));
    EXPECT_EQ(AudioPlayingStreams(), 2);
    auto heard = out_->Listen(0.2);
    EXPECT_GT(ToneAmplitude(heard, 0, 440), 0.8 * kToneAmplitude);
    EXPECT_GT(ToneAmplitude(heard, 0, 1200), 0.8 * kToneAmplitude);

    EXPECT_TRUE(BASS_ChannelStop(high));
    EXPECT_EQ(AudioPlayingStreams(), 1);
    heard = out_->Listen(0.2);
    EXPECT_GT(ToneAmplitude(heard, 0, 440), 0.8 * kToneAmplitude);
    EXPECT_LT(ToneAmplitude(heard, 0, 1200), 0.02 * kToneAmplitude);

    EXPECT_TRUE(BASS_ChannelStop(low));
    EXPECT_EQ(Peak(out_->Listen(0.1)), 0);

    // A stopped stream starts again.
    EXPECT_TRUE(BASS_StreamPlay(high, 0, BASS_MUSIC_LOOP_FLAG));
    EXPECT_GT(ToneAmplitude(out_->Listen(0.2), 0, 1200), 0.8 * kToneAmplitude);
}

TEST_F(AudioLayer, LoopingGoesOnPastTheEndWithoutAGap) {
    REQUIRE_MP3_ENCODER();
    // A quarter of a second: 110 whole cycles, so a seamless loop is one unbroken sine.
    Play(Mp3("short.mp3", 440, 0.25), 0);
    const auto heard = out_->Listen(1.5);
    EXPECT_EQ(AudioPlayingStreams(), 1);
    EXPECT_NEAR(ToneAmplitude(heard, 0, 440), kToneAmplitude, 0.1 * kToneAmplitude);
    // Every 5 ms window holds most of a full swing: no dropout at the joints.
    EXPECT_GT(SmallestWindowPeak(heard, 220), 0.8 * kToneAmplitude);
    // No click either: neighbouring samples of the sine differ by at most A*2*pi*f/rate.
    int jump = 0;
    for (size_t i = 2; i < heard.size(); i += 2) jump = std::max(jump, std::abs(heard[i] - heard[i - 2]));
    EXPECT_LT(jump, 1.5 * kToneAmplitude * 2 * M_PI * 440 / kRate);
}

TEST_F(AudioLayer, WithoutTheLoopFlagAStreamEndsAndIsKept) {
    REQUIRE_MP3_ENCODER();
    const HSTREAM stream = BASS_StreamCreateFile(0, Mp3("once.mp3", 440, 0.25).c_str(), 0, 0, 0);
    ASSERT_TRUE(BASS_StreamPlay(stream, 0, 0));
    out_->Listen(0.3);
    EXPECT_EQ(Peak(out_->Listen(0.2)), 0);
    EXPECT_EQ(AudioPlayingStreams(), 0);
    EXPECT_EQ(AudioLiveDecoders(), 0);
    EXPECT_EQ(AudioOpenStreams(), 1);
    ASSERT_TRUE(BASS_StreamPlay(stream, 0, 0)); // from the beginning again
    EXPECT_GT(ToneAmplitude(out_->Listen(0.1), 0, 440), 0.8 * kToneAmplitude);
}

TEST_F(AudioLayer, PlayAfterStopResumesAndFlushRestarts) {
    REQUIRE_MP3_ENCODER();
    // Ten seconds at 440 Hz, then ten at 1200 Hz. The disk driver plays many times
    // faster than real time, so a busy moment between two calls here lets seconds of
    // the stream go by: the second half is long enough that a resumed stream is still
    // in it (not looped back to the start) while it is heard.
    const HSTREAM stream = Play(Mp3("halves.mp3", 440, 20.0, kRate, 2, 1200));
    // Into the second half: until it is heard, then a little more.
    for (int i = 0; i < 150 && ToneAmplitude(out_->Listen(0.1), 0, 1200) < 0.8 * kToneAmplitude; ++i) {}
    out_->Listen(0.1);
    BASS_ChannelStop(stream);
    ASSERT_TRUE(BASS_StreamPlay(stream, 0, BASS_MUSIC_LOOP_FLAG));
    auto heard = out_->Listen(0.2);
    EXPECT_GT(ToneAmplitude(heard, 0, 1200), 0.8 * kToneAmplitude);
    EXPECT_LT(ToneAmplitude(heard, 0, 440), 0.05 * kToneAmplitude);
    ASSERT_TRUE(BASS_StreamPlay(stream, 1, BASS_MUSIC_LOOP_FLAG)); // flush: from the start
    heard = out_->Listen(0.2);
    EXPECT_GT(ToneAmplitude(heard, 0, 440), 0.8 * kToneAmplitude);
    EXPECT_LT(ToneAmplitude(heard, 0, 1200), 0.05 * kToneAmplitude);
}

TEST_F(AudioLayer, TheEnginesStreamFlagDecodesAtHalfRate) {
    REQUIRE_MP3_ENCODER();
    // Half of 44100 Hz keeps frequencies below 11025 Hz only.
    const std::string path = Mp3("bright.mp3", 15000, 1.0, 44100, 1);
    const HSTREAM full = Play(path, 0);
    EXPECT_GT(ToneAmplitude(out_->Listen(0.2), 0, 15000), 0.5 * kToneAmplitude);
    BASS_ChannelStop(full);
    Play(path, BASS_MP3_HALF_RATE);
    EXPECT_LT(ToneAmplitude(out_->Listen(0.2), 0, 15000), 0.05 * kToneAmplitude);
}

TEST_F(AudioLayer, ModulePlaysLoopingAndStops) {
    const std::string path = dir_ + "/tone.it";
    WriteItModule(path, 441);
    const HMUSIC module = BASS_MusicLoad(0, path.c_str(), 0, 0, BASS_MUSIC_RAMP_FLAG);
    ASSERT_NE(module, 0u) << "code " << BASS_ErrorGetCode();
    ASSERT_TRUE(BASS_MusicPlayEx(module, 0, BASS_MUSIC_LOOP_FLAG, -1));
    EXPECT_EQ(AudioPlayingModule(), module);
    const auto heard = out_->Listen(2.2); // the song more than twice over
    EXPECT_GT(Peak(heard), 1000);
    EXPECT_GT(ToneAmplitude(heard, 0, 441), 0.5 * Peak(heard)); // our sample at its own pitch
    // Still sounding after the song ended twice.
    const std::vector<int16_t> end(heard.end() - 2 * kRate / 5, heard.end());
    EXPECT_GT(ToneAmplitude(end, 0, 441), 0.5 * Peak(heard));

    EXPECT_TRUE(BASS_ChannelStop(module));
    EXPECT_EQ(AudioPlayingModule(), 0u);
    EXPECT_EQ(Peak(out_->Listen(0.1)), 0);

    ASSERT_TRUE(BASS_MusicPlayEx(module, 0, BASS_MUSIC_LOOP_FLAG, -1));
    BASS_MusicFree(module);
    EXPECT_EQ(AudioLoadedModules(), 0);
    EXPECT_EQ(Peak(out_->Listen(0.1)), 0);
    EXPECT_FALSE(BASS_MusicPlayEx(module, 0, BASS_MUSIC_LOOP_FLAG, -1));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Handle));
}

TEST_F(AudioLayer, WavePlaysOnceAtItsPitchAndVolume) {
    struct Case {
        uint32_t Rate;
        uint16_t Channels, Bits;
    } cases[] = {{22050, 1, 16}, {11025, 1, 8}, {44100, 2, 16}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rate) + " Hz, " + std::to_string(c.Bits) + " bits");
        const platform::Wave wave = ToneWave(660, 0.3, c.Rate, c.Channels, c.Bits);
        AudioPlayWave(wave, 0);
        const double full = ToneAmplitude(out_->Listen(0.15), 0, 660);
        EXPECT_NEAR(full, 0.5 * 32767, 0.1 * 0.5 * 32767);
        out_->Listen(0.1);
        EXPECT_EQ(Peak(out_->Listen(0.2)), 0); // once, not looping

        AudioPlayWave(wave, -1000); // -10 dB: a factor of 10^-0.5
        const double quiet = ToneAmplitude(out_->Listen(0.15), 0, 660);
        EXPECT_NEAR(quiet / full, 0.316, 0.03);
        out_->Listen(0.3);
    }
}

TEST_F(AudioLayer, SpellSoundPlaysOverTheMusic) {
    REQUIRE_MP3_ENCODER();
    Play(Mp3("music.mp3", 440, 1.0));
    const platform::Wave wave = ToneWave(660, 0.5, 22050, 1, 16);
    AudioPlayWave(wave, -1000);
    const auto heard = out_->Listen(0.2);
    EXPECT_GT(ToneAmplitude(heard, 0, 440), 0.8 * kToneAmplitude);
    EXPECT_GT(ToneAmplitude(heard, 0, 660), 0.25 * 0.5 * 32767);
}

TEST_F(AudioLayer, StopPausesAllOutputAndStartResumesIt) {
    REQUIRE_MP3_ENCODER();
    Play(Mp3("music.mp3", 440, 1.0));
    const std::string module = dir_ + "/tone.it";
    WriteItModule(module, 630);
    ASSERT_TRUE(BASS_MusicPlayEx(BASS_MusicLoad(0, module.c_str(), 0, 0, 1), 0, BASS_MUSIC_LOOP_FLAG, -1));
    EXPECT_TRUE(BASS_Stop());
    EXPECT_EQ(Peak(out_->Listen(0.1)), 0);
    EXPECT_TRUE(BASS_Start());
    const auto heard = out_->Listen(0.2);
    EXPECT_GT(ToneAmplitude(heard, 0, 440), 0.8 * kToneAmplitude);
    EXPECT_GT(ToneAmplitude(heard, 0, 630), 1000);
    EXPECT_EQ(AudioPlayingStreams(), 1);
}

TEST_F(AudioLayer, FailuresReturnZeroWithTheLibrarysCodes) {
    const std::string text = dir_ + "/notes.txt";
    testsupport::WriteFile(text, "not music at all\n");
    const std::string missing = dir_ + "/missing.mp3";
    struct Case {
        const char* Call;
        std::function<uint32_t()> Run;
        BassError Code;
    } cases[] = {
        {"play handle 0", [] { return uint32_t(BASS_StreamPlay(0, 0, 4)); }, BassError::Handle},
        {"stop handle 0", [] { return uint32_t(BASS_ChannelStop(0)); }, BassError::Handle},
        {"play unknown handle", [] { return uint32_t(BASS_StreamPlay(0x7777, 0, 4)); }, BassError::Handle},
        {"stream from missing file", [&] { return BASS_StreamCreateFile(0, missing.c_str(), 0, 0, 0x10000); },
         BassError::FileOpen},
        {"stream from a folder", [&] { return BASS_StreamCreateFile(0, dir_.c_str(), 0, 0, 0x10000); },
         BassError::FileOpen},
        {"stream from text", [&] { return BASS_StreamCreateFile(0, text.c_str(), 0, 0, 0x10000); },
         BassError::FileFormat},
        {"stream from memory", [&] { return BASS_StreamCreateFile(1, text.c_str(), 0, 5, 0); },
         BassError::IllegalParam},
        {"module from missing file", [&] { return BASS_MusicLoad(0, missing.c_str(), 0, 0, 1); }, BassError::FileOpen},
        {"module from text", [&] { return BASS_MusicLoad(0, text.c_str(), 0, 0, 1); }, BassError::FileFormat},
        {"play unknown module", [] { return uint32_t(BASS_MusicPlayEx(0, 0, 4, -1)); }, BassError::Handle},
        {"second init", [] { return uint32_t(BASS_Init(-1, 44100, 0, nullptr)); }, BassError::Already},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Call);
        EXPECT_EQ(c.Run(), 0u);
        EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(c.Code));
    }
    // A call that succeeds clears the code.
    EXPECT_TRUE(BASS_CDInit(nullptr, BASS_CD_FLAG));
    EXPECT_EQ(BASS_ErrorGetCode(), 0);
    EXPECT_EQ(AudioOpenStreams(), 0);
    EXPECT_EQ(AudioLoadedModules(), 0);

    BASS_Free();
    EXPECT_EQ(BASS_StreamCreateFile(0, text.c_str(), 0, 0, 0x10000), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Init));
    EXPECT_EQ(BASS_MusicLoad(0, text.c_str(), 0, 0, 1), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Init));
    EXPECT_FALSE(BASS_Start());
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Init));
    EXPECT_EQ(BASS_GetVersion(), 0x00050001u);
}

TEST_F(AudioLayer, FreeReleasesEverythingAndHandlesDieWithIt) {
    REQUIRE_MP3_ENCODER();
    const HSTREAM stream = Play(Mp3("music.mp3", 440, 1.0));
    const std::string path = dir_ + "/tone.it";
    WriteItModule(path, 441);
    const HMUSIC module = BASS_MusicLoad(0, path.c_str(), 0, 0, 1);
    ASSERT_TRUE(BASS_MusicPlayEx(module, 0, BASS_MUSIC_LOOP_FLAG, -1));
    AudioPlayWave(ToneWave(660, 0.5, 22050, 1, 16), 0);

    BASS_Free();
    EXPECT_EQ(AudioOpenStreams(), 0);
    EXPECT_EQ(AudioLiveDecoders(), 0);
    EXPECT_EQ(AudioLoadedModules(), 0);
    EXPECT_EQ(AudioPlayingModule(), 0u);
    BASS_Free(); // twice is harmless

    ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr));
    EXPECT_FALSE(BASS_StreamPlay(stream, 0, BASS_MUSIC_LOOP_FLAG));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Handle));
    EXPECT_FALSE(BASS_MusicPlayEx(module, 0, BASS_MUSIC_LOOP_FLAG, -1));
    EXPECT_EQ(Peak(out_->Listen(0.1)), 0);
}

TEST_F(AudioLayer, ManyStreamsInARowKeepMemoryBounded) {
    REQUIRE_MP3_ENCODER();
    // A map change: stop the old track, open a new one, play it. Decoding whole files
    // would hold 50 x 5 s of samples (over 40 MB); a decoder lives only while it plays.
    const std::string path = Mp3("track.mp3", 440, 5.0);
    const long before = ResidentKb();
    HSTREAM current = 0;
    for (int i = 0; i < 50; ++i) {
        if (current) BASS_ChannelStop(current);
        current = Play(path);
        ASSERT_EQ(AudioLiveDecoders(), 1);
    }
    out_->Listen(0.2);
    EXPECT_EQ(AudioOpenStreams(), 50);
    EXPECT_EQ(AudioPlayingStreams(), 1);
#ifndef __SANITIZE_ADDRESS__
    // (AddressSanitizer keeps freed memory in quarantine, so the resident size says
    // nothing there; the decoder count above still does.)
    EXPECT_LT(ResidentKb() - before, 8 * 1024);
#else
    (void)before;
#endif
    // Streams opened but never played hold no decoder at all.
    for (int i = 0; i < 50; ++i) ASSERT_NE(BASS_StreamCreateFile(0, path.c_str(), 0, 0, kEngineStreamFlags), 0u);
    EXPECT_EQ(AudioLiveDecoders(), 1);
}

// Output selection needs no disk driver: these tests open the layer themselves.
TEST(AudioOutput, DriverNamedByTheUserThatFailsIsARealFailure) {
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    EXPECT_FALSE(BASS_Init(-1, 44100, 0, nullptr));
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Driver));
    EXPECT_EQ(BASS_MusicLoad(0, "x.it", 0, 0, 1), 0u);
    EXPECT_EQ(BASS_ErrorGetCode(), static_cast<int32_t>(BassError::Init));
    BASS_Free(); // safe when never initialised
}

TEST(AudioOutput, WithoutANamedDriverInitAlwaysSucceeds) {
    // On a machine without a sound device this is the silent output; with one, the device.
    ScopedEnv driver("SDL_AUDIODRIVER", nullptr);
    ASSERT_TRUE(BASS_Init(-1, 44100, 0, nullptr));
    EXPECT_TRUE(BASS_Start());
    BASS_Free();
}

TEST(AudioOutput, SilentOutputBehavesAsADevice) {
    ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr)); // device 0: no sound
    EXPECT_TRUE(AudioSilentOutput());
    if (Mp3EncoderAvailable()) {
        const std::string path = testsupport::FreshDir("audio-silent") + "/tone.mp3";
        WriteToneMp3(path, 440, 0.5);
        const HSTREAM stream = BASS_StreamCreateFile(0, path.c_str(), 0, 0, kEngineStreamFlags);
        ASSERT_NE(stream, 0u);
        EXPECT_TRUE(BASS_StreamPlay(stream, 0, BASS_MUSIC_LOOP_FLAG));
        EXPECT_EQ(AudioPlayingStreams(), 1);
        EXPECT_TRUE(BASS_ChannelStop(stream));
        EXPECT_EQ(AudioPlayingStreams(), 0);
    }
    BASS_Free();
    EXPECT_FALSE(AudioSilentOutput());
}

} // namespace
