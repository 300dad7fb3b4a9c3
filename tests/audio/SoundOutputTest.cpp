// The platform's sound output as the audio layer and the engine use it: the output
// chosen at start-up (--mute, headless runs) and the sample converters of wave sounds
// and decoded streams.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "AudioMedia.h"
#include "audio/Bass.h"
#include "platform/Audio.h"
#include "support/TestSupport.h"

using namespace audiotest;

namespace {

// A muted run is silent whatever the environment names; a headless run is silent
// unless the environment names an output, which it then plays into; a window run takes
// what is named. (The named output here is SDL's disk driver, heard on any machine.)
TEST(SoundOutput, TheChoiceAtStartUpPicksTheOutput) {
    using platform::AudioOutputChoice;
    struct Case {
        const char* Name;
        AudioOutputChoice Choice;
        const char* Named;
        bool Silent;
    };
    const Case cases[] = {
        {"muted, an output named", AudioOutputChoice::Silent, "disk", true},
        {"muted, none named", AudioOutputChoice::Silent, nullptr, true},
        {"headless, an output named", AudioOutputChoice::SilentUnlessNamed, "disk", false},
        {"headless, none named", AudioOutputChoice::SilentUnlessNamed, nullptr, true},
        {"window, an output named", AudioOutputChoice::Device, "disk", false},
    };
    const std::string file = testsupport::FreshDir("sound-output") + "/out.raw";
    ScopedEnv fileEnv("SDL_DISKAUDIOFILE", file.c_str());
    ScopedEnv delayEnv("SDL_DISKAUDIODELAY", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ScopedEnv driver("SDL_AUDIODRIVER", c.Named); // also undoes what the choice sets
        platform::ChooseAudioOutput(c.Choice);
        ASSERT_TRUE(BASS_Init(-1, kRate, 0, nullptr)) << "code " << BASS_ErrorGetCode();
        EXPECT_EQ(AudioSilentOutput(), c.Silent);
        BASS_Free();
    }
}

// 8-bit mono at half the output rate becomes 16-bit stereo at the output rate: twice
// the frames, the same level in both channels; 16-bit input keeps its level and sign.
TEST(SoundOutput, WaveSamplesAreConvertedToTheOutputFormat) {
    struct Case {
        const char* Name;
        platform::SampleFormat Format;
        std::vector<uint8_t> Frame; // one input frame, repeated
        int Channels;
        int Rate;
        int Level; // the 16-bit level expected in every output sample
    };
    const Case cases[] = {
        {"8-bit mono, 22050 Hz", platform::SampleFormat::U8, {0xC0}, 1, kRate / 2, 0x4000},
        {"16-bit stereo, 44100 Hz", platform::SampleFormat::S16LE, {0x00, 0xE0, 0x00, 0xE0}, 2, kRate, -0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        constexpr int kFrames = 2000;
        std::vector<uint8_t> in;
        for (int i = 0; i < kFrames; ++i) in.insert(in.end(), c.Frame.begin(), c.Frame.end());
        std::vector<uint8_t> out;
        ASSERT_TRUE(
            platform::ConvertSamples(in.data(), in.size(), c.Format, c.Channels, c.Rate, 2, kRate, 1 << 20, out));
        const int expectedFrames = kFrames * kRate / c.Rate;
        const int frames = static_cast<int>(out.size() / 4);
        EXPECT_NEAR(frames, expectedFrames, 8);
        const auto* samples = reinterpret_cast<const int16_t*>(out.data());
        // The resampler may ring at the ends; the middle holds the level.
        for (int i = frames / 4 * 2; i < frames * 3 / 4 * 2; ++i)
            ASSERT_NEAR(samples[i], c.Level, 64) << "sample " << i;
        // The same conversion in a working buffer too small for it is refused.
        EXPECT_FALSE(
            platform::ConvertSamples(in.data(), in.size(), c.Format, c.Channels, c.Rate, 2, kRate, in.size() - 1, out));
    }
}

// A stream converter carries its state from piece to piece: a level put in small
// pieces comes out whole at the new rate and channel count once flushed; Clear
// drops what it holds.
TEST(SoundOutput, SampleStreamsConvertPieceByPiece) {
    auto stream = platform::SampleStream::Create(1, kRate / 2, 2, kRate);
    ASSERT_TRUE(stream);
    const std::vector<int16_t> piece(100, 3000);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(stream->Put(piece.data(), static_cast<int>(piece.size() * 2)));
    stream->Flush();
    std::vector<int16_t> out(static_cast<size_t>(stream->Available()) / 2);
    ASSERT_EQ(stream->Get(out.data(), static_cast<int>(out.size() * 2)), static_cast<int>(out.size() * 2));
    EXPECT_NEAR(static_cast<int>(out.size() / 2), 2 * 20 * 100, 8);
    for (size_t i = out.size() / 4; i < out.size() * 3 / 4; ++i) ASSERT_NEAR(out[i], 3000, 16) << "sample " << i;
    EXPECT_EQ(stream->Available(), 0);

    ASSERT_TRUE(stream->Put(piece.data(), static_cast<int>(piece.size() * 2)));
    stream->Flush();
    EXPECT_GT(stream->Available(), 0);
    stream->Clear();
    EXPECT_EQ(stream->Available(), 0);
}

} // namespace
