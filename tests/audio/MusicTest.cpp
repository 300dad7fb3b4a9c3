// The window's music operations: MP3 streams from the music folder and IT modules,
// with their audio error boxes.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>

#include "AudioMedia.h"
#include "audio/Bass.h"
#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestSupport.h"

using namespace audiotest;

namespace {

// A window on the headless back end (boxes recorded, not printed), a game folder with a
// music folder, the silent output, and the current folder moved to a folder of modules.
class Music : public ::testing::Test {
protected:
    void SetUp() override {
        game_ = testsupport::FreshDir("music-game");
        std::filesystem::create_directories(game_ + "/music");
        modules_ = testsupport::FreshDir("music-modules");
        WriteItModule(modules_ + "/song.it", 630);
        previousDir_ = std::filesystem::current_path();
        std::filesystem::current_path(modules_);
        DataDir = game_ + "/";
        backend_.SetBoxOutput(nullptr);
        ASSERT_TRUE(BASS_Init(0, 44100, 0, nullptr));
    }
    void TearDown() override {
        BASS_Free();
        std::filesystem::current_path(previousDir_);
        DataDir.clear();
    }
    void Track(const std::string& name, double hz) { WriteToneMp3(game_ + "/music/" + name, hz, 0.5); }
    // The texts of the boxes shown so far, all audio error boxes titled "Error".
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : backend_.Boxes()) {
            EXPECT_EQ(box.Kind, platform::BoxKind::Audio);
            EXPECT_EQ(box.Title, "Error");
            texts.push_back(box.Text);
        }
        return texts;
    }

    std::string game_, modules_;
    std::filesystem::path previousDir_;
    platform::HeadlessBackend backend_{platform::Options{}};
    TForm1 form_{backend_};
};

using Texts = std::vector<std::string>;

TEST_F(Music, PlayBeforeAnyOpenFailsAndStopDoesNothing) {
    form_.StopMP3();
    EXPECT_TRUE(Boxes().empty());
    form_.PlayMP3();
    EXPECT_EQ(Boxes(), Texts{"Can't play stream\r\n(Error code: 5)"});
}

TEST_F(Music, FailedOpenForgetsTheStreamSoPlayFailsToo) {
    REQUIRE_MP3_ENCODER();
    Track("tone.mp3", 440);
    form_.OpenMP3("tone.mp3");
    ASSERT_NE(form_.StreamHandle, 0u);
    form_.OpenMP3("missing.mp3");
    EXPECT_EQ(form_.StreamHandle, 0u);
    form_.PlayMP3();
    EXPECT_EQ(Boxes(), (Texts{"Can't create stream\r\n(Error code: 2)", "Can't play stream\r\n(Error code: 5)"}));
    EXPECT_EQ(AudioOpenStreams(), 1); // the first stream is not freed
}

TEST_F(Music, SecondStreamPlaysWithTheFirstAndStopStopsOnlyIt) {
    REQUIRE_MP3_ENCODER();
    Track("one.mp3", 440);
    Track("two.mp3", 1200);
    form_.OpenMP3("one.mp3");
    const uint32_t first = form_.StreamHandle;
    form_.PlayMP3();
    form_.OpenMP3("two.mp3");
    EXPECT_NE(form_.StreamHandle, first);
    form_.PlayMP3();
    EXPECT_EQ(AudioPlayingStreams(), 2);
    form_.StopMP3();
    EXPECT_EQ(AudioPlayingStreams(), 1);
    BASS_ChannelStop(first); // the one still playing was the first
    EXPECT_EQ(AudioPlayingStreams(), 0);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Music, StreamPathIsTheMusicFolderWithWindowsSeparators) {
    REQUIRE_MP3_ENCODER();
    std::filesystem::create_directories(game_ + "/music/town");
    Track("town/day.mp3", 440);
    form_.OpenMP3("town\\day.mp3");
    EXPECT_NE(form_.StreamHandle, 0u);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Music, SecondButtonPlaysBuffy) {
    REQUIRE_MP3_ENCODER();
    Track("buffy.mp3", 440);
    form_.Button2Click();
    EXPECT_NE(form_.StreamHandle, 0u);
    EXPECT_EQ(AudioPlayingStreams(), 1);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Music, ModulesFillSlotsInOrderAndTheFirstPlays) {
    // Names are used as given: relative to the current folder, not the game folder.
    form_.OpenIT("song.it");
    form_.OpenIT("missing.it");
    EXPECT_EQ(form_.MusicCount, 1);
    EXPECT_EQ(form_.MusicHandles[1], 0u);
    form_.OpenIT("song.it");
    form_.OpenIT("song.it");
    EXPECT_EQ(form_.MusicCount, 3);
    EXPECT_NE(form_.MusicHandles[1], 0u); // the failed load's zero is overwritten
    form_.PlayIT();
    EXPECT_EQ(AudioPlayingModule(), form_.MusicHandles[0]);
    form_.StopIT();
    EXPECT_EQ(AudioPlayingModule(), 0u);
    EXPECT_EQ(Boxes(), Texts{"Can't load music\r\n(Error code: 2)"});
}

TEST_F(Music, PlayWithoutAModuleFails) {
    form_.PlayIT();
    form_.StopIT();
    EXPECT_EQ(Boxes(), Texts{"Can't play music\r\n(Error code: 5)"});
}

TEST_F(Music, LoadingWithEverySlotUsedOverwritesNothing) {
    for (int i = 0; i < 129; ++i) form_.OpenIT("song.it");
    ASSERT_EQ(form_.MusicCount, 129);
    const auto handles = form_.MusicHandles;
    form_.OpenIT("song.it");
    EXPECT_EQ(form_.MusicCount, 129);
    EXPECT_EQ(form_.MusicHandles, handles);
    EXPECT_EQ(AudioLoadedModules(), 129); // nothing loaded for the refused one
    EXPECT_EQ(Boxes(), Texts{"Can't load music\r\n(Error code: 18)"});
}

TEST_F(Music, ClosingTheWindowFreesStreamAndModules) {
    REQUIRE_MP3_ENCODER();
    Track("tone.mp3", 440);
    form_.OpenMP3("tone.mp3");
    form_.PlayMP3();
    form_.OpenIT("song.it");
    form_.OpenIT("song.it");
    form_.PlayIT();
    form_.FormClose();
    EXPECT_EQ(AudioOpenStreams(), 0);
    EXPECT_EQ(AudioLoadedModules(), 0);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
