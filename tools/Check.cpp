// tolvek-tool check GAMEDIR: the game folder half. It reads what the engine reads at
// start-up and on every map (image.txt, the two sets, every picture, every map that
// can be reached or lies in maps/, every script) and reports what would fail, look
// wrong or work only because file names are matched without regard to case here.

#include "tools/Check.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "engine/TableCount.h"
#include "engine/World.h"
#include "platform/GameFile.h"
#include "platform/ImageList.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Surface.h"
#include "platform/TextUtil.h"

namespace fs = std::filesystem;

namespace tools {

std::string FormatFinding(const Finding& f) {
    std::string s = f.File;
    if (f.Line > 0) s += ":" + std::to_string(f.Line);
    s += f.Level == Severity::Error ? ": error: " : ": warning: ";
    return s + f.Message;
}

namespace {

// Sizes the engine cuts out of its pictures.
constexpr int kHurtOffset = 128;                    // hurt frames lie this far right, whatever the tile size
constexpr int kGaugeWidth = 96, kGaugeHeight = 13;  // the bars stretch this rectangle
constexpr int kSpellWidth = 192, kSpellHeight = 96; // the four strips of the spell picture
constexpr int kSpellTileNumber = 6;                 // a spell turns marked cells into animated tile 6
constexpr int kSheetTable = 64, kAnimTable = 32, kMagicTable = 32, kSoundTable = 32;
constexpr int kMaxAnimatedCode = 1031;

// A settings or script file of the game, read as the engine reads it: no FIFO, no
// device, no more than a script's cap. Such a file reads as empty here, and `why`
// (when given) says what is wrong with it.
std::string ReadAll(const std::string& path, std::string* why = nullptr) {
    std::string bytes, problem;
    if (!platform::TryReadGameFile(path, platform::kMaxScriptFileBytes, bytes, problem)) {
        if (why) *why = problem;
        return "";
    }
    return bytes;
}

// What a file's problem (GameFile's words: "is a FIFO", "is larger than 4 MiB", or the
// system's message) reads as in a finding.
std::string Unreadable(const std::string& why) {
    return why.rfind("is ", 0) == 0 ? "it " + why : "it cannot be read (" + why + ")";
}

using platform::AsciiLower;
using platform::TrimControls;

// The relative name a game file is shown under: folders joined by "/".
std::string Shown(std::string rel) {
    std::replace(rel.begin(), rel.end(), '\\', '/');
    rel.erase(std::unique(rel.begin(), rel.end(), [](char a, char b) { return a == '/' && b == '/'; }), rel.end());
    return rel;
}

// Where an image.txt key stands, for the line of a finding (0 when it is absent).
class IniLines {
public:
    explicit IniLines(const std::string& content) {
        std::string line;
        std::istringstream in(content);
        std::string section;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            const std::string t = TrimControls(line);
            if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
                section = AsciiLower(TrimControls(t.substr(1, t.size() - 2)));
                if (!sections_.count(section)) sections_[section] = n;
                continue;
            }
            const size_t eq = t.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = section + "/" + AsciiLower(TrimControls(t.substr(0, eq)));
            if (!keys_.count(key)) keys_[key] = n;
        }
    }
    int Key(const std::string& section, const std::string& key) const {
        auto it = keys_.find(AsciiLower(section) + "/" + AsciiLower(key));
        return it == keys_.end() ? 0 : it->second;
    }
    int Section(const std::string& section) const {
        auto it = sections_.find(AsciiLower(section));
        return it == sections_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, int> keys_, sections_;
};

// A map read by the check, for the link and reachability checks done once all are read.
struct MapInfo {
    std::string Shown;
    TMapBlock Block;
    std::set<int> Entries;     // cells (column*20 + row) where the player arrives
    bool EntryUnknown = false; // also entered where a script puts it
};

class GameCheck {
public:
    explicit GameCheck(std::string dir) : dir_(std::move(dir)) {
        while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    }

    std::vector<Finding> Run() {
        CheckImageTxt();
        CheckSets();
        CheckPictures();
        CheckMagicTxt();
        CheckScripts(); // before the maps: load_map lines add maps to visit
        CheckMaps();
        return std::move(out_);
    }

private:
    // ---- Findings and files --------------------------------------------------------------

    void Report(const std::string& file, int line, Severity level, std::string message) {
        out_.push_back(Finding{file, line, level, std::move(message)});
    }
    void Error(const std::string& file, int line, std::string m) { Report(file, line, Severity::Error, std::move(m)); }
    void Warning(const std::string& file, int line, std::string m) {
        Report(file, line, Severity::Warning, std::move(m));
    }

