#include "audio/Mp3Decoder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "audio/Mpg123Library.h"
#include "platform/GameFile.h"

namespace audio {

namespace {

// Output is produced through a small scratch area, so a decoder needs no buffer that
// grows with the request. The mixing thread has a small stack: these are static.
constexpr int kScratchFrames = 1024;
constexpr int kMaxOutChannels = 8;
// Room for two MPEG frames (at most 1152 samples each) of 16-bit stereo.
constexpr size_t kDecodeBytes = 1152 * 2 * 2 * 2;
// Decoding calls in a row that yield no output before a stream counts as broken (a
// damaged file that only ever announces new formats must not hang the mixer).
constexpr int kMaxIdleDecodes = 64;

// Shared by all decoders: only the mixing thread decodes, one stream after the other.
struct Buffers {
    int16_t Scratch[kScratchFrames * kMaxOutChannels];
    unsigned char Decode[kDecodeBytes];
};
Buffers& SharedBuffers() {
    static Buffers buffers;
    return buffers;
}

} // namespace

std::unique_ptr<Mp3Decoder> Mp3Decoder::Open(const std::string& path, int outRate, int outChannels, bool halfRate,
                                             BassError& error) {
    const Mpg123Library* lib = Mpg123Library::Get();
    if (!lib) {
        error = BassError::FileFormat;
        return nullptr;
    }
    if (outChannels < 1 || outChannels > kMaxOutChannels || outRate <= 0) {
        error = BassError::IllegalParam;
        return nullptr;
    }
    auto attempt = [&](bool half) -> std::unique_ptr<Mp3Decoder> {
        std::unique_ptr<Mp3Decoder> d(new Mp3Decoder);
        d->outRate_ = outRate;
        d->outChannels_ = outChannels;
        int err = 0;
        d->handle_ = lib->New(nullptr, &err);
        if (!d->handle_) {
            error = BassError::Memory;
            return nullptr;
        }
        lib->Param(d->handle_, MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_GAPLESS, 0);
        if (half) lib->Param(d->handle_, MPG123_DOWN_SAMPLE, 1, 0);
        // Always 16-bit samples; any rate and channel count, converted afterwards.
        lib->FormatNone(d->handle_);
        const long* rates = nullptr;
        size_t count = 0;
        lib->Rates(&rates, &count);
        for (size_t i = 0; i < count; ++i)
            lib->Format(d->handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // Opened here, without waiting on a FIFO and only as a regular file; the decoder
        // reads from the descriptor and the decoder object closes it.
        platform::GameFile file;
        if (!file.Open(path, UINT64_MAX)) {
            error = BassError::FileOpen;
            return nullptr;
        }
        d->fd_ = file.Release();
        if (lib->OpenFd(d->handle_, d->fd_) != MPG123_OK) {
            error = BassError::FileOpen;
            return nullptr;
        }
        // Reading the format reads the first frame: a file without one is no MP3.
        if (!d->Configure()) {
            error = BassError::FileFormat;
            return nullptr;
        }
        return d;
    };
    std::unique_ptr<Mp3Decoder> decoder = attempt(halfRate);
    // Half of the lowest rates has no output format; such files play at their own rate.
    if (!decoder && halfRate && error == BassError::FileFormat) decoder = attempt(false);
    if (decoder) error = BassError::Ok;
    return decoder;
}

Mp3Decoder::~Mp3Decoder() {
    if (handle_) {
        const Mpg123Library* lib = Mpg123Library::Get();
        lib->Close(handle_);
        lib->Delete(handle_);
    }
    if (fd_ >= 0) ::close(fd_);
}

bool Mp3Decoder::Configure() {
    long rate = 0;
    int channels = 0, encoding = 0;
    if (Mpg123Library::Get()->GetFormat(handle_, &rate, &channels, &encoding) != MPG123_OK) return false;
    if (encoding != MPG123_ENC_SIGNED_16 || channels < 1 || channels > 2 || rate <= 0) return false;
    if (converter_ && rate == rate_ && channels == channels_) return true;
    converter_.reset();
    converter_ = platform::SampleStream::Create(channels, static_cast<int>(rate), outChannels_, outRate_);
    rate_ = rate;
    channels_ = channels;
    return converter_ != nullptr;
}

bool Mp3Decoder::DecodeMore(bool loop) {
    const Mpg123Library* lib = Mpg123Library::Get();
    unsigned char* buffer = SharedBuffers().Decode;
    size_t done = 0;
    const int result = lib->Read(handle_, buffer, kDecodeBytes, &done);
    if (done > 0) {
        if (!converter_ || !converter_->Put(buffer, static_cast<int>(done))) return false;
        producedThisPass_ = true;
    }
    switch (result) {
    case MPG123_OK: return true;
    case MPG123_NEW_FORMAT: return Configure();
    case MPG123_DONE:
        // Looping goes on from the first sample; the converter keeps its state, so the
        // joint is as smooth as the music itself.
        if (!loop || !producedThisPass_) return false;
        producedThisPass_ = false;
        return lib->Seek(handle_, 0, SEEK_SET) >= 0;
    default: return false; // a damaged file ends the stream
    }
}

int Mp3Decoder::MixInto(int16_t* mix, int frames, bool loop) {
    int16_t* scratch = SharedBuffers().Scratch;
    const int frameBytes = 2 * outChannels_;
    int added = 0;
    int idle = 0;
    while (added < frames) {
        // A format change the converter could not follow leaves none: nothing comes out.
        const int available = converter_ ? converter_->Available() / frameBytes : 0;
        if (available > 0) {
            const int want = std::min({available, frames - added, kScratchFrames});
            const int got = converter_->Get(scratch, want * frameBytes) / frameBytes;
            if (got <= 0) break;
            int16_t* out = mix + static_cast<size_t>(added) * outChannels_;
            for (int i = 0; i < got * outChannels_; ++i)
                out[i] = static_cast<int16_t>(std::clamp(out[i] + scratch[i], -32768, 32767));
            added += got;
            idle = 0;
            continue;
        }
        if (ended_ || ++idle > kMaxIdleDecodes) break;
        if (!DecodeMore(loop)) {
            ended_ = true;
            if (converter_) converter_->Flush(); // what the resampler still holds
        }
    }
    return added;
}

int64_t Mp3Decoder::Tell() const {
    const off_t position = Mpg123Library::Get()->Tell(handle_);
    return position < 0 ? 0 : static_cast<int64_t>(position);
}

bool Mp3Decoder::Seek(int64_t position) {
    ended_ = false;
    producedThisPass_ = false;
    if (converter_) converter_->Clear();
    return Mpg123Library::Get()->Seek(handle_, static_cast<off_t>(position), SEEK_SET) >= 0;
}

} // namespace audio
