// tolvek-tool check GAMEDIR: the game folder half. It reads what the engine reads at
// start-up and on every map (image.txt, the two sets, every picture, every map that
// can be reached or lies in maps/, every script) and reports what would fail, look
// wrong or work only because file names are matched without regard to case here.

#include "tools/Check.h"

#include <algorithm>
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
constexpr int kHurtOffset = 128;                  // hurt frames lie this far right, whatever the tile size
constexpr int kGaugeWidth = 96, kGaugeHeight = 13;   // the bars stretch this rectangle
constexpr int kSpellWidth = 192, kSpellHeight = 96;  // the four strips of the spell picture
constexpr int kSpellTileNumber = 6;               // a spell turns marked cells into animated tile 6
constexpr int kSheetTable = 64, kAnimTable = 32, kMagicTable = 32, kSoundTable = 32;
constexpr int kMaxAnimatedCode = 1031;

// A settings or script file of the game, read as the engine reads it: no FIFO, no
// device, no more than a script's cap (such a file reads as empty here; the engine's
// own reader reports it).
std::string ReadAll(const std::string& path) {
    std::string bytes, why;
    if (!platform::TryReadGameFile(path, platform::kMaxScriptFileBytes, bytes, why)) return "";
    return bytes;
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
    return s.substr(b, e - b);
}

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
            const std::string t = Trim(line);
            if (t.size() >= 2 && t.front() == '[' && t.back() == ']') {
                section = Lower(Trim(t.substr(1, t.size() - 2)));
                if (!sections_.count(section)) sections_[section] = n;
                continue;
            }
            const size_t eq = t.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = section + "/" + Lower(Trim(t.substr(0, eq)));
            if (!keys_.count(key)) keys_[key] = n;
        }
    }
    int Key(const std::string& section, const std::string& key) const {
        auto it = keys_.find(Lower(section) + "/" + Lower(key));
        return it == keys_.end() ? 0 : it->second;
    }
    int Section(const std::string& section) const {
        auto it = sections_.find(Lower(section));
        return it == sections_.end() ? 0 : it->second;
    }

private:
    std::map<std::string, int> keys_, sections_;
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
        CheckScripts();   // before the maps: load_map lines add maps to visit
        CheckMaps();
        return std::move(out_);
    }

