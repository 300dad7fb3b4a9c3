/*
 * Converts a wave once to the output's rate and channel count and keeps the resulting platform
 * sound in a list ordered most recently used first, capped at kMaxEntries. Get finds an entry by
 * the wave's address and reuses it only if the size, format, contents hash and output settings all
 * still match. Otherwise it frees that entry, converts the wave afresh, creates a new sound and
 * trims the oldest entries. Clear frees every sound and empties the list.
 */
#include "audio/WaveCache.h"

namespace audio {

namespace {

uint64_t Fingerprint(const std::vector<uint8_t>& data) {
    uint64_t hash = 1469598103934665603ull; // FNV-1a
    // Every byte is hashed on every call, hits included, so a lookup costs time in proportion to
    // the wave's size.
    for (uint8_t byte : data) hash = (hash ^ byte) * 1099511628211ull;
    return hash;
}

} // namespace

platform::AudioSound* WaveCache::Get(const platform::Wave& wave, int outRate, int outChannels) {
    const uint64_t fingerprint = Fingerprint(wave.Data);
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->Source != &wave) continue;
        if (it->Bytes == wave.Data.size() && it->SampleRate == wave.SampleRate && it->Channels == wave.Channels &&
            it->BitsPerSample == wave.BitsPerSample && it->Fingerprint == fingerprint && it->OutRate == outRate &&
            it->OutChannels == outChannels) {
            // splice relinks the node without invalidating `it`, so the entry it reaches is now at
            // the front.
            entries_.splice(entries_.begin(), entries_, it);
            return it->Sound;
        }
        // A stale entry is freed before the new conversion runs, so if that conversion fails, the
        // wave is left with no cached sound at all.
        platform::FreeAudioSound(it->Sound);
        entries_.erase(it);
        break;
    }

    platform::SampleFormat format;
    if (wave.BitsPerSample == 8) format = platform::SampleFormat::U8;
    else if (wave.BitsPerSample == 16) format = platform::SampleFormat::S16LE;
    else return nullptr;
    if (wave.Channels < 1 || wave.Channels > 8 || wave.SampleRate == 0 || wave.SampleRate > 1000000) return nullptr;
    const size_t frameBytes = static_cast<size_t>(wave.Channels) * (wave.BitsPerSample / 8);
    // With 2 channels at 16 bits, frameBytes is 4, so 1003 bytes round down to 1000.
    const size_t bytes = wave.Data.size() / frameBytes * frameBytes; // whole frames only
    if (bytes == 0) return nullptr;

    // The converter's working buffer is held to the mixer's cap for one sound.
    Entry entry;
    if (!platform::ConvertSamples(wave.Data.data(), bytes, format, wave.Channels, static_cast<int>(wave.SampleRate),
                                  outChannels, outRate, 4 * platform::kMaxMixerSoundBytes, entry.Pcm))
        return nullptr;
    if (entry.Pcm.empty()) return nullptr;
    entry.Sound = platform::CreateAudioSound(entry.Pcm.data(), entry.Pcm.size());
    if (!entry.Sound) return nullptr;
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
    // Trimming runs after push_front, so the entry just added is never the one evicted.
    while (entries_.size() > kMaxEntries) {
        platform::FreeAudioSound(entries_.back().Sound);
        entries_.pop_back();
    }
    return entries_.front().Sound;
}

void WaveCache::Clear() {
    for (Entry& entry : entries_) platform::FreeAudioSound(entry.Sound);
    entries_.clear();
}

} // namespace audio
