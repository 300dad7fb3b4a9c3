#include "tools/StarterTune.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tools::starter {

namespace {

// Layer I codes the signal as 32 subbands of 12 samples a frame. The tune lives in
// subband 0 alone, which carries 0 to 750 Hz at 48 kHz: a subband-0 sample sequence
// at 1500 Hz comes out of the decoder's synthesis filter as the same sound, so the
// notes are written straight in the subband domain and no analysis filter is needed.
constexpr int kSubbandRate = 48000 / 32;
constexpr int kFrameSamples = 12;                   // per subband and frame
constexpr int kFrameBytes = 12 * 64000 / 48000 * 4; // 16 slots of 4 bytes, no padding
constexpr int kAllocation = 14;                     // subband 0 gets 15-bit samples
constexpr int kBits = kAllocation + 1;
constexpr int kScaleIndex = 3; // scale factor 2 * 2^(-3/3) = 1.0

// MPEG-1, Layer I, no CRC, 64 kbit/s (index 2), 48 kHz (index 1), no padding,
// single channel.
constexpr uint8_t kHeader[4] = {0xFF, 0xFF, 0x24, 0xC0};

class BitWriter {
public:
    explicit BitWriter(std::string& out) : out_(out) {}
    void Put(uint32_t value, int bits) {
        for (int b = bits - 1; b >= 0; --b) {
            acc_ = static_cast<uint8_t>((acc_ << 1) | ((value >> b) & 1));
            if (++n_ == 8) {
                out_.push_back(static_cast<char>(acc_));
                acc_ = 0;
                n_ = 0;
            }
        }
    }
    // Pads a partial byte with zero bits.
    void Flush() {
        if (n_) Put(0, 8 - n_);
    }

private:
    std::string& out_;
    uint8_t acc_ = 0;
    int n_ = 0;
};

double NoteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// The tune: eighth notes of a melody (MIDI numbers, 0 a rest) over one bass note a bar.
std::vector<double> Render() {
    static const int kMelody[] = {64, 67, 72, 67, 69, 67, 64, 62, 60, 64, 67, 64, 65, 62, 60, 0};
    static const int kBass[] = {48, 43, 45, 43};
    constexpr double kNote = 0.25; // seconds
    const int perNote = static_cast<int>(kNote * kSubbandRate);
    const int notes = static_cast<int>(std::size(kMelody));
    std::vector<double> s(static_cast<size_t>(perNote * notes), 0.0);
    constexpr double kPi = 3.14159265358979323846;
    for (int k = 0; k < notes; ++k) {
        const double melody = kMelody[k] ? NoteHz(kMelody[k]) : 0.0;
        const double bass = NoteHz(kBass[(k / 4) % 4]);
        for (int i = 0; i < perNote; ++i) {
            const double t = static_cast<double>(i) / kSubbandRate;
            const double tb = static_cast<double>((k % 4) * perNote + i) / kSubbandRate;
            const double attack = std::min(1.0, t / 0.01);
            double v = 0.0;
            if (melody > 0) v += 0.35 * attack * std::exp(-3.0 * t) * std::sin(2 * kPi * melody * t);
            v += 0.18 * std::min(1.0, tb / 0.01) * std::exp(-1.2 * tb) * std::sin(2 * kPi * bass * tb);
            s[static_cast<size_t>(k * perNote + i)] = v;
        }
    }
    return s;
}

} // namespace

std::string TuneMp3() {
    const std::vector<double> s = Render();
    std::string out;
    const size_t frames = (s.size() + kFrameSamples - 1) / kFrameSamples;
    const uint32_t top = (1u << kBits) - 2; // the all-ones code is not allowed
    for (size_t f = 0; f < frames; ++f) {
        const size_t start = out.size();
        out.append(reinterpret_cast<const char*>(kHeader), sizeof kHeader);
        BitWriter w(out);
        w.Put(kAllocation, 4);                       // subband 0
        for (int sb = 1; sb < 32; ++sb) w.Put(0, 4); // the rest carry nothing
        w.Put(kScaleIndex, 6);
        for (int i = 0; i < kFrameSamples; ++i) {
            const size_t k = f * kFrameSamples + static_cast<size_t>(i);
            const double v = k < s.size() ? s[k] : 0.0;
            // The decoder reads code c as (c + 1 - 2^(bits-1)) * 2 / (2^bits - 1).
            const double c = std::round(v * ((1 << kBits) - 1) / 2.0 + (1 << (kBits - 1)) - 1);
            w.Put(static_cast<uint32_t>(std::clamp(c, 0.0, static_cast<double>(top))), kBits);
        }
        w.Flush();
        out.resize(start + kFrameBytes, '\0');
    }
    return out;
}

} // namespace tools::starter
