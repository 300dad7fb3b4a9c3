// Music playback: MP3 streams from the game's music folder (the script commands
// open_media, play_media, stop_media) and IT modules, through the audio library.

#include "audio/Bass.h"
#include "engine/Form1.h"
#include "engine/World.h"
#include "platform/Log.h"
#include "platform/Paths.h"

namespace {

// The one MP3 file the window's second button plays.
constexpr const char* kButtonTrack = "buffy.mp3";

} // namespace

void TForm1::OpenMP3(const std::string& name) {
    // DataDir ends with a separator, so exactly one stands before "music". The stream
    // opened before is neither stopped nor freed: it plays on, only its handle is lost.
    // A name that leaves the game folder is refused (and logged) as a missing file.
    const std::string path = platform::ResolveGamePath(DataDir, "music\\" + name);
    if (path.empty()) {
        StreamHandle = 0;
        AudioSetErrorCode(BassError::FileOpen);
        ShowBassError("Can't create stream");
        return;
    }
    StreamHandle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, BASS_MP3_HALF_RATE);
    if (StreamHandle == 0) {
        // The box does not say which file; the log does, for the designer.
        platform::LogWarning(
            "open_media: cannot open music file " + path +
            (platform::FileExists(DataDir + "music\\" + name) ? " (not a playable MP3)" : " (no such file)"));
        ShowBassError("Can't create stream");
    }
}

void TForm1::PlayMP3() {
    if (!BASS_StreamPlay(StreamHandle, 0, BASS_MUSIC_LOOP_FLAG)) ShowBassError("Can't play stream");
}

void TForm1::StopMP3() { BASS_ChannelStop(StreamHandle); }

void TForm1::OpenIT(const std::string& name) {
    // Every slot in use: loading one more would write past the table. Nothing is
    // loaded and nothing overwritten; the box reports the missing slot.
    if (MusicCount < 0 || MusicCount >= static_cast<int32_t>(MusicHandles.size())) {
        AudioSetErrorCode(BassError::NoChannel);
        ShowBassError("Can't load music");
        return;
    }
    // The name is passed as it is: a relative name is found from the current folder.
    MusicHandles[MusicCount] = BASS_MusicLoad(0, name.c_str(), 0, 0, BASS_MUSIC_RAMP_FLAG);
    if (MusicHandles[MusicCount] != 0) ++MusicCount;
    else ShowBassError("Can't load music"); // the zero slot is taken by the next load
}

void TForm1::PlayIT() {
    if (!BASS_MusicPlayEx(MusicHandles[0], 0, static_cast<int32_t>(BASS_MUSIC_LOOP_FLAG), -1))
        ShowBassError("Can't play music");
}

void TForm1::StopIT() { BASS_ChannelStop(MusicHandles[0]); }

void TForm1::Button2Click() {
    OpenMP3(kButtonTrack);
    PlayMP3();
}
