/*
 * Generates test audio at run time and measures what comes back out. MP3 tones go through an
 * encoder library opened with dlopen on first use, IT modules are assembled byte by byte with
 * little-endian writes at fixed offsets, and wave sounds are filled as raw PCM. DiskOutput points
 * SDL's audio driver at a scratch file through its three ScopedEnv members, which are built before
 * BASS_Init runs and restored only after BASS_Free. Listen waits for that file to grow and returns
 * interleaved 16-bit stereo, which ToneAmplitude, Peak and SmallestWindowPeak then analyse.
 */
#include "AudioMedia.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "audio/Bass.h"
#include "support/TestSupport.h"

namespace audiotest {

namespace {

// The MP3 encoder's functions, looked up by name: its headers are not installed.
struct LameFlags;
struct Lame {
    LameFlags* (*Init)() = nullptr;
    int (*SetInRate)(LameFlags*, int) = nullptr;
    int (*SetOutRate)(LameFlags*, int) = nullptr;
    int (*SetChannels)(LameFlags*, int) = nullptr;
    int (*SetBitrate)(LameFlags*, int) = nullptr;
    int (*InitParams)(LameFlags*) = nullptr;
    int (*Encode)(LameFlags*, const short*, const short*, int, unsigned char*, int) = nullptr;
    int (*Flush)(LameFlags*, unsigned char*, int) = nullptr;
    size_t (*TagFrame)(const LameFlags*, unsigned char*, size_t) = nullptr;
    int (*Close)(LameFlags*) = nullptr;
};

// The lambda runs once, so the result is kept for every later call, including a null result. The
// && chain stops at the first missing symbol, and any missing symbol makes the whole table null.
const Lame* LoadLame() {
    static const Lame* loaded = []() -> const Lame* {
        void* lib = dlopen("libmp3lame.so.0", RTLD_NOW);
        if (!lib) return nullptr;
        static Lame lame;
        auto bind = [lib](auto& fn, const char* name) {
            // The field's own pointer type, with its reference stripped, is the target of the
            // cast, so one lambda can bind every differently typed field.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(lib, name));
            return fn != nullptr;
        };
        bool ok = bind(lame.Init, "lame_init") && bind(lame.SetInRate, "lame_set_in_samplerate") &&
                  bind(lame.SetOutRate, "lame_set_out_samplerate") && bind(lame.SetChannels, "lame_set_num_channels") &&
                  bind(lame.SetBitrate, "lame_set_brate") && bind(lame.InitParams, "lame_init_params") &&
                  bind(lame.Encode, "lame_encode_buffer") && bind(lame.Flush, "lame_encode_flush") &&
                  bind(lame.TagFrame, "lame_get_lametag_frame") && bind(lame.Close, "lame_close");
        return ok ? &lame : nullptr;
    }();
    return loaded;
}

// Little-endian, as the module format stores its numbers.
void Put16(std::string& out, size_t at, uint16_t v) {
    out[at] = char(v & 0xFF);
    out[at + 1] = char(v >> 8);
}
void Put32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = char((v >> (8 * i)) & 0xFF);
}

} // namespace

bool Mp3EncoderAvailable() { return LoadLame() != nullptr; }

void WriteToneMp3(const std::string& path, double hz, double seconds, int rate, int channels, double thenHz) {
    const Lame* lame = LoadLame();
    if (!lame) throw std::runtime_error("no MP3 encoder");
    // One sample per frame, shared by every channel. For example, 0.25 s at 44100 Hz gives 11025
    // samples.
    const int n = static_cast<int>(seconds * rate);
    std::vector<short> pcm(n);
    for (int i = 0; i < n; ++i) {
        // With thenHz set, the pitch switches at the exact midpoint n / 2. With thenHz at 0 or
        // below, the file is a single tone.
        const double f = (thenHz > 0 && i >= n / 2) ? thenHz : hz;
        pcm[i] = short(std::lround(0.3 * 32767 * std::sin(2 * M_PI * f * i / rate)));
    }
    LameFlags* flags = lame->Init();
    lame->SetInRate(flags, rate);
    lame->SetOutRate(flags, rate);
    lame->SetChannels(flags, channels);
    lame->SetBitrate(flags, 128);
    if (lame->InitParams(flags) < 0) throw std::runtime_error("MP3 encoder refused the parameters");
    // The size allows 1.25 bytes per input sample plus fixed slack for the frames that Flush
    // writes after the main output.
    std::vector<unsigned char> mp3(n + n / 4 + 16384);
    // The same buffer is passed as both left and right input, so a stereo file carries the
    // identical tone on both sides.
    int bytes = lame->Encode(flags, pcm.data(), pcm.data(), n, mp3.data(), int(mp3.size()));
    if (bytes < 0) throw std::runtime_error("MP3 encoding failed");
    bytes += lame->Flush(flags, mp3.data() + bytes, int(mp3.size()) - bytes);
    // The first frame becomes the encoder's tag: delay and padding, for gapless loops.
    unsigned char tag[2880];
    const size_t tagBytes = lame->TagFrame(flags, tag, sizeof tag);
    // The tag is copied over the start only when it fits inside the bytes already produced.
    if (tagBytes > 0 && tagBytes <= size_t(bytes)) std::copy(tag, tag + tagBytes, mp3.begin());
    lame->Close(flags);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(mp3.data()), bytes);
}