    enum class Found { Exact, OtherCase, Missing };

    // Looks a game file up as the engine does (its Windows-style name, letter case
    // resolved) and says whether it also exists as written. `actual` is the system
    // path that the engine opens.
    Found Locate(const std::string& rel, std::string& actual, std::string* shownActual = nullptr) const {
        const std::string exact = dir_ + "/" + Shown(rel);
        std::error_code ec;
        if (!rel.empty() && rel.back() != '\\' && rel.back() != '/' && fs::is_regular_file(exact, ec)) {
            actual = exact;
            return Found::Exact;
        }
        if (!platform::FileExists(dir_ + "\\" + rel)) return Found::Missing;
        actual = platform::ResolvePath(dir_ + "\\" + rel);
        if (shownActual) *shownActual = actual.substr(std::min(actual.size(), dir_.size() + 1));
        return Found::OtherCase;
    }

    // A file the engine needs: reports it missing (an error) or found only in other
    // letter case (a warning) at `where`:`line`. True when the engine finds it.
    bool Need(const std::string& rel, std::string& actual, const std::string& where, int line, const std::string& what,
              Severity missing = Severity::Error) {
        std::string other;
        switch (Locate(rel, actual, &other)) {
        case Found::Exact: return true;
        case Found::OtherCase:
            Warning(where, line,
                    Shown(rel) + " is found only as " + other +
                        ": this works because the engine matches letter case itself, but keep the names equal");
            return true;
        default:
            Report(where, line, missing, Shown(rel) + " is missing" + (what.empty() ? "" : ": " + what));
            return false;
        }
    }

    // ---- image.txt -----------------------------------------------------------------------

    void CheckImageTxt() {
        std::string path;
        if (!Need("image.txt", path, "image.txt", 0, "the engine has no tile size and loads no pictures")) {
            noImageTxt_ = true;
            return;
        }
        ini_ = platform::IniFile(path);
        lines_ = std::make_unique<IniLines>(ReadAll(path));
        const int32_t rawTile = ini_.ReadInteger("Info", "TileSize", 0);
        tile_ = rawTile & 0xFF; // the engine keeps it in one byte
        if (tile_ == 0)
            Error("image.txt", KeyLine("Info", "TileSize"), "[Info] TileSize is missing or 0: the engine cannot start");
        else if (rawTile != tile_)
            Warning("image.txt", KeyLine("Info", "TileSize"),
                    "TileSize " + std::to_string(rawTile) + " is kept modulo 256, as " + std::to_string(tile_));
        const int32_t rawAnim = ini_.ReadInteger("Info", "SpriteAnim", 2);
        spriteAnim_ = rawAnim & 0xFF;
        if (spriteAnim_ == 0)
            Error("image.txt", KeyLine("Info", "SpriteAnim"),
                  "SpriteAnim " + std::to_string(rawAnim) + " leaves no walking frame (it is kept modulo 256)");
        anim_ = ini_.ReadInteger("Info", "Anim", 1);
        if (anim_ < 1)
            Error("image.txt", KeyLine("Info", "Anim"),
                  "Anim must be at least 1: the animation runs off the animated tiles' pictures");
        sheets_ = Count("CSprite", kSheetTable);
        animTiles_ = Count("CATile", kAnimTable);
        magicImages_ = Count("MCount", kMagicTable);
        Count("sndCount", kSoundTable);
    }

    int KeyLine(const std::string& section, const std::string& key) const {
        return lines_ ? lines_->Key(section, key) : 0;
    }

    int Count(const char* key, int table) {
        const int32_t raw = ini_.ReadInteger("Info", key, 1);
        const int n = TableCount(raw, table);
        if (static_cast<int16_t>(raw & 0xFFFF) > table)
            Warning("image.txt", KeyLine("Info", key),
                    std::string(key) + " " + std::to_string(raw) + ": only the first " + std::to_string(table) +
                        " are loaded");
        return n;
    }

    // ---- The sets ------------------------------------------------------------------------

    void CheckSets() {
        std::string path;
        if (Need("graf.dxg", path, "graf.dxg", 0, "the engine cannot start without its tile set")) {
            try {
                platform::ImageList tiles;
                tiles.LoadFromFile(path);
                tileCount_ = tiles.Count();
            } catch (const std::exception& e) {
                Error("graf.dxg", 0, std::string("cannot be read: ") + e.what());
            }
        }
        if (Need("snd.dxw", path, "snd.dxw", 0, "the engine cannot start without its sound set")) {
            try {
                platform::WaveList sounds;
                sounds.LoadFromFile(path);
                if (sounds.Count() == 0) Warning("snd.dxw", 0, "holds no sound: the spell has no sound to play");
            } catch (const std::exception& e) {
                Error("snd.dxw", 0, std::string("cannot be read: ") + e.what());
            }
        }
    }

