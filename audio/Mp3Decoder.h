#pragma once
// One MP3 file decoded incrementally into the mixer's format: a frame of the file at a
// time is decoded and converted (rate and channels) as the mixer asks for output, so
// memory stays a few kilobytes above the decoder's own, whatever the file's length.

#include <cstdint>
#include <memory>
#include <string>

#include "audio/Bass.h"
#include "platform/Audio.h"

struct mpg123_handle_struct;

namespace audio {

class Mp3Decoder {
public:
    // Opens `path` for output of 16-bit samples at outRate with outChannels. halfRate
    // decodes at half the file's rate (the library's reduced-quality mode). Returns
    // null and sets `error` when the file cannot be opened or holds no MP3 frame.
    static std::unique_ptr<Mp3Decoder> Open(const std::string& path, int outRate, int outChannels, bool halfRate,
                                            BassError& error);
    ~Mp3Decoder();
    Mp3Decoder(const Mp3Decoder&) = delete;
    Mp3Decoder& operator=(const Mp3Decoder&) = delete;

    // Adds up to `frames` frames of output into `mix` (saturating). At the end of the
    // file a looping decoder goes on from the beginning without a gap. Returns the
    // frames added: fewer than asked only when the file ended (not looping) or failed.
    int MixInto(int16_t* mix, int frames, bool loop);

    // The position in the file's samples (at the decoded rate), and moving there.
    int64_t Tell() const;
    bool Seek(int64_t position);

private:
    Mp3Decoder() = default;
    bool Configure();           // (re)builds the converter for the decoder's format
    bool DecodeMore(bool loop); // feeds the converter; false at the end or on failure

    mpg123_handle_struct* handle_ = nullptr;
    int fd_ = -1; // the file, read by the decoder; closed with it
    std::unique_ptr<platform::SampleStream> converter_;
    long rate_ = 0;
    int channels_ = 0;
    int outRate_ = 0;
    int outChannels_ = 0;
    bool ended_ = false;
    bool producedThisPass_ = false; // guards against looping over a file with no samples
};

} // namespace audio
