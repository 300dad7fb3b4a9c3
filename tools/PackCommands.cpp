// pack-tiles and pack-sounds: tile sets and sound sets from ordinary picture and wave
// files, numbered from 0 in the order the files are named.

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/Errors.h"
#include "platform/ImageList.h"
#include "platform/Surface.h"
#include "tools/ToolCommand.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

// Both commands take OUT and one or more inputs after their options.
struct PackArguments {
    bool Opaque = false;
    std::string Out;
    std::vector<std::string> Inputs;
};

PackArguments ParsePackArguments(const Arguments& args, bool acceptOpaque, const char* inputWord) {
    PackArguments p;
    std::vector<std::string> words;
    bool optionsEnded = false; // after "--" every word is a file name, even "-x.bmp"
    for (const std::string& a : args) {
        if (!optionsEnded && a == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            if (acceptOpaque && a == "--opaque") {
                p.Opaque = true;
                continue;
            }
            throw UsageError("unknown option '" + a + "'");
        }
        words.push_back(a);
    }
    if (words.empty()) throw UsageError("missing OUT and " + std::string(inputWord) + " files");
    if (words.size() < 2) throw UsageError("missing " + std::string(inputWord) + " files after OUT");
    p.Out = words[0];
    p.Inputs.assign(words.begin() + 1, words.end());
    return p;
}

// A clearer message than a decoder's for the commonest mistake: a misspelt name.
void RequireReadableFile(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) throw platform::IOError("cannot read '" + path + "': no such file");
    if (!fs::is_regular_file(path, ec)) throw platform::IOError("cannot read '" + path + "': not a file");
}

// The output must not overwrite one of the inputs half-way through a mistake.
void RequireDistinctOutput(const PackArguments& p) {
    std::error_code ec;
    for (const std::string& in : p.Inputs)
        if (fs::exists(p.Out, ec) && fs::equivalent(p.Out, in, ec))
            throw UsageError("OUT '" + p.Out + "' is also an input");
}

} // namespace

int PackTilesCommand(const Arguments& args) {
    const PackArguments p = ParsePackArguments(args, true, "IMAGE");
    RequireDistinctOutput(p);
    platform::ImageList list;
    for (const std::string& path : p.Inputs) {
        RequireReadableFile(path);
        platform::ImageListItem item;
        item.Picture.LoadFromFile(path);
        item.Picture.TransparentColor = platform::kMagenta;
        item.Transparent = !p.Opaque;
        list.Items.push_back(std::move(item));
    }
    list.SaveToFile(p.Out);
    for (int i = 0; i < list.Count(); ++i) {
        const platform::Surface& s = list.Items[i].Picture;
        std::printf("%d: %s (%dx%d)\n", i, p.Inputs[i].c_str(), s.Width(), s.Height());
    }
    std::printf("wrote %s: %d picture%s%s\n", p.Out.c_str(), list.Count(), list.Count() == 1 ? "" : "s",
                p.Opaque ? ", opaque" : "");
    return 0;
}

int PackSoundsCommand(const Arguments& args) {
    const PackArguments p = ParsePackArguments(args, false, "WAV");
    RequireDistinctOutput(p);
    platform::WaveList list;
    for (const std::string& path : p.Inputs) {
        RequireReadableFile(path);
        list.Items.push_back(platform::Wave::LoadWav(path));
    }
    list.SaveToFile(p.Out);
    for (int i = 0; i < list.Count(); ++i) {
        const platform::Wave& w = list.Items[i];
        std::printf("%d: %s (%u Hz, %u bit, %u channel%s, %zu bytes)\n", i, p.Inputs[i].c_str(), w.SampleRate,
                    unsigned(w.BitsPerSample), unsigned(w.Channels), w.Channels == 1 ? "" : "s", w.Data.size());
    }
    std::printf("wrote %s: %d sound%s\n", p.Out.c_str(), list.Count(), list.Count() == 1 ? "" : "s");
    return 0;
}

} // namespace tools