    // ---- Pictures ------------------------------------------------------------------------

    // Loads the picture a numbered image.txt key names; reports a missing key or file.
    bool NamedPicture(const char* section, int n, const char* folder, platform::Surface& pic, std::string& shown) {
        const std::string key = "Name" + std::to_string(n);
        const std::string name = ini_.ReadString(section, key, "");
        if (name.empty()) {
            const int line = lines_->Key(section, key);
            Error("image.txt", line ? line : lines_->Section(section),
                  std::string("[") + section + "] " + key + " names no picture: start-up stops here");
            return false;
        }
        const std::string rel = std::string(folder) + "\\" + name;
        shown = Shown(rel);
        std::string path;
        if (!Need(rel, path, "image.txt", lines_->Key(section, key), "start-up stops here")) return false;
        return Load(path, shown, pic);
    }

    bool Load(const std::string& path, const std::string& shown, platform::Surface& pic) {
        try {
            pic.LoadFromFile(path);
            return true;
        } catch (const std::exception& e) {
            Error(shown, 0, std::string("cannot be read as a picture: ") + e.what());
            return false;
        }
    }

    void AtLeast(const std::string& shown, const platform::Surface& pic, int64_t w, int64_t h, const std::string& why) {
        if (pic.Width() >= w && pic.Height() >= h) return;
        Error(shown, 0,
              std::to_string(pic.Width()) + "x" + std::to_string(pic.Height()) + " is too small: " + why +
                  " needs at least " + std::to_string(w) + "x" + std::to_string(h));
    }

    void CheckPictures() {
        if (noImageTxt_) return;
        const int T = tile_, A = spriteAnim_;
        std::string shown, path;
        for (int n = 1; n <= sheets_; ++n) {
            platform::Surface pic;
            if (!NamedPicture("Sprites", n, "sprite", pic, shown) || T == 0) continue;
            const int walk = 4 * A * T;
            if (pic.Width() < walk || pic.Height() < T)
                AtLeast(shown, pic, walk, T,
                        "4 directions of " + std::to_string(A) + " frames of " + std::to_string(T) + " pixels");
            else AtLeast(shown, pic, kHurtOffset + walk, T, "the hurt frames, 128 pixels right of the walking frames,");
        }
        if (Need("sprite\\baloon.bmp", path, "sprite/baloon.bmp", 0, "start-up stops at the talk balloon")) {
            platform::Surface pic;
            if (Load(path, "sprite/baloon.bmp", pic)) balloonWidth_ = pic.Width();
        }
        for (int n = 1; n <= animTiles_; ++n) {
            platform::Surface pic;
            if (!NamedPicture("ATiles", n, "anim", pic, shown) || T == 0 || anim_ < 1) continue;
            AtLeast(shown, pic, int64_t(anim_) * T, T,
                    std::to_string(anim_) + " frames (Anim) of " + std::to_string(T) + " pixels");
        }
        for (int n = 1; n <= 2; ++n) {
            const std::string rel = "tiles\\gauge" + std::to_string(n) + ".bmp";
            platform::Surface pic;
            if (Need(rel, path, Shown(rel), 0, "start-up stops here") && Load(path, Shown(rel), pic))
                AtLeast(Shown(rel), pic, kGaugeWidth, kGaugeHeight, n == 1 ? "the SP bar" : "the HP bar");
        }
        for (int n = 1; n <= magicImages_; ++n) {
            platform::Surface pic;
            if (!NamedPicture("IMagic", n, "tiles", pic, shown) || n != 1) continue;
            AtLeast(shown, pic, kSpellWidth, kSpellHeight, "the spell's four strips");
        }
    }

    void CheckMagicTxt() {
        std::string path;
        if (Locate("magic.txt", path) == Found::Missing) return; // every spell key has a default
        if (Locate("magic.txt", path) == Found::OtherCase) Need("magic.txt", path, "magic.txt", 0, "");
        const platform::IniFile magic(path);
        const int32_t count = static_cast<int16_t>(magic.ReadInteger("Info", "MagicCount", 1) & 0xFFFF);
        // The stats show "Current Spell: NAME - COST"; at start-up the player's Magic is 0,
        // so the spell's Power is 5 and its cost ManaCost - 4.
        if (count >= 1 && tile_ > 0) {
            const std::string line =
                "Current Spell: " + magic.ReadString("Magic", "Name1", "") + " - " +
                std::to_string(static_cast<int16_t>(magic.ReadInteger("Magic", "ManaCost1", 50) - 4));
            const int w = ShownTextWidth(line, false);
            if (w > tile_ * 20)
                Warning("magic.txt", IniLines(ReadAll(path)).Key("Magic", "Name1"),
                        "the stats line '" + line + "' is " + std::to_string(w) + " pixels wide, but the field shows " +
                            std::to_string(tile_ * 20) + ": its end is cut off; shorten the spell's name");
        }
        if (count > kMaxSpells)
            Warning("magic.txt", IniLines(ReadAll(path)).Key("Info", "MagicCount"),
                    "MagicCount " + std::to_string(count) + ": only the first 32 spells are read");
    }

