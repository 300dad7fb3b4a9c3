#include "audio/WaveCache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cstring>

namespace audio {

namespace {

uint64_t Fingerprint(const std::vector<uint8_t>& data) {
    uint64_t hash = 1469598103934665603ull;   // FNV-1a
    for (uint8_t byte : data) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

} // namespace

Mix_Chunk* WaveCache::Get(const platform::Wave& wave, int outRate, int outChannels) {
    const uint64_t fingerprint = Fingerprint(wave.Data);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->Source != &wave) continue;
        if (it->Bytes == wave.Data.size() && it->SampleRate == wave.SampleRate && it->Channels == wave.Channels &&
            it->BitsPerSample == wave.BitsPerSample && it->Fingerprint == fingerprint && it->OutRate == outRate &&
            it->OutChannels == outChannels) {
            entries_.splice(entries_.begin(), entries_, it);
            return it->Chunk;
        }
        Mix_FreeChunk(it->Chunk);
        entries_.erase(it);
        break;
    }

    SDL_AudioFormat format;
    if (wave.BitsPerSample == 8) format = AUDIO_U8;
    else if (wave.BitsPerSample == 16) format = AUDIO_S16LSB;
    else return nullptr;
    if (wave.Channels < 1 || wave.Channels > 8 || wave.SampleRate == 0 || wave.SampleRate > 1000000) return nullptr;
    const size_t frameBytes = static_cast<size_t>(wave.Channels) * (wave.BitsPerSample / 8);
    const size_t bytes = wave.Data.size() / frameBytes * frameBytes;   // whole frames only
    if (bytes == 0) return nullptr;

    SDL_AudioCVT cvt;
    if (SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(wave.Channels), static_cast<int>(wave.SampleRate),
                          AUDIO_S16SYS, static_cast<Uint8>(outChannels), outRate) < 0)
        return nullptr;
    // The converter works in place in a buffer len_mult times the input, and counts it
    // in an int: its size is worked out wide and held to the mixer's cap for one sound.
    const uint64_t work = uint64_t(bytes) * uint64_t(cvt.len_mult > 0 ? cvt.len_mult : 1);
    if (work > uint64_t(INT32_MAX) || work > 4 * platform::kMaxMixerSoundBytes) return nullptr;
    Entry entry;
    entry.Pcm.resize(static_cast<size_t>(work));
    std::memcpy(entry.Pcm.data(), wave.Data.data(), bytes);
    cvt.buf = entry.Pcm.data();
    cvt.len = static_cast<int>(bytes);
    if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) return nullptr;
    entry.Pcm.resize(cvt.needed ? static_cast<size_t>(cvt.len_cvt) : bytes);
    entry.Pcm.shrink_to_fit();
    if (entry.Pcm.empty()) return nullptr;
    entry.Chunk = Mix_QuickLoad_RAW(entry.Pcm.data(), static_cast<Uint32>(entry.Pcm.size()));
    if (!entry.Chunk) return nullptr;
    entry.Source = &wave;
    entry.Bytes = wave.Data.size();
    entry.SampleRate = wave.SampleRate;
    entry.Channels = wave.Channels;
    entry.BitsPerSample = wave.BitsPerSample;
    entry.Fingerprint = fingerprint;
    entry.OutRate = outRate;
    entry.OutChannels = outChannels;
    // Moving the entry keeps the samples where they are: a vector's storage moves along.
    entries_.push_front(std::move(entry));
    while (entries_.size() > kMaxEntries) {
        Mix_FreeChunk(entries_.back().Chunk);
        entries_.pop_back();
    }
    return entries_.front().Chunk;
}

void WaveCache::Clear() {
    for (Entry& entry : entries_) Mix_FreeChunk(entry.Chunk);
    entries_.clear();
}

} // namespace audio