private:
    // ---- Findings and files --------------------------------------------------------------

    void Report(const std::string& file, int line, Severity level, std::string message) {
        out_.push_back(Finding{file, line, level, std::move(message)});
    }
    void Error(const std::string& file, int line, std::string m) { Report(file, line, Severity::Error, std::move(m)); }
    void Warning(const std::string& file, int line, std::string m) { Report(file, line, Severity::Warning, std::move(m)); }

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
        tile_ = rawTile & 0xFF;   // the engine keeps it in one byte
        if (tile_ == 0)
            Error("image.txt", KeyLine("Info", "TileSize"), "[Info] TileSize is missing or 0: the engine cannot start");
        else if (rawTile != tile_)
            Warning("image.txt", KeyLine("Info", "TileSize"),
                    "TileSize " + std::to_string(rawTile) + " is kept modulo 256, as " + std::to_string(tile_));
        const int32_t rawAnim = ini_.ReadInteger("Info", "SpriteAnim", 2);
        spriteAnim_ = rawAnim & 0xFF;
        if (spriteAnim_ == 0)
            Error("image.txt", KeyLine("Info", "SpriteAnim"), "SpriteAnim " + std::to_string(rawAnim) +
                                                                  " leaves no walking frame (it is kept modulo 256)");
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
                    std::string(key) + " " + std::to_string(raw) + ": only the first " + std::to_string(table) + " are loaded");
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
        Error(shown, 0, std::to_string(pic.Width()) + "x" + std::to_string(pic.Height()) + " is too small: " + why +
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
                AtLeast(shown, pic, walk, T, "4 directions of " + std::to_string(A) + " frames of " + std::to_string(T) + " pixels");
            else
                AtLeast(shown, pic, kHurtOffset + walk, T,
                        "the hurt frames, 128 pixels right of the walking frames,");
        }
        if (Need("sprite\\baloon.bmp", path, "sprite/baloon.bmp", 0, "start-up stops at the talk balloon")) {
            platform::Surface pic;
            Load(path, "sprite/baloon.bmp", pic);
        }
        for (int n = 1; n <= animTiles_; ++n) {
            platform::Surface pic;
            if (!NamedPicture("ATiles", n, "anim", pic, shown) || T == 0 || anim_ < 1) continue;
            AtLeast(shown, pic, int64_t(anim_) * T, T, std::to_string(anim_) + " frames (Anim) of " + std::to_string(T) + " pixels");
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
        if (Locate("magic.txt", path) == Found::Missing) return;   // every spell key has a default
        if (Locate("magic.txt", path) == Found::OtherCase) Need("magic.txt", path, "magic.txt", 0, "");
        const platform::IniFile magic(path);
        const int32_t count = static_cast<int16_t>(magic.ReadInteger("Info", "MagicCount", 1) & 0xFFFF);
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
        for (const std::string& f : files) {
            const std::string shown = "scripts/" + f;
            std::vector<ScriptReference> refs;
            for (Finding& x : CheckScriptText(shown, ReadAll((root / f).string()), ctx, &refs)) out_.push_back(std::move(x));
            for (const ScriptReference& r : refs) CheckReference(shown, r);
        }
    }

    void CheckReference(const std::string& script, const ScriptReference& r) {
        std::string path;
        switch (r.What) {
        case ScriptReference::Kind::Map:
            if (Need("maps\\" + r.Name, path, script, r.Line, "load_map shows the missing-map box"))
                Visit(r.Name);
            break;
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
        }
    }

    void CheckMap(const std::string& name) {
        std::string path;
        Locate("maps\\" + name, path);
        const std::string shown = Shown("maps\\" + name);
        const std::string bytes = ReadAll(path);
        if (bytes.size() < TMapBlock::Size) {
            Error(shown, 0, std::to_string(bytes.size()) + " bytes; a map file holds 6080: loading it stops with an error");
            return;
        }
        if (bytes.size() > TMapBlock::Size)
            Warning(shown, 0, std::to_string(bytes.size()) + " bytes; only the first 6080 are read");
        TMapBlock m;
        std::copy(bytes.begin(), bytes.begin() + TMapBlock::Size, m.Bytes.begin());
        CheckTiles(shown, m);
        CheckSpellGrid(shown, m);
        CheckLinks(shown, m);
        // The map's own script is optional, but one found only in other case is fragile.
        std::string script;
        if (Locate("scripts\\" + name, script) == Found::OtherCase)
            Need("scripts\\" + name, script, shown, 0, "");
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
            std::map<int, std::pair<int, int>> bad;   // code -> (first cell, count)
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
                Error(shown, 0, "layer " + std::to_string(L) + ": tile code " + std::to_string(code) + " (" + at + ") " +
                                    BadCode(code));
            }
        }
    }

    void CheckSpellGrid(const std::string& shown, const TMapBlock& m) {
        if (noImageTxt_ || animTiles_ >= kSpellTileNumber) return;
        for (int i = 0; i < 400; ++i)
            if (m.Bytes[TMapBlock::SpellGridOffset + i] == 1) {
                Error(shown, 0, "the spell grid marks cells (column " + std::to_string(i / 20) + ", row " +
                                    std::to_string(i % 20) + "), but the spell tile is animated tile 6 and image.txt "
                                    "loads " + std::to_string(animTiles_) + " (CATile)");
                return;
            }
    }

    // Whether the player can get beyond an edge far enough to cross it. The engine's
    // grid tests read cells just outside the field from the neighbouring bytes of the
    // block, so these are the same tests with the same bytes.
    // Returns the column (north, south) or row (east, west) where it can, or -1.
    static int CanCross(const TMapBlock& m, int side) {
        auto walk = [&](int c, int r) { return m.Grid(TMapBlock::WalkGridOffset, c, r) != 0; };
        auto vert = [&](int c, int r) { return m.Grid(TMapBlock::VerticalGridOffset, c, r) != 0; };
        auto inside = [](int c, int r) { return c >= 0 && c < kFieldCells && r >= 0 && r < kFieldCells; };
        // A border cell counts only when it lies in the map's main walkable area (the
        // largest area the player's steps connect): maps wall in a lone cell on purpose,
        // because an exit on one edge needs the grid bytes the opposite edge reads.
        std::array<bool, 400> main{};
        {
            std::array<bool, 400> seen{};
            for (int start = 0; start < 400; ++start) {
                if (seen[start] || !walk(start / 20, start % 20)) continue;
                std::array<bool, 400> area{};
                std::vector<int> todo{start};
                area[start] = seen[start] = true;
                size_t size = 0;
                while (!todo.empty()) {
                    const int cell = todo.back();
                    todo.pop_back();
                    ++size;
                    const int c = cell / 20, r = cell % 20;
                    const auto go = [&](int nc, int nr, bool open) {
                        if (!open || !inside(nc, nr) || !walk(nc, nr) || area[nc * 20 + nr]) return;
                        area[nc * 20 + nr] = seen[nc * 20 + nr] = true;
                        todo.push_back(nc * 20 + nr);
                    };
                    go(c - 1, r, true);
                    go(c + 1, r, true);
                    go(c, r - 1, vert(c, r - 1));
                    go(c, r + 1, vert(c, r));
                }
                if (size > static_cast<size_t>(std::count(main.begin(), main.end(), true))) main = area;
            }
        }
        auto enterable = [&](int c, int r) { return inside(c, r) && main[c * 20 + r]; };
        for (int i = 0; i < kFieldCells; ++i) {
            switch (side) {
            case 0:   // north: one step up out of row 0
                if (enterable(i, 0) && vert(i, -1) && walk(i, -1)) return i;
                break;
            case 1:   // south: two steps down out of row 19 (the threshold lies 10 pixels below the field)
                if (enterable(i, 19) && vert(i, 19) && walk(i, 20) && vert(i, 20) && walk(i, 21)) return i;
                break;
            case 2:   // east: one step right out of column 19
                if (enterable(19, i) && walk(20, i)) return i;
                break;
            default:  // west: pressing left anywhere in column 0 crosses
                if (enterable(0, i)) return i;
                break;
            }
        }
        return -1;
    }

    void CheckLinks(const std::string& shown, const TMapBlock& m) {
        static const char* kSides[] = {"north", "south", "east", "west"};
        const std::string links[] = {m.NorthMap(), m.SouthMap(), m.EastMap(), m.WestMap()};
        for (int side = 0; side < 4; ++side) {
            const std::string& link = links[side];
            const int at = CanCross(m, side);
            const bool crossable = at >= 0;
            if (link.empty()) {
                if (crossable)
                    Warning(shown, 0, std::string("the player can walk off the ") + kSides[side] +
                                          " edge (from " + (side < 2 ? "column " : "row ") + std::to_string(at) +
                                          "), but the map has no " + kSides[side] + " link: the missing-map box shows");
                continue;
            }
            std::string path;
            if (Need("maps\\" + link, path, shown, 0,
                     std::string("the ") + kSides[side] + " link names no map; crossing that edge shows the missing-map box"))
                Visit(link);
            if (!crossable)
                Warning(shown, 0, std::string("the ") + kSides[side] + " link '" + link +
                                      "' is never used: no walkable cell lets the player leave by that edge");
        }
    }

    std::string dir_;
    std::vector<Finding> out_;
    platform::IniFile ini_;
    std::unique_ptr<IniLines> lines_;
    bool noImageTxt_ = false;
    int tile_ = 0, spriteAnim_ = 2, anim_ = 1;
    int sheets_ = 0, animTiles_ = 0, magicImages_ = 0;
    int tileCount_ = -1;   // unknown until graf.dxg is read
    std::set<std::string> seenMaps_;
    std::deque<std::string> queue_;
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