    // ---- Scripts -------------------------------------------------------------------------

    void CheckScripts() {
        std::string path;
        Need("scripts\\main.txt", path, "scripts/main.txt", 0, "nothing runs at start-up", Severity::Warning);
        const fs::path root = fs::path(dir_) / "scripts";
        std::error_code ec;
        if (!fs::is_directory(root, ec)) return;
        std::vector<std::string> files;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec))
            if (it->is_regular_file()) files.push_back(fs::relative(it->path(), root).generic_string());
        std::sort(files.begin(), files.end());
        ScriptContext ctx;
        ctx.SpriteSheets = noImageTxt_ ? 0 : sheets_;
        ctx.TileSize = noImageTxt_ ? 0 : tile_;
        ctx.BalloonWidth = balloonWidth_;
        for (const std::string& f : files) {
            const std::string shown = "scripts/" + f;
            std::vector<ScriptReference> refs;
            std::string why;
            const std::string text = ReadAll((root / f).string(), &why);
            if (!why.empty()) {
                Error(shown, 0, Unreadable(why) + ": every piece run from it stops with an error");
                continue;
            }
            for (Finding& x : CheckScriptText(shown, text, ctx, &refs)) out_.push_back(std::move(x));
            for (const ScriptReference& r : refs) CheckReference(shown, r);
        }
    }

    void CheckReference(const std::string& script, const ScriptReference& r) {
        std::string path;
        switch (r.What) {
        case ScriptReference::Kind::Map:
            if (Need("maps\\" + r.Name, path, script, r.Line, "load_map shows the missing-map box")) Visit(r.Name);
            movedByScript_.insert(AsciiLower(r.Name)); // the player lands where it stood
            break;
        case ScriptReference::Kind::PlayerStart: {
            // "x y" of create_new_sprite(1, ...): the start of main.txt's first map, or of
            // the map whose script it is.
            int x = 0, y = 0;
            if (tile_ <= 0 || std::sscanf(r.Name.c_str(), "%d %d", &x, &y) != 2) break;
            const int c = x / tile_, rr = y / tile_;
            const std::string file = AsciiLower(script.substr(std::strlen("scripts/")));
            if (c >= 0 && c < kFieldCells && rr >= 0 && rr < kFieldCells)
                starts_.emplace_back(file == "main.txt" ? "map.txt" : file, c * 20 + rr);
            break;
        }
        case ScriptReference::Kind::Music:
            Need("music\\" + r.Name, path, script, r.Line, "open_media shows the audio error box");
            break;
        case ScriptReference::Kind::SpriteScript:
            Need("scripts\\" + r.Name, path, script, r.Line, "the sprite's onDie piece never runs", Severity::Warning);
            break;
        default: break;
        }
    }

    // ---- Maps ----------------------------------------------------------------------------

    void Visit(const std::string& name) {
        std::string path;
        if (Locate("maps\\" + name, path) == Found::Missing) return;
        if (seenMaps_.insert(path).second) queue_.push_back(name);
    }

    void CheckMaps() {
        std::string path;
        if (Need("maps\\map.txt", path, "maps/map.txt", 0, "the game has no first map")) Visit("map.txt");
        // Every file in maps/ is a map someone may link to later: check them too.
        const fs::path root = fs::path(dir_) / "maps";
        std::error_code ec;
        std::vector<std::string> present;
        if (fs::is_directory(root, ec))
            for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
                 it.increment(ec))
                if (it->is_regular_file()) present.push_back(fs::relative(it->path(), root).generic_string());
        std::sort(present.begin(), present.end());
        size_t nextPresent = 0;
        for (;;) {
            if (queue_.empty()) {
                while (nextPresent < present.size() && queue_.empty()) Visit(present[nextPresent++]);
                if (queue_.empty()) break;
            }
            const std::string name = queue_.front();
            queue_.pop_front();
            CheckMap(name);
            // Its links add the neighbours to the queue.
            auto it = maps_.find(AsciiLower(name));
            if (it != maps_.end())
                for (const std::string& link : Links(it->second.Block))
                    if (!link.empty()) Visit(link);
        }
        // Where the player enters each map: its start, and the crossings between maps.
        for (const auto& [map, cell] : starts_) {
            auto it = maps_.find(map);
            if (it != maps_.end()) it->second.Entries.insert(cell);
        }
        for (const std::string& map : movedByScript_) {
            auto it = maps_.find(map);
            if (it != maps_.end()) it->second.EntryUnknown = true;
        }
        ComputeEntries();
        for (const auto& [key, info] : maps_) CheckLinks(info.Shown, info);
    }

    void CheckMap(const std::string& name) {
        std::string path;
        Locate("maps\\" + name, path);
        const std::string shown = Shown("maps\\" + name);
        // As the engine reads a map: its first 6080 bytes, whatever the file's size.
        platform::GameFile file;
        if (!file.Open(path, UINT64_MAX) && file.Why() != platform::kFileMissing) {
            Error(shown, 0, Unreadable(file.Why()) + ": loading it stops with an error");
            return;
        }
        std::string bytes(TMapBlock::Size, '\0');
        size_t got = 0;
        while (file.IsOpen() && got < bytes.size()) {
            const ssize_t n = ::read(file.Descriptor(), bytes.data() + got, bytes.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < TMapBlock::Size) {
            Error(shown, 0, std::to_string(got) + " bytes; a map file holds 6080: loading it stops with an error");
            return;
        }
        if (file.Size() > TMapBlock::Size)
            Warning(shown, 0, std::to_string(file.Size()) + " bytes; only the first 6080 are read");
        TMapBlock m;
        std::copy(bytes.begin(), bytes.begin() + TMapBlock::Size, m.Bytes.begin());
        CheckTiles(shown, m);
        CheckSpellGrid(shown, m);
        if (tile_ > 0 && !m.MapTitle().empty()) {
            const int w = ShownTextWidth(m.MapTitle(), false);
            if (w > tile_ * 20)
                Warning(shown, 0,
                        "the map title is " + std::to_string(w) + " pixels wide, but the field shows " +
                            std::to_string(tile_ * 20) + ": its end is cut off; shorten it");
        }
        MapInfo& info = maps_[AsciiLower(name)];
        info.Shown = shown;
        info.Block = m;
        // The map's own script is optional, but one found only in other case is fragile.
        std::string script;
        if (Locate("scripts\\" + name, script) == Found::OtherCase) Need("scripts\\" + name, script, shown, 0, "");
    }

    // Why a tile code names no picture, or "" when it names one.
    std::string BadCode(int code) const {
        if (code == EmptyTile) return "";
        if (code >= 0 && code < 1000) {
            if (tileCount_ < 0 || code < tileCount_) return "";
            return "names no picture of the tile set, which holds " + std::to_string(tileCount_);
        }
        if (code >= 1000 && code <= kMaxAnimatedCode) {
            if (noImageTxt_ || code - 999 <= animTiles_) return "";
            return "names animated tile " + std::to_string(code - 999) + ", but image.txt loads " +
                   std::to_string(animTiles_) + " (CATile)";
        }
        return "is no tile code (0-999 tiles, 1000-1031 animated tiles, 9999 empty)";
    }

    void CheckTiles(const std::string& shown, const TMapBlock& m) {
        for (int L = 1; L <= 3; ++L) {
            // One finding per bad code and layer: where it first stands and how often.
            std::map<int, std::pair<int, int>> bad; // code -> (first cell, count)
            for (int c = 0; c < kFieldCells; ++c)
                for (int r = 0; r < kFieldCells; ++r) {
                    const int code = m.Layer(L, c, r);
                    if (BadCode(code).empty()) continue;
                    auto [it, fresh] = bad.try_emplace(code, c * 20 + r, 0);
                    ++it->second.second;
                }
            for (const auto& [code, where] : bad) {
                const int c = where.first / 20, r = where.first % 20;
                std::string at = "column " + std::to_string(c) + ", row " + std::to_string(r);
                if (where.second > 1) at += ", and " + std::to_string(where.second - 1) + " more cells";
                Error(shown, 0,
                      "layer " + std::to_string(L) + ": tile code " + std::to_string(code) + " (" + at + ") " +
                          BadCode(code));
            }
        }
    }

    void CheckSpellGrid(const std::string& shown, const TMapBlock& m) {
        if (noImageTxt_ || animTiles_ >= kSpellTileNumber) return;
        for (int i = 0; i < 400; ++i)
            if (m.Bytes[TMapBlock::SpellGridOffset + i] == 1) {
                Error(shown, 0,
                      "the spell grid marks cells (column " + std::to_string(i / 20) + ", row " +
                          std::to_string(i % 20) +
                          "), but the spell tile is animated tile 6 and image.txt "
                          "loads " +
                          std::to_string(animTiles_) + " (CATile)");
                return;
            }
    }

    // ---- Edge links and reachability -----------------------------------------------------
    //
    // The player crosses an edge only when a direction is pressed while it stands beyond
    // that edge's threshold (X < 10, X > F-10, Y < -10, Y > F+10), so it must first step
    // out of the field; each step tests grid bytes at cells outside the field, which the
    // engine reads at their offsets in the block: above row 0 the last row of the column
    // to the left, below row 19 the first rows of the column to the right, right of
    // column 19 the vertical grid's first column. The routes below follow those steps
    // exactly, for the game's tile size.

    struct GridTest {
        int Offset; // the grid tested (walk or vertical)
        int C, R;   // the cell as the engine computes it
    };
    struct ExitRoute {
        int C, R;                    // the cell in the field the player leaves from
        std::vector<GridTest> Tests; // every byte that must be non-zero, in order
    };

    static const char* SideName(int side) {
        static const char* kSides[] = {"north", "south", "east", "west"};
        return kSides[side];
    }

    ExitRoute Route(int side, int i) const {
        const int T = tile_ > 0 ? tile_ : 16;
        const int F = 20 * T;
        constexpr int kSlack = 10, kMaxSteps = 8;
        ExitRoute e{};
        int p = 0;
        switch (side) {
        case 0: // north: up out of row 0 until Y < -10
            e = {i, 0, {}};
            for (p = 0; !(p < -kSlack) && e.Tests.size() < 2 * kMaxSteps; p -= T) {
                const int r = p / T;
                e.Tests.push_back({TMapBlock::VerticalGridOffset, i, r - 1});
                e.Tests.push_back({TMapBlock::WalkGridOffset, i, r - 1});
            }
            break;
        case 1: // south: down out of row 19 until Y > F + 10
            e = {i, 19, {}};
            for (p = 19 * T; !(p > F + kSlack) && e.Tests.size() < 2 * kMaxSteps; p += T) {
                const int r = p / T;
                e.Tests.push_back({TMapBlock::VerticalGridOffset, i, r});
                e.Tests.push_back({TMapBlock::WalkGridOffset, i, r + 1});
            }
            break;
        case 2: // east: right out of column 19 until X > F - 10
            e = {19, i, {}};
            for (p = 19 * T; !(p > F - kSlack) && e.Tests.size() < kMaxSteps; p += T)
                e.Tests.push_back({TMapBlock::WalkGridOffset, p / T + 1, i});
            break;
        default: // west: X < 10 holds in column 0 already
            e = {0, i, {}};
            for (p = 0; !(p < kSlack) && e.Tests.size() < kMaxSteps; p -= T)
                e.Tests.push_back({TMapBlock::WalkGridOffset, p / T - 1, i});
            break;
        }
        return e;
    }

    // The byte a test reads, named by what it is in the block.
    static std::string ByteName(long b) {
        auto cell = [](long k) { return "column " + std::to_string(k / 20) + ", row " + std::to_string(k % 20); };
        if (b >= TMapBlock::WalkGridOffset && b < TMapBlock::WalkGridOffset + 400)
            return "walk grid " + cell(b - TMapBlock::WalkGridOffset);
        if (b >= TMapBlock::VerticalGridOffset && b < TMapBlock::VerticalGridOffset + 400)
            return "vertical grid " + cell(b - TMapBlock::VerticalGridOffset);
        if (b >= 0 && b < 2400)
            return std::string(b % 2 ? "the high" : "the low") + " byte of layer " + std::to_string(b / 800 + 1) +
                   "'s tile code at " + cell((b % 800) / 2);
        return "byte " + std::to_string(b) + " of the map block";
    }
    static long TestByte(const GridTest& t) { return t.Offset + 20L * t.C + t.R; }
    static std::string TestName(const GridTest& t) {
        const bool walk = t.Offset == TMapBlock::WalkGridOffset;
        const bool inside = t.C >= 0 && t.C < kFieldCells && t.R >= 0 && t.R < kFieldCells;
        if (inside)
            return std::string(walk ? "walk grid" : "vertical grid") + " column " + std::to_string(t.C) + ", row " +
                   std::to_string(t.R);
        return std::string(walk ? "the walk" : "the vertical") + " test at column " + std::to_string(t.C) + ", row " +
               std::to_string(t.R) + " (outside the field), which reads " + ByteName(TestByte(t));
    }

    static std::set<int> Fill(const TMapBlock& m, const std::set<int>& from) {
        auto walk = [&](int c, int r) { return m.Grid(TMapBlock::WalkGridOffset, c, r) != 0; };
        auto vert = [&](int c, int r) { return m.Grid(TMapBlock::VerticalGridOffset, c, r) != 0; };
        auto inside = [](int c, int r) { return c >= 0 && c < kFieldCells && r >= 0 && r < kFieldCells; };
        std::set<int> seen = from;
        std::vector<int> todo(from.begin(), from.end());
        while (!todo.empty()) {
            const int cell = todo.back();
            todo.pop_back();
            const int c = cell / 20, r = cell % 20;
            // A step tests the target's walk byte (and the vertical byte between the rows).
            const auto go = [&](int nc, int nr, bool open) {
                if (!open || !inside(nc, nr) || !walk(nc, nr) || !seen.insert(nc * 20 + nr).second) return;
                todo.push_back(nc * 20 + nr);
            };
            go(c - 1, r, true);
            go(c + 1, r, true);
            go(c, r - 1, vert(c, r - 1));
            go(c, r + 1, vert(c, r));
        }
        return seen;
    }

    // Without a known entry: the largest area the player's steps connect (maps wall in a
    // lone cell on purpose, for the bytes an exit on the opposite edge reads).
    static std::set<int> LargestArea(const TMapBlock& m) {
        std::set<int> best, done;
        for (int cell = 0; cell < 400; ++cell) {
            if (done.count(cell) || !m.Grid(TMapBlock::WalkGridOffset, cell / 20, cell % 20)) continue;
            const std::set<int> area = Fill(m, {cell});
            done.insert(area.begin(), area.end());
            if (area.size() > best.size()) best = area;
        }
        return best;
    }

    bool Passes(const TMapBlock& m, const ExitRoute& e) const {
        for (const GridTest& t : e.Tests)
            if (!m.ByteAt(TestByte(t))) return false;
        return true;
    }

    // Where a crossing from a neighbour puts the player on this map (a cell index), or -1
    // when its first step in is refused and it stays outside the field.
    static int Arrival(const TMapBlock& m, int sideLeft, int i) {
        switch (sideLeft) {
        case 0: // left the neighbour northwards: Y = F here, a step up into row 19
            return m.Grid(TMapBlock::VerticalGridOffset, i, 19) && m.Grid(TMapBlock::WalkGridOffset, i, 19)
                       ? i * 20 + 19
                       : -1;
        case 1: // southwards: Y = -10, which is row 0
            return i * 20;
        case 2: // eastwards: X = 0, column 0
            return i;
        default: // westwards: X = F, a step left into column 19
            return m.Grid(TMapBlock::WalkGridOffset, 19, i) ? 19 * 20 + i : -1;
        }
    }

    static std::array<std::string, 4> Links(const TMapBlock& m) {
        return {m.NorthMap(), m.SouthMap(), m.EastMap(), m.WestMap()};
    }

    // The cells the player can stand on, per map: from where it starts and where crossings
    // from other maps put it, carried over the links until nothing changes.
    void ComputeEntries() {
        for (int round = 0; round < 64; ++round) {
            bool changed = false;
            for (auto& [name, info] : maps_) {
                if (info.Entries.empty()) continue;
                const std::set<int> reach = Fill(info.Block, info.Entries);
                const auto links = Links(info.Block);
                for (int side = 0; side < 4; ++side) {
                    auto to = maps_.find(AsciiLower(links[side]));
                    if (links[side].empty() || to == maps_.end()) continue;
                    for (int i = 0; i < kFieldCells; ++i) {
                        const ExitRoute e = Route(side, i);
                        if (!reach.count(e.C * 20 + e.R) || !Passes(info.Block, e)) continue;
                        const int at = Arrival(to->second.Block, side, i);
                        if (at >= 0 && to->second.Entries.insert(at).second) changed = true;
                    }
                }
            }
            if (!changed) break;
        }
    }

    void CheckLinks(const std::string& shown, const MapInfo& info) {
        const TMapBlock& m = info.Block;
        const bool known = !info.Entries.empty();
        const std::set<int> reach = known ? Fill(m, info.Entries) : LargestArea(m);
        const auto links = Links(m);
        std::set<long> carriers; // walk-grid bytes some exit reads
        for (int side = 0; side < 4; ++side) {
            const std::string& link = links[side];
            const bool rows = side < 2;
            int firstReachable = -1, crossAt = -1;
            for (int i = 0; i < kFieldCells; ++i) {
                const ExitRoute e = Route(side, i);
                if (!link.empty())
                    for (const GridTest& t : e.Tests) carriers.insert(TestByte(t));
                if (!reach.count(e.C * 20 + e.R)) continue;
                if (firstReachable < 0) firstReachable = i;
                if (crossAt < 0 && Passes(m, e)) crossAt = i;
            }
            const std::string line = rows ? (side == 0 ? "row 0" : "row 19") : (side == 2 ? "column 19" : "column 0");
            auto where = [&](int i) {
                const ExitRoute e = Route(side, i);
                return "column " + std::to_string(e.C) + ", row " + std::to_string(e.R);
            };
            auto tests = [&](int i, bool failingOnly) {
                std::string out;
                for (const GridTest& t : Route(side, i).Tests)
                    if (!failingOnly || !m.ByteAt(TestByte(t))) out += (out.empty() ? "" : "; ") + TestName(t);
                return out;
            };
            if (link.empty()) {
                if (crossAt >= 0)
                    Warning(shown, 0,
                            std::string("the player can walk off the ") + SideName(side) + " edge from " +
                                where(crossAt) + ", but the map has no " + SideName(side) +
                                " link: the missing-map box shows");
                continue;
            }
            std::string path;
            if (Need("maps\\" + link, path, shown, 0,
                     std::string("the ") + SideName(side) +
                         " link names no map; crossing that edge shows the missing-map box"))
                Visit(link);
            if (crossAt >= 0) continue;
            std::string why;
            if (firstReachable < 0)
                why = "no cell of " + line + " can be reached" + (known ? " from where the player enters" : "");
            else if (Route(side, firstReachable).Tests.empty()) why = "no cell of " + line + " can be reached";
            else
                why = "from " + where(firstReachable) + " the engine tests, in order: " + tests(firstReachable, false) +
                      "; these must be non-zero (walkable and open) and " + tests(firstReachable, true) + " is 0";
            Warning(shown, 0, std::string("the ") + SideName(side) + " link '" + link + "' is never used: " + why);
        }
        if (!known || info.EntryUnknown) return;
        // Walkable cells no entry leads to, leaving out those an exit reads as its bytes.
        std::vector<int> lost;
        for (int cell = 0; cell < 400; ++cell)
            if (m.Grid(TMapBlock::WalkGridOffset, cell / 20, cell % 20) && !reach.count(cell) &&
                !carriers.count(TMapBlock::WalkGridOffset + cell))
                lost.push_back(cell);
        if (lost.empty()) return;
        std::string list;
        for (size_t k = 0; k < lost.size() && k < 6; ++k)
            list += (k ? "; " : "") + std::string("column ") + std::to_string(lost[k] / 20) + ", row " +
                    std::to_string(lost[k] % 20);
        if (lost.size() > 6) list += "; and " + std::to_string(lost.size() - 6) + " more";
        Warning(shown, 0,
                std::to_string(lost.size()) + " walkable cell" + (lost.size() == 1 ? "" : "s") +
                    " cannot be reached from any entry of the map (" + list +
                    "): clear them in the walk grid or open a way to them");
    }

    std::string dir_;
    std::vector<Finding> out_;
    platform::IniFile ini_;
    std::unique_ptr<IniLines> lines_;
    bool noImageTxt_ = false;
    int tile_ = 0, spriteAnim_ = 2, anim_ = 1;
    int sheets_ = 0, animTiles_ = 0, magicImages_ = 0;
    int tileCount_ = -1; // unknown until graf.dxg is read
    std::set<std::string> seenMaps_;
    std::deque<std::string> queue_;
    int balloonWidth_ = 0;
    std::map<std::string, MapInfo> maps_;             // by lower-case name
    std::vector<std::pair<std::string, int>> starts_; // map (lower case), start cell
    std::set<std::string> movedByScript_;             // maps load_map enters
};

} // namespace

std::vector<Finding> CheckGame(const std::string& gameDir) { return GameCheck(gameDir).Run(); }

int CheckCommand(const Arguments& args) {
    if (args.size() != 1) throw UsageError("expects one argument, the game folder");
    std::error_code ec;
    if (!fs::is_directory(args[0], ec)) throw UsageError("no game folder at " + args[0]);
    const std::vector<Finding> findings = CheckGame(args[0]);
    int errors = 0, warnings = 0;
    for (const Finding& f : findings) {
        std::printf("%s\n", FormatFinding(f).c_str());
        (f.Level == Severity::Error ? errors : warnings)++;
    }
    std::fflush(stdout);
    std::fprintf(stderr, "check: %d error%s, %d warning%s\n", errors, errors == 1 ? "" : "s", warnings,
                 warnings == 1 ? "" : "s");
    return errors > 0 ? 1 : 0;
}

} // namespace tools