void WriteItModule(const std::string& path, double hz) {
    constexpr uint32_t kC5Speed = 44100;
    // cycle is the period in samples at the C-5 rate. For example, 441 Hz gives 100 samples, so
    // the sample is 2000 bytes long; 630 Hz gives 70 samples and 1400 bytes.
    const int cycle = static_cast<int>(std::lround(kC5Speed / hz));
    const uint32_t sampleLength = cycle * 20; // whole cycles, looped
    constexpr size_t kHeader = 0xC0, kOrders = 2, kSampleHeader = 80;
    // The order list, one sample offset and one pattern offset follow the 0xC0-byte header, so the
    // sample header starts at 202, the pattern at 282 and the sample data at 326.
    const size_t sampleHeaderAt = kHeader + kOrders + 4 + 4;
    const size_t patternAt = sampleHeaderAt + kSampleHeader;
    // Row 0: channel 1 plays C-5 with sample 1; rows 1 .. 31 are empty.
    constexpr int kRows = 32;
    std::string rows = {char(0x81), char(0x03), char(60), char(1), char(0)};
    // Each empty row is a single zero byte.
    rows += std::string(kRows - 1, '\0');
    const size_t dataAt = patternAt + 8 + rows.size();
    std::string it(dataAt + sampleLength, '\0');

    it.replace(0, 4, "IMPM");
    it.replace(4, 4, "tone");
    Put16(it, 0x1E, 0x1004);  // row highlight
    Put16(it, 0x20, kOrders); // orders: pattern 0, end
    Put16(it, 0x22, 0);       // instruments
    Put16(it, 0x24, 1);       // samples
    Put16(it, 0x26, 1);       // patterns
    Put16(it, 0x28, 0x0214);  // made with / compatible with format 2.14
    Put16(it, 0x2A, 0x0214);
    Put16(it, 0x2C, 0x0009); // stereo, linear slides, samples without instruments
    it[0x30] = char(128);    // global volume
    it[0x31] = char(48);     // mix volume
    it[0x32] = char(3);      // speed: ticks per row
    it[0x33] = char(250);    // tempo: a tick is 2.5 / 250 s, so the song lasts 0.96 s
    it[0x34] = char(128);    // panning separation
    for (int c = 0; c < 64; ++c) {
        it[0x40 + c] = char(c < 4 ? 32 : 32 | 128); // centre; channels past 4 off
        it[0x80 + c] = char(64);
    }
    it[kHeader] = 0;
    it[kHeader + 1] = char(255);
    Put32(it, kHeader + kOrders, uint32_t(sampleHeaderAt));
    Put32(it, kHeader + kOrders + 4, uint32_t(patternAt));

    const size_t s = sampleHeaderAt;
    it.replace(s, 4, "IMPS");
    it[s + 0x11] = char(64);   // sample global volume
    it[s + 0x12] = char(0x11); // has data, looped; 8-bit mono
    it[s + 0x13] = char(64);   // volume
    it.replace(s + 0x14, 4, "sine");
    it[s + 0x2E] = char(1);  // signed samples
    it[s + 0x2F] = char(32); // pan
    Put32(it, s + 0x30, sampleLength);
    Put32(it, s + 0x34, 0);
    Put32(it, s + 0x38, sampleLength);
    Put32(it, s + 0x3C, kC5Speed);
    Put32(it, s + 0x48, uint32_t(dataAt));

    Put16(it, patternAt, uint16_t(rows.size()));
    Put16(it, patternAt + 2, kRows);
    it.replace(patternAt + 8, rows.size(), rows);
    for (uint32_t i = 0; i < sampleLength; ++i)
        it[dataAt + i] = char(std::lround(100 * std::sin(2 * M_PI * double(i % cycle) / cycle)));
    std::ofstream(path, std::ios::binary).write(it.data(), std::streamsize(it.size()));
}

platform::Wave ToneWave(double hz, double seconds, uint32_t rate, uint16_t channels, uint16_t bits, double amplitude) {
    platform::Wave wave;
    wave.SampleRate = rate;
    wave.Channels = channels;
    wave.BitsPerSample = bits;
    const int n = static_cast<int>(seconds * rate);
    for (int i = 0; i < n; ++i) {
        // Every channel gets the same value. 8-bit data is unsigned around 128; 16-bit data is
        // signed and little-endian. For example, an amplitude of 0.5 peaks at 16384, or at 128 ±
        // 64 in 8 bits.
        const double v = amplitude * std::sin(2 * M_PI * hz * i / rate);
        for (int c = 0; c < channels; ++c) {
            if (bits == 8) {
                wave.Data.push_back(uint8_t(128 + std::lround(127 * v)));
            } else {
                const auto s = uint16_t(int16_t(std::lround(32767 * v)));
                wave.Data.push_back(uint8_t(s & 0xFF));
                wave.Data.push_back(uint8_t(s >> 8));
            }
        }
    }
    return wave;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = getenv(name)) {
        hadValue_ = true;
        // The old value is copied at once, because a later setenv may invalidate the pointer that
        // getenv returned.
        saved_ = old;
    }
    if (value) setenv(name, value, 1);
    else unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (hadValue_) setenv(name_.c_str(), saved_.c_str(), 1);
    else unsetenv(name_.c_str());
}

DiskOutput::DiskOutput()
    : file_(testsupport::FreshDir("audio-out") + "/out.raw"), driverEnv_("SDL_AUDIODRIVER", "disk"),
      fileEnv_("SDL_DISKAUDIOFILE", file_.c_str()),
      delayEnv_("SDL_DISKAUDIODELAY", "1") { // ms per 1024-frame buffer: many times real time
    // The environment members are already set here, since members are initialised before the
    // constructor body runs.
    ok_ = BASS_Init(-1, kRate, 0, nullptr) != 0;
}

DiskOutput::~DiskOutput() {
    // The output closes before the file is removed and before the member destructors restore the
    // environment.
    BASS_Free();
    std::error_code ec;
    std::filesystem::remove(file_, ec);
}

std::vector<int16_t> DiskOutput::Listen(double seconds) {
    constexpr size_t kFrameBytes = 4;
    // Buffers mixed before the caller's last call may still be on their way to the file.
    constexpr size_t kSkip = 4 * 1024 * kFrameBytes;
    // For example, 0.3 s is 13230 frames, which is 52920 bytes or 26460 samples.
    const size_t want = size_t(seconds * kRate) * kFrameBytes;
    std::error_code ec;
    const size_t start = std::filesystem::file_size(file_, ec) + kSkip;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The file size is polled every 5 ms until the requested block lies wholly in the file.
    while (std::filesystem::file_size(file_, ec) < start + want) {
        if (std::chrono::steady_clock::now() > deadline) throw std::runtime_error("the disk audio driver stalled");
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::ifstream in(file_, std::ios::binary);
    in.seekg(std::streamoff(start));
    std::vector<int16_t> samples(want / 2);
    in.read(reinterpret_cast<char*>(samples.data()), std::streamsize(want));
    return samples;
}

double ToneAmplitude(const std::vector<int16_t>& stereo, int channel, double hz) {
    // Goertzel's single-frequency transform over the whole block.
    const size_t n = stereo.size() / 2;
    // For a sine of amplitude A over n samples, the magnitude comes out near A·n/2. The scaling on
    // the return line therefore gives back A itself, for example about 9830 for a tone at 0.3 of
    // full scale.
    const double w = 2 * M_PI * hz / kRate, coefficient = 2 * std::cos(w);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < n; ++i) {
        // channel selects every other value of the interleaved data.
        const double s0 = stereo[2 * i + channel] + coefficient * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
    return 2 * std::sqrt(std::max(power, 0.0)) / double(n);
}

int Peak(const std::vector<int16_t>& samples) {
    int peak = 0;
    for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
    return peak;
}

int SmallestWindowPeak(const std::vector<int16_t>& stereo, int frames) {
    // When no whole window fits, nothing is compared and 32768 is returned. A trailing partial
    // window is ignored. For example, frames = 220 scans 440 values per window.
    int smallest = 32768;
    for (size_t at = 0; at + size_t(frames) * 2 <= stereo.size(); at += size_t(frames) * 2) {
        int peak = 0;
        for (size_t i = at; i < at + size_t(frames) * 2; ++i) peak = std::max(peak, std::abs(int(stereo[i])));
        smallest = std::min(smallest, peak);
    }
    return smallest;
}

long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    // The file is read token by token. Each line that is not the resident-size line is skipped up
    // to its newline, and 0 is returned if that line is never found.
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

} // namespace audiotest
