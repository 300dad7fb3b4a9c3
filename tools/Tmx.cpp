// TMX maps and TSX tilesets: map-export-tmx, map-import-tmx and tiles-export.

#include "tools/Tmx.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include "platform/GameFile.h"
#include "platform/ImageList.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Surface.h"
#include "platform/Text.h"
#include "platform/TextUtil.h"
#include "tools/KitCommands.h"
#include "tools/MapText.h"
#include "tools/Xml.h"

namespace fs = std::filesystem;

namespace tools::tmx {

namespace {

// The number of cells in one layer or grid: 20 by 20 gives 400, the count every layer's data must
// match exactly.
constexpr int kCells = kFieldCells * kFieldCells;
// A TMX map or TSX tileset of the engine's 20x20 maps takes some kilobytes; files are
// read only up to this, the way the engine reads game files (no FIFO, no device).
constexpr uint64_t kMaxTiledFileBytes = 16ull << 20;
// Bytes in each text field of a map block: one length byte followed by up to 255 bytes of text and
// any bytes after it.
constexpr int kTextField = 256;
// Columns in every tileset picture this file writes; 256 grid values therefore fill 16 rows.
constexpr int kTilesetColumns = 16;
// The cap on CATile in tiles-export, so no more than 32 animated tiles are exported.
constexpr int kMaxAnimatedTiles = 32;    // the engine's table of animated tiles
// Tiles-export gives animated tile n, counted from 0, the code 1000 + n, so animated tile 1 of
// image.txt gets code 1000.
constexpr int kFirstAnimatedCode = 1000; // animated tile n has code 999 + n

// Tiled keeps these bits of a GID for flipped and rotated tiles; the engine draws
// tiles only as they are.
constexpr uint32_t kFlipBits = 0xF0000000u;

// Pairs a Tiled property name with the byte offset of its field inside TMapBlock::Bytes.
struct TextProperty {
    const char* Name;
    int Offset;
};
// Text fields carried as map properties; each may also get a matching "Tail" property for bytes
// stored after its text.
constexpr TextProperty kTextProperties[] = {
    {"NorthMap", TMapBlock::NorthMapOffset}, {"SouthMap", TMapBlock::SouthMapOffset},
    {"EastMap", TMapBlock::EastMapOffset},   {"WestMap", TMapBlock::WestMapOffset},
    {"MapTitle", TMapBlock::MapTitleOffset},
};
// The unused grids, carried as hexadecimal properties only when not all zero.
constexpr TextProperty kSpareGrids[] = {
    {"SpareGrid1", TMapBlock::SpareGrid1Offset},
    {"SpareGrid2", TMapBlock::SpareGrid2Offset},
    {"SpareGrid3", TMapBlock::SpareGrid3Offset},
};
// Byte offsets of the three grids, in the order of layers 4, 5 and 6 (L - 3 indexes this table).
constexpr int kGridOffsets[3] = {TMapBlock::WalkGridOffset, TMapBlock::VerticalGridOffset, TMapBlock::SpellGridOffset};

// Every problem in the file ends here as a runtime_error; the commands pass it up to their caller.
[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error(what); }

// Takes a char so it can be handed straight to std::all_of when spare-grid hex is checked.
bool IsHex(char c) { return platform::HexDigitValue(c) >= 0; }

// Writes a byte as a four-character escape such as \x0A; DecodeProperty turns that back into the
// same single byte.
std::string Hex2(uint8_t b) {
    static const char* hex = "0123456789ABCDEF";
    return std::string("\\x") + hex[b >> 4] + hex[b & 15];
}

// UTF-8 of each high byte in the game's code page, or "" where it has no character
// that survives a round trip through Tiled (undefined, or invisible spaces).
const std::array<std::string, 256>& HighBytes() {
    // Built once on first use and shared by EncodeProperty and DecodeProperty, so both sides use
    // the same mapping within a run.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0x80; b < 0x100; ++b) {
            std::string u = platform::ToUtf8(std::string(1, static_cast<char>(b)));
            // Bytes whose text is dropped here are written as \x escapes instead, so they come
            // back byte for byte on import.
            if (u == "\xEF\xBF\xBD" || u == "\xC2\xA0" || u == "\xC2\xAD") u.clear();
            t[b] = u;
        }
        return t;
    }();
    return table;
}

// Reads a decimal attribute; a missing optional one yields def, while a missing required one or
// any text that is not a number fails with where in the message.
int IntAttribute(const xml::Element& e, const std::string& name, const std::string& where, bool required = true,
                 int def = 0) {
    const std::string* v = e.Find(name);
    if (!v) {
        if (required) Fail(where + ": <" + e.Name + "> has no " + name);
        return def;
    }
    int64_t n = 0;
    // The accepted range stops at -2147483647, so -2147483648 is rejected along with anything that
    // does not parse.
    if (!platform::ParseDecimalInt64(*v, n) || n < -2147483647L || n > 2147483647L)
        Fail(where + ": " + name + "=\"" + *v + "\" is not a number");
    return static_cast<int>(n);
}

// Reads the properties of an element into name -> value.
std::map<std::string, std::string> Properties(const xml::Element& e) {
    // A duplicate property name keeps the value of the last one, since each later entry overwrites
    // the map slot.
    std::map<std::string, std::string> out;
    if (const xml::Element* props = e.Child("properties"))
        for (const xml::Element* p : props->ChildrenNamed("property")) {
            const std::string* v = p->Find("value");
            out[p->Get("name")] = v ? *v : p->Text; // Tiled writes multi-line texts as content
        }
    return out;
}

// Reads tilewidth and tileheight (both required) and the per-tile "code" and "value" properties
// into two id-keyed maps; tiles with neither property add nothing.
Tileset ReadTilesetElement(const xml::Element& e, const std::string& where) {
    if (e.Name != "tileset") Fail(where + ": not a tileset (its root is <" + e.Name + ">)");
    Tileset t;
    t.Name = e.Get("name");
    t.TileWidth = IntAttribute(e, "tilewidth", where);
    t.TileHeight = IntAttribute(e, "tileheight", where);
    // tilecount is optional and becomes 0 when absent; ExportTmx then derives the next tileset's
    // start only from the ids that carry properties.
    t.TileCount = IntAttribute(e, "tilecount", where, false, 0);
    for (const xml::Element* tile : e.ChildrenNamed("tile")) {
        const int id = IntAttribute(*tile, "id", where);
        const auto props = Properties(*tile);
        // Returns the property's number when it parses and lies in lo..hi; anything else fails,
        // naming the tile and the allowed range.
        auto number = [&](const char* key, int lo, int hi) {
            const std::string& v = props.at(key);
            int64_t n = 0;
            if (platform::ParseDecimalInt64(v, n) && n >= lo && n <= hi) return static_cast<int>(n);
            Fail(where + ": tile " + std::to_string(id) + " has " + key + " \"" + v + "\", not a number from " +
                 std::to_string(lo) + " to " + std::to_string(hi));
        };
        // Tile codes must fit the int16 that map layers store.
        if (props.count("code")) t.Codes[id] = number("code", -32768, 32767);
        // Grid values must fit the single byte each grid cell holds.
        if (props.count("value")) t.Values[id] = number("value", 0, 255);
    }
    return t;
}

// ---- layer data ----

std::string Base64Decode(const std::string& text, const std::string& where) {
    // Decodes base64 six bits at a time, emitting a byte each time eight or more bits have
    // gathered; whitespace is skipped.
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    // Once an '=' has been seen, any further data character is refused, so padding may only close
    // the text.
    bool padded = false;
    for (char ch : text) {
        int v;
        if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
        else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
        else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
        else if (ch == '+') v = 62;
        else if (ch == '/') v = 63;
        else if (ch == '=') {
            padded = true;
            continue;
        } else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
        else Fail(where + ": the base64 data holds '" + std::string(1, ch) + "'");
        if (padded) Fail(where + ": the base64 data goes on after its padding");
        // Only the low bits still owed matter; older bits above them are shifted out of the 32-bit
        // accumulator without harm.
        acc = (acc << 6) | static_cast<uint32_t>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            // Example: "AAEC" gives 0x00 after two characters, 0x01 after three and 0x02 after
            // four, three bytes in all.
            out += static_cast<char>((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Inflates zlib or gzip data that must come out at exactly `size` bytes.
std::string Inflate(const std::string& in, bool gzip, size_t size, const std::string& where) {
    // Adding 16 to the window bits makes zlib expect a gzip header; MAX_WBITS alone expects a zlib
    // header.
    z_stream z{};
    if (inflateInit2(&z, gzip ? 16 + MAX_WBITS : MAX_WBITS) != Z_OK) Fail(where + ": cannot start the decompressor");
    // The output buffer holds one byte past the expected size, so a stream that is too long fills
    // it instead of stopping exactly at size.
    std::string out(size + 1, '\0'); // one byte more shows data that is too long
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    // A single call with Z_FINISH; the buffer is already as large as any accepted result.
    const int rc = inflate(&z, Z_FINISH);
    const size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    // A full buffer reports Z_BUF_ERROR; that case passes here only so the too-large message below
    // can name it, any other non-final code means broken data.
    if (rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && produced > size))
        Fail(where + ": the " + (gzip ? "gzip" : "zlib") + " data is damaged" +
             (z.msg ? std::string(" (") + z.msg + ")" : ""));
    // The output stops one byte past a whole layer, so data of any size costs no more.
    if (produced > size) Fail(where + ": the layer's data is too large; a 20x20 layer has 400 cells");
    // Shorter output is reported in cells, four bytes each: 1596 bytes would read as 399 cells.
    if (produced != size)
        Fail(where + ": the layer data holds " + std::to_string(produced / 4) + " cells; a 20x20 layer has 400");
    out.resize(size);
    return out;
}

// Returns the 400 global tile ids of one layer, row by row, from csv, base64 (plain, zlib or gzip)
// or per-<tile> XML.
std::vector<uint32_t> LayerGids(const xml::Element& layer, const std::string& where) {
    const xml::Element* data = layer.Child("data");
    if (!data) Fail(where + ": the layer has no <data>");
    // Chunks belong to infinite maps, which ImportTmx has already refused; a finite map with
    // chunks is refused here too.
    if (data->Child("chunk"))
        Fail(where + ": the layer is stored in chunks, as in an infinite map; the engine's maps are 20x20");
    const std::string encoding = data->Get("encoding");
    const std::string compression = data->Get("compression");
    std::vector<uint32_t> gids;
    // In csv, commas separate numbers and whitespace is ignored, so "1, 2,\n3" gives 1, 2, 3.
    if (encoding == "csv") {
        if (!compression.empty()) Fail(where + ": csv data cannot be compressed");
        std::string number;
        // A comma with nothing before it is an error, but the very end may be empty, which allows
        // a trailing comma or whitespace.
        auto flush = [&](bool required) {
            if (number.empty()) {
                if (required) Fail(where + ": an empty field in the csv data");
                return;
            }
            // The check runs before the push, so growth stops at 401 entries; the exact count is
            // checked once all fields are read.
            if (gids.size() > kCells) Fail(where + ": the layer's data is too large; a 20x20 layer has 400 cells");
            int64_t v = 0;
            if (!platform::ParseDecimalInt64(number, v) || v < 0 || v > 0xFFFFFFFFll)
                Fail(where + ": '" + number + "' in the csv data is not a tile number");
            gids.push_back(static_cast<uint32_t>(v));
            number.clear();
        };
        for (char ch : data->Text) {
            if (ch == ',') flush(true);
            else if (ch == ' ' || ch == '\n' || ch == '\r' || ch == '\t') continue;
            else number += ch;
        }
        flush(false);
    } else if (encoding == "base64") {
        std::string bytes = Base64Decode(data->Text, where);
        // Compressed data must inflate to exactly 1600 bytes, four for each of the 400 cells.
        if (compression == "zlib" || compression == "gzip")
            bytes = Inflate(bytes, compression == "gzip", kCells * 4, where);
        else if (!compression.empty())
            Fail(where + ": " + compression +
                 " compression is not supported; save the map with csv, or base64 with zlib or gzip");
        // Uncompressed base64 gets its size checked here, at four bytes a cell; the cell count
        // itself is checked below.
        if (bytes.size() % 4) Fail(where + ": the base64 data is not a whole number of cells");
        // Each cell is a little-endian 32-bit id: bytes 01 00 00 00 give gid 1.
        for (size_t i = 0; i + 3 < bytes.size(); i += 4)
            gids.push_back(uint32_t(uint8_t(bytes[i])) | uint32_t(uint8_t(bytes[i + 1])) << 8 |
                           uint32_t(uint8_t(bytes[i + 2])) << 16 | uint32_t(uint8_t(bytes[i + 3])) << 24);
    } else if (encoding.empty()) {
        // Without an encoding each cell is a <tile> element, and a missing gid attribute counts as
        // 0, an empty cell.
        for (const xml::Element* t : data->ChildrenNamed("tile")) {
            if (gids.size() > kCells) Fail(where + ": the layer's data is too large; a 20x20 layer has 400 cells");
            const std::string g = t->Get("gid", "0");
            int64_t v = 0;
            if (!platform::ParseDecimalInt64(g, v) || v < 0 || v > 0xFFFFFFFFll)
                Fail(where + ": gid \"" + g + "\" is not a tile number");
            gids.push_back(static_cast<uint32_t>(v));
        }
    } else {
        Fail(where + ": unknown layer encoding '" + encoding + "'");
    }
    // Every encoding ends here, so a layer with any count but 400 is refused whatever its format.
    if (gids.size() != kCells)
        Fail(where + ": the layer data holds " + std::to_string(gids.size()) + " cells; a 20x20 layer has 400");
    return gids;
}

// Tile layers, also those inside groups, in file order.
void CollectLayers(const xml::Element& e, std::vector<const xml::Element*>& out) {
    // Walks children in document order and descends into groups, so layers nested in groups are
    // found as well; other elements are passed over silently.
    for (const auto& c : e.Children) {
        if (c->Name == "layer") out.push_back(c.get());
        else if (c->Name == "group") CollectLayers(*c, out);
        else if (c->Name == "objectgroup" || c->Name == "imagelayer")
            std::fprintf(stderr, "tolvek-tool: warning: %s layer '%s' left out: the engine's maps hold tiles only\n",
                         c->Name == "objectgroup" ? "object" : "image", c->Get("name").c_str());
    }
}

// Gives the path a TMX file should use to reach target from fromDir, with forward slashes as Tiled
// writes them.
std::string RelativeRef(const fs::path& target, const fs::path& fromDir) {
    std::error_code ec;
    fs::path rel = fs::relative(fs::absolute(target), fs::absolute(fromDir), ec);
    // When no relative path can be formed, the absolute path of the target is used instead.
    return (ec || rel.empty() ? fs::absolute(target) : rel).generic_string();
}

// ---- drawing ----

// Digits 3 pixels wide and 5 high, row by row from the top, bit 2 the left column.
constexpr uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 2, 2, 2}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Draws each decimal digit of value from kDigits, 4 px apart (3 px of glyph and 1 px of gap); a
// three-digit number takes 11 px.
void DrawNumber(platform::Surface& s, int x0, int y0, int value, uint32_t color) {
    const std::string text = std::to_string(value);
    for (size_t i = 0; i < text.size(); ++i)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (kDigits[text[i] - '0'][row] & (4 >> col)) s.SetPixel(x0 + int(i) * 4 + col, y0 + row, color);
}

// A clear colour for each grid value: 1, by far the commonest, is green; 0 is grey.
uint32_t ValueColor(int v) {
    // Values above 1 get a colour from three modular formulas: red and blue stay within 40..239
    // and green within 30..189, so none is near black.
    if (v == 0) return 0x505050;
    if (v == 1) return 0x30C040;
    // Example: v = 2 gives r = (194 + 60) % 200 + 40 = 94, g = 164, b = 232, a light blue.
    const uint32_t r = (v * 97 + 60) % 200 + 40, g = (v * 57 + 20) % 160 + 30, b = (v * 151 + 90) % 200 + 40;
    return r << 16 | g << 8 | b;
}

// Starts a TSX file whose single image covers count tiles in the given columns; the caller appends
// tiles and the closing tag.
std::string TsxHeader(const std::string& name, int tileSize, int count, int columns, const std::string& image,
                      int imageW, int imageH) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<tileset version=\"1.8\" name=\"" + xml::Escape(name) + "\" tilewidth=\"" + std::to_string(tileSize) +
         "\" tileheight=\"" + std::to_string(tileSize) + "\" tilecount=\"" + std::to_string(count) + "\" columns=\"" +
         std::to_string(columns) + "\">\n";
    // trans="ff00ff" makes Tiled show magenta as see-through, the colour both tileset pictures
    // here use for empty pixels.
    s += " <image source=\"" + xml::Escape(image) + "\" trans=\"ff00ff\" width=\"" + std::to_string(imageW) +
         "\" height=\"" + std::to_string(imageH) + "\"/>\n";
    return s;
}

// Writes one <tile> carrying an int property; extra, such as an <animation> block, goes inside the
// element after the properties.
std::string TileWithProperty(int id, const char* key, int value, const std::string& extra = "") {
    return " <tile id=\"" + std::to_string(id) + "\">\n  <properties>\n   <property name=\"" + key +
           "\" type=\"int\" value=\"" + std::to_string(value) + "\"/>\n  </properties>\n" + extra + " </tile>\n";
}

} // namespace

// ---- texts ----

std::string EncodeProperty(const std::string& bytes) {
    // Turns field bytes into property text: printable ASCII as is, high bytes as their UTF-8
    // character, all other bytes as \xHH escapes.
    const auto& high = HighBytes();
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const uint8_t b = static_cast<uint8_t>(bytes[i]);
        // A byte run that would itself read as an escape has its backslash escaped, so "\x41"
        // leaves as "\x5Cx41" and DecodeProperty rebuilds the same four bytes.
        const bool looksLikeEscape =
            b == '\\' && i + 3 < bytes.size() + 0 && bytes[i + 1] == 'x' && IsHex(bytes[i + 2]) && IsHex(bytes[i + 3]);
        if (looksLikeEscape) out += Hex2(b);
        else if (b >= 0x20 && b < 0x7F) out += static_cast<char>(b);
        else if (b >= 0x80 && !high[b].empty()) out += high[b];
        else out += Hex2(b);
    }
    return out;
}

// The reverse of EncodeProperty: \xHH escapes give one byte, ASCII passes through, and each UTF-8
// character is matched back to its code-page byte.
std::string DecodeProperty(const std::string& utf8, const std::string& what) {
    const auto& high = HighBytes();
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t c = static_cast<uint8_t>(utf8[i]);
        // Hex digits are accepted in either case, so hand-typed escapes such as \xff also decode.
        if (c == '\\' && i + 3 < utf8.size() && utf8[i + 1] == 'x' && IsHex(utf8[i + 2]) && IsHex(utf8[i + 3])) {
            out += static_cast<char>(platform::HexPairValue(utf8[i + 2], utf8[i + 3]));
            i += 4;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // The lead byte gives the character's length; a stray continuation byte is taken as one
        // byte and, matching no table entry, fails below.
        const size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        const std::string ch = utf8.substr(i, len);
        bool found = false;
        // A linear search of the 128 high bytes; the first match wins, which is sound because
        // HighBytes gives different bytes different texts or none.
        for (int b = 0x80; b < 0x100 && !found; ++b)
            if (high[b] == ch) {
                out += static_cast<char>(b);
                found = true;
            }
        // A character the code page cannot hold stops the import rather than being replaced.
        if (!found)
            Fail(what + " holds '" + ch + "', which the game's code page (" + std::to_string(platform::CodePage()) +
                 ") has no character for");
        i += len;
    }
    return out;
}

// ---- tilesets ----

std::string ReadTiledFile(const std::string& path) {
    // The existence check comes first so a missing file gets a plain message rather than the
    // reader's own reason.
    std::error_code ec;
    if (!fs::exists(path, ec)) throw std::runtime_error("cannot read '" + path + "': no such file");
    std::string bytes, why;
    // Reading is capped at kMaxTiledFileBytes; past that, or on any other failure, why completes
    // the sentence "it ...".
    if (!platform::TryReadGameFile(path, kMaxTiledFileBytes, bytes, why))
        throw std::runtime_error("cannot read '" + path + "': it " + why);
    return bytes;
}

// Parse errors and read errors alike come back prefixed with the tileset's path.
Tileset ReadTileset(const std::string& path) {
    std::unique_ptr<xml::Element> root;
    try {
        root = xml::Parse(ReadTiledFile(path));
    } catch (const std::exception& e) {
        Fail(path + ": " + e.what());
    }
    return ReadTilesetElement(*root, path);
}

// Writes the grid tileset: 256 tiles where tile id equals grid value, a PNG of coloured squares
// and a TSX giving each tile its "value" property.
void WriteGridTileset(const std::string& dir, int tileSize) {
    const int count = 256; // tile id = grid value
    const int rows = count / kTilesetColumns;
    platform::Surface img;
    img.SetSize(kTilesetColumns * tileSize, rows * tileSize);
    for (int v = 0; v < count; ++v) {
        const int x0 = (v % kTilesetColumns) * tileSize, y0 = (v / kTilesetColumns) * tileSize;
        const uint32_t fill = ValueColor(v);
        for (int y = 0; y < tileSize; ++y)
            for (int x = 0; x < tileSize; ++x) {
                // Each tile gets a 1-pixel border in a darker shade, so neighbouring cells of
                // equal value stay apart on the map.
                const bool edge = x == 0 || y == 0 || x == tileSize - 1 || y == tileSize - 1;
                // Shifting halves every channel; the mask clears the bit each channel would take
                // from the one above it.
                img.SetPixel(x0 + x, y0 + y, edge ? (fill >> 1) & 0x7F7F7F : fill);
            }
        // The value itself, where the tile has room for three digits.
        if (tileSize >= 14) DrawNumber(img, x0 + 2, y0 + 2, v, 0xFFFFFF);
    }
    // The image goes to disk before the TSX is written, and the TSX names the image by its bare
    // file name, so both must stay in the same folder.
    img.SaveToPng((fs::path(dir) / kGridImageFile).string());
    std::string s =
        TsxHeader("tolvek-grids", tileSize, count, kTilesetColumns, kGridImageFile, img.Width(), img.Height());
    // Every one of the 256 ids carries its value, so ImportTmx can read any grid tile back.
    for (int v = 0; v < count; ++v) s += TileWithProperty(v, "value", v);
    s += "</tileset>\n";
    WriteWholeFile((fs::path(dir) / kGridTilesetFile).string(), s);
}

// ---- export ----

std::string ExportTmx(const TMapBlock& block, const Tileset& tiles, const std::string& tilesetRef,
                      const std::string& gridRef) {
    // The lowest tile id of each code, so animation frames never stand for their tile.
    std::map<int, int> idOfCode;
    // Maps iterate ids in rising order, so the first id seen for a code is its lowest one.
    for (const auto& [id, code] : tiles.Codes)
        if (!idOfCode.count(code)) idOfCode[code] = id;
    // Tiled counts the tiles of the whole picture; the next tileset starts after them.
    int maxId = tiles.TileCount - 1;
    // maxId covers both the picture's tile count and the highest id with properties, whichever is
    // larger.
    if (!tiles.Codes.empty()) maxId = std::max(maxId, tiles.Codes.rbegin()->first);
    if (!tiles.Values.empty()) maxId = std::max(maxId, tiles.Values.rbegin()->first);
    // The game's tileset starts at gid 1, so its id k is gid k + 1; the grid tileset starts just
    // past its highest id. Example: 48 tiles give gridFirstGid 49, and grid value 5 becomes gid
    // 54.
    const int gridFirstGid = 1 + maxId + 1;
    const std::string T = std::to_string(tiles.TileWidth);

    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // The map is always written as 20x20 with square tiles of the tileset's width and with six
    // layers, hence nextlayerid 7.
    s += "<map version=\"1.8\" orientation=\"orthogonal\" renderorder=\"right-down\" width=\"20\" height=\"20\" "
         "tilewidth=\"" +
         T + "\" tileheight=\"" + T + "\" infinite=\"0\" nextlayerid=\"7\" nextobjectid=\"1\">\n";
    s += " <properties>\n";
    std::vector<std::pair<std::string, std::string>> props;
    for (const TextProperty& p : kTextProperties) {
        // A field is a length byte followed by text; bytes after the text up to the last non-zero
        // one go into a "Tail" property so ImportTmx restores them.
        const uint8_t* field = &block.Bytes[p.Offset];
        const size_t len = field[0];
        props.push_back({p.Name, EncodeProperty(std::string(field + 1, field + 1 + len))});
        // Example: length 5, "Hello", then only zeros trims end to 6, so no tail is written.
        size_t end = kTextField;
        while (end > 1 + len && field[end - 1] == 0) --end;
        if (end > 1 + len)
            props.push_back({std::string(p.Name) + "Tail", EncodeProperty(std::string(field + 1 + len, field + end))});
    }
    for (const TextProperty& g : kSpareGrids) {
        std::string hex;
        bool any = false;
        // Each of the 400 grid bytes becomes two lowercase hex digits, 800 in all; ImportTmx reads
        // them back in the same order.
        for (int i = 0; i < kCells; ++i) {
            static const char* digits = "0123456789abcdef";
            const uint8_t b = block.Bytes[g.Offset + i];
            any = any || b;
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        // An all-zero grid adds no property, and ImportTmx then leaves those bytes as the new
        // block holds them.
        if (any) props.push_back({g.Name, hex});
    }
    std::sort(props.begin(), props.end()); // Tiled keeps properties sorted by name
    for (const auto& [k, v] : props) s += "  <property name=\"" + k + "\" value=\"" + xml::Escape(v) + "\"/>\n";
    s += " </properties>\n";
    s += " <tileset firstgid=\"1\" source=\"" + xml::Escape(tilesetRef) + "\"/>\n";
    s += " <tileset firstgid=\"" + std::to_string(gridFirstGid) + "\" source=\"" + xml::Escape(gridRef) + "\"/>\n";

    // Layers 0..2 are the art layers, 3..5 the walk, vertical and spell grids, named from
    // kLayerNames in that order.
    for (int L = 0; L < 6; ++L) {
        const bool grid = L >= 3;
        s += " <layer id=\"" + std::to_string(L + 1) + "\" name=\"" + kLayerNames[L] + "\" width=\"20\" height=\"20\"";
        // Grids lie over the art half see-through; only the walk grid shows at first.
        if (grid) s += std::string(L > 3 ? " visible=\"0\"" : "") + " opacity=\"0.5\"";
        s += ">\n  <data encoding=\"csv\">\n";
        for (int r = 0; r < kFieldCells; ++r) {
            for (int c = 0; c < kFieldCells; ++c) {
                uint32_t gid = 0;
                if (grid) {
                    // Grids are stored column by column (c * 20 + r) while the CSV runs row by
                    // row, so the two indexes differ; value 0 stays gid 0, an empty cell.
                    const uint8_t v = block.Bytes[kGridOffsets[L - 3] + c * kFieldCells + r];
                    if (v) gid = static_cast<uint32_t>(gridFirstGid + v);
                } else {
                    // Art layers are numbered from 1 in TMapBlock, hence L + 1.
                    const int16_t code = block.Layer(L + 1, c, r);
                    if (code != EmptyTile) {
                        auto it = idOfCode.find(code);
                        if (it == idOfCode.end())
                            Fail("layer " + std::to_string(L + 1) + " at column " + std::to_string(c) + ", row " +
                                 std::to_string(r) + " holds tile code " + std::to_string(code) +
                                 ", which the tileset has no tile for");
                        // The lowest tile id of the code, shifted by firstgid 1; a code with no
                        // tile stops the export rather than leaving a hole.
                        gid = static_cast<uint32_t>(1 + it->second);
                    }
                }
                s += std::to_string(gid);
                // A comma follows every number but the very last of the layer.
                if (r != kFieldCells - 1 || c != kFieldCells - 1) s += ',';
            }
            s += '\n';
        }
        s += "</data>\n </layer>\n";
    }
    s += "</map>\n";
    return s;
}

// ---- import ----

TMapBlock ImportTmx(const std::string& text, const std::string& tmxDir, const std::string& name) {
    // Builds a TMapBlock from TMX text, refusing anything the 20x20 square-tiled block cannot
    // hold; tileset sources are read relative to tmxDir, and name prefixes every message.
    std::unique_ptr<xml::Element> root;
    try {
        root = xml::Parse(text);
    } catch (const std::exception& e) {
        Fail(name + ": " + e.what());
    }
    const xml::Element& map = *root;
    if (map.Name != "map") Fail(name + ": not a TMX map (its root is <" + map.Name + ">)");
    // A missing orientation or infinite attribute counts as orthogonal or finite.
    const std::string orientation = map.Get("orientation", "orthogonal");
    if (orientation != "orthogonal")
        Fail(name + ": the map is " + orientation + "; the engine draws orthogonal maps only");
    if (map.Get("infinite", "0") != "0")
        Fail(name + ": the map is infinite; the engine's maps are 20x20 (untick Infinite in the map's properties)");
    const int w = IntAttribute(map, "width", name), h = IntAttribute(map, "height", name);
    if (w != kFieldCells || h != kFieldCells)
        Fail(name + ": the map is " + std::to_string(w) + "x" + std::to_string(h) +
             " tiles; the engine's maps are 20x20");
    // Tiles must be square and of positive size; the tilesets read below must match them.
    const int tw = IntAttribute(map, "tilewidth", name), th = IntAttribute(map, "tileheight", name);
    if (tw != th || tw <= 0)
        Fail(name + ": the map's tiles are " + std::to_string(tw) + "x" + std::to_string(th) +
             "; the engine's tiles are square");

    struct Used {
        int FirstGid;
        Tileset Set;
        std::string Where;
    };
    std::vector<Used> sets;
    // Each tileset is either an external TSX file or embedded in the map; both are read by
    // ReadTilesetElement.
    for (const xml::Element* ts : map.ChildrenNamed("tileset")) {
        Used u;
        u.FirstGid = IntAttribute(*ts, "firstgid", name);
        // The path to read is joined to tmxDir as written; the confinement check below works from
        // the absolute form of the same folder.
        if (const std::string* src = ts->Find("source")) {
            u.Where = (fs::path(tmxDir) / *src).string();
            // Confined like a game's files: a tileset lies in the map's folder or in the
            // folder above it (Tiled projects keep maps/ and tilesets/ side by side).
            const fs::path mapDir = fs::absolute(fs::path(tmxDir));
            // Example: a map in project/maps with source "../tilesets/a.tsx" is checked as
            // "maps/../tilesets/a.tsx" inside project, which resolves within it.
            const fs::path project = mapDir.has_parent_path() ? mapDir.parent_path() : mapDir;
            const std::string inProject = (mapDir.filename() / *src).string();
            std::string why;
            // ResolveInside returns an empty path when src leads outside project, and why then
            // says how.
            if (platform::ResolveInside(project.string(), inProject, why).empty())
                Fail(u.Where + ": the tileset " + why +
                     " (a tileset must lie beside the map or in the folder above it)");
            u.Set = ReadTileset(u.Where);
        } else {
            u.Where = name + " (tileset '" + ts->Get("name") + "')";
            u.Set = ReadTilesetElement(*ts, u.Where);
        }
        // A tileset of another tile size would put pictures out of step with the map's cells, so
        // it is refused.
        if (u.Set.TileWidth != tw || u.Set.TileHeight != th)
            Fail(u.Where + ": the tileset's tiles are " + std::to_string(u.Set.TileWidth) + "x" +
                 std::to_string(u.Set.TileHeight) + ", the map's " + std::to_string(tw) + "x" + std::to_string(th) +
                 "; every tile must be one tile of the map");
        sets.push_back(std::move(u));
    }
    // Sorted by firstgid so the lookup below can take the last set whose firstgid is not above a
    // gid.
    std::sort(sets.begin(), sets.end(), [](const Used& a, const Used& b) { return a.FirstGid < b.FirstGid; });

    std::vector<const xml::Element*> layers;
    CollectLayers(map, layers);
    // One slot per engine layer, filled by name; layer order in the file does not matter.
    std::array<const xml::Element*, 6> byName{};
    for (const xml::Element* l : layers) {
        const std::string n = l->Get("name");
        auto it = std::find_if(std::begin(kLayerNames), std::end(kLayerNames), [&](const char* k) { return n == k; });
        if (it == std::end(kLayerNames))
            Fail(name + ":" + std::to_string(l->Line) + ": tile layer '" + n +
                 "' is none of the engine's (Layer 1, Layer 2, Layer 3, Walk, Vertical, Spell)");
        const size_t i = static_cast<size_t>(it - std::begin(kLayerNames));
        // Two layers with the same engine name would make the block ambiguous, so the second one
        // is refused with its line.
        if (byName[i]) Fail(name + ":" + std::to_string(l->Line) + ": a second tile layer named '" + n + "'");
        byName[i] = l;
    }

    // The block starts as TMapBlock's default; the loops below write all six layers and the text
    // fields, and spare grids only when a property gives them.
    TMapBlock b;
    for (int L = 0; L < 6; ++L) {
        const xml::Element* l = byName[L];
        if (!l) Fail(name + ": no tile layer named '" + std::string(kLayerNames[L]) + "'");
        const std::string where = name + ":" + std::to_string(l->Line) + ": layer '" + kLayerNames[L] + "'";
        // Width and height of a layer default to the map's, which are already known to be 20.
        const int lw = IntAttribute(*l, "width", where, false, w), lh = IntAttribute(*l, "height", where, false, h);
        if (lw != kFieldCells || lh != kFieldCells)
            Fail(where + " is " + std::to_string(lw) + "x" + std::to_string(lh) +
                 " tiles; the engine's maps are 20x20");
        const std::vector<uint32_t> gids = LayerGids(*l, where);
        const bool grid = L >= 3;
        for (int r = 0; r < kFieldCells; ++r)
            for (int c = 0; c < kFieldCells; ++c) {
                // Layer data is row-major, so cell (c, r) is entry r * 20 + c.
                const uint32_t gid = gids[r * kFieldCells + c];
                const std::string cell = where + " at column " + std::to_string(c) + ", row " + std::to_string(r);
                // Flip and rotation flags live in the top four bits of the gid, and a set flag is
                // refused rather than dropped.
                if (gid & kFlipBits)
                    Fail(cell + ": the tile is flipped or rotated; the engine draws tiles only as they are");
                // An empty cell, gid 0, becomes grid value 0 or the empty tile code.
                int value = grid ? 0 : EmptyTile;
                if (gid) {
                    const Used* set = nullptr;
                    // Takes the last set whose firstgid is at or below the gid; with sets at 1 and
                    // 49, gid 54 picks the second and gives id 5.
                    for (const Used& u : sets)
                        if (static_cast<uint32_t>(u.FirstGid) <= gid) set = &u;
                    const int id = set ? static_cast<int>(gid - static_cast<uint32_t>(set->FirstGid)) : -1;
                    // Grid layers read the tile's "value" and art layers its "code", each from the
                    // tileset the gid falls in.
                    const std::map<int, int>* table = set ? (grid ? &set->Set.Values : &set->Set.Codes) : nullptr;
                    auto it = table ? table->find(id) : std::map<int, int>::const_iterator();
                    if (!table || it == table->end())
                        Fail(cell + ": tile " + std::to_string(gid) + " is no " +
                             (grid ? "grid value (a tile of tolvek-grids.tsx)"
                                   : "tile of the game's tileset (a tile with a \"code\" property)"));
                    value = it->second;
                }
                // Grid bytes go back column by column, the same order ExportTmx read them in.
                if (grid) b.Bytes[kGridOffsets[L - 3] + c * kFieldCells + r] = static_cast<uint8_t>(value);
                else b.SetLayer(L + 1, c, r, static_cast<int16_t>(value));
            }
    }

    const auto props = Properties(map);
    // A missing text property leaves its field with length 0; a tail is only meaningful together
    // with its text.
    for (const TextProperty& p : kTextProperties) {
        std::string textBytes, tail;
        if (auto it = props.find(p.Name); it != props.end())
            textBytes = DecodeProperty(it->second, std::string("property ") + p.Name);
        if (auto it = props.find(std::string(p.Name) + "Tail"); it != props.end())
            tail = DecodeProperty(it->second, std::string("property ") + p.Name + "Tail");
        // The field's first byte holds the length, so text longer than 255 bytes cannot be stored.
        if (textBytes.size() > 255)
            Fail(name + ": property " + p.Name + " is " + std::to_string(textBytes.size()) +
                 " bytes long; at most 255 fit");
        // Text and tail share the 255 bytes after the length byte: 250 bytes of text leave room
        // for a 5-byte tail.
        if (textBytes.size() + tail.size() > 255)
            Fail(name + ": property " + p.Name + " and its tail are longer than the 255 bytes that fit");
        // The length byte counts only the text, not the tail, as ExportTmx expects when it splits
        // them.
        b.Bytes[p.Offset] = static_cast<uint8_t>(textBytes.size());
        std::copy(textBytes.begin(), textBytes.end(), b.Bytes.begin() + p.Offset + 1);
        // Bytes after text and tail are left as the block already holds them.
        std::copy(tail.begin(), tail.end(), b.Bytes.begin() + p.Offset + 1 + textBytes.size());
    }
    for (const TextProperty& g : kSpareGrids) {
        auto it = props.find(g.Name);
        if (it == props.end()) continue;
        const std::string& hex = it->second;
        // Exactly 800 hex digits, two for each of the 400 cells; either case is accepted.
        if (hex.size() != 2 * kCells || !std::all_of(hex.begin(), hex.end(), IsHex))
            Fail(name + ": property " + g.Name + " must be 800 hexadecimal digits");
        // Bytes are copied in the same order ExportTmx wrote them.
        for (int i = 0; i < kCells; ++i)
            b.Bytes[g.Offset + i] = static_cast<uint8_t>(platform::HexPairValue(hex[2 * i], hex[2 * i + 1]));
    }
    return b;
}

} // namespace tools::tmx

// ---- commands ----

namespace tools {

// map-export-tmx MAP OUT.tmx --tileset TSX: writes MAP as TMX using the given tileset and makes
// sure a matching grid tileset lies beside it.
int MapExportTmxCommand(const Arguments& args) {
    std::vector<std::string> words;
    std::string tsx;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--tileset") {
            if (i + 1 >= args.size()) throw UsageError("--tileset needs a .tsx file");
            tsx = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            throw UsageError("unknown option '" + args[i] + "'");
        } else {
            words.push_back(args[i]);
        }
    }
    if (words.size() != 2) throw UsageError("expected MAP and OUT.tmx");
    // The tileset is required, since tile codes can only be turned into gids through its "code"
    // properties.
    if (tsx.empty()) throw UsageError("missing --tileset TSX (write one with tiles-export)");
    const TMapBlock block = ReadMapForKit(words[0]);
    const tmx::Tileset tiles = tmx::ReadTileset(tsx);
    if (tiles.TileWidth != tiles.TileHeight || tiles.TileWidth <= 0)
        throw std::runtime_error(tsx + ": the tiles are not square");
    if (tiles.Codes.empty())
        throw std::runtime_error(tsx + ": no tile has a \"code\" property; write the tileset with tiles-export");
    // The grid tileset always sits beside the game's TSX, and both are referenced from the folder
    // of the output file.
    const fs::path tsxDir = fs::path(tsx).parent_path();
    const fs::path gridPath = tsxDir / tmx::kGridTilesetFile;
    // A bare output file name means the current folder, so references are made relative to ".".
    const fs::path outDir = fs::path(words[1]).parent_path().empty() ? fs::path(".") : fs::path(words[1]).parent_path();
    const std::string text =
        tmx::ExportTmx(block, tiles, tmx::RelativeRef(tsx, outDir), tmx::RelativeRef(gridPath, outDir));
    // The grid tileset beside the game's, written when it is missing or not ours.
    std::error_code ec;
    bool gridOk = false;
    // An existing grid tileset is kept only if it reads cleanly, has the game's tile size and all
    // 256 values; otherwise it is rewritten.
    if (fs::exists(gridPath, ec)) {
        try {
            const tmx::Tileset g = tmx::ReadTileset(gridPath.string());
            // An unreadable file leaves gridOk false, so the grid tileset is simply written
            // afresh.
            gridOk = g.TileWidth == tiles.TileWidth && g.TileHeight == tiles.TileHeight && g.Values.size() == 256;
        } catch (const std::exception&) {}
    }
    // The grid tileset goes to disk before the map, which refers to it.
    if (!gridOk) tmx::WriteGridTileset(tsxDir.empty() ? "." : tsxDir.string(), tiles.TileWidth);
    WriteWholeFile(words[1], text);
    std::printf("wrote %s\n", words[1].c_str());
    return 0;
}

int MapImportTmxCommand(const Arguments& args) {
    // map-import-tmx IN.tmx OUT: converts the TMX and writes the raw bytes of the resulting block.
    if (args.size() != 2) throw UsageError("expected IN.tmx and OUT");
    const std::string text = tmx::ReadTiledFile(args[0]);
    const fs::path dir = fs::path(args[0]).parent_path();
    // Tileset sources are resolved against the TMX file's own folder, "." for a bare name.
    const TMapBlock b = tmx::ImportTmx(text, dir.empty() ? "." : dir.string(), args[0]);
    // The whole block is written byte for byte, TMapBlock::Size bytes.
    WriteWholeFile(args[1], std::string(b.Bytes.begin(), b.Bytes.end()));
    std::printf("wrote %s (%d bytes)\n", args[1].c_str(), TMapBlock::Size);
    return 0;
}

// tiles-export GAMEDIR OUT.tsx: writes one picture holding every tile of the game with its code,
// animations for Tiled, and the grid tileset beside it.
int TilesExportCommand(const Arguments& args) {
    if (args.size() != 2) throw UsageError("expected GAMEDIR and OUT.tsx");
    const std::string& game = args[0];
    const fs::path out = args[1];
    if (!platform::DirectoryExists(game)) throw std::runtime_error("'" + game + "' is no game folder: no such folder");
    if (out.extension() != ".tsx") throw UsageError("OUT must end in .tsx");
    // Refused because WriteGridTileset would later write its own file of that name in the same
    // folder.
    if (out.filename() == tmx::kGridTilesetFile)
        throw UsageError(std::string(tmx::kGridTilesetFile) + " is the grid tileset's name");

    const platform::IniFile ini(platform::ResolvePath(game + "/image.txt"));
    if (!ini.Exists()) throw std::runtime_error("'" + game + "' has no image.txt");
    // Only the low byte of TileSize is used, so 16 stays 16 while 272 becomes 16 as well.
    const int T = ini.ReadInteger("Info", "TileSize", 0) & 0xFF;
    if (T == 0) throw std::runtime_error(game + "/image.txt: [Info] TileSize is missing or 0");
    // Frame count is kept within 1..64 and the delay at 1 or more; the delay becomes each frame's
    // duration in Tiled.
    const int animFrames = static_cast<int>(std::clamp<int64_t>(ini.ReadInteger("Info", "Anim", 1), 1, 64));
    const int animDelay =
        static_cast<int>(std::clamp<int64_t>(ini.ReadInteger("Info", "AnimDelay", 500), 1, INT32_MAX));
    // CATile is cut to 16 bits and then clamped to 0..32, so a negative count means no animated
    // tiles.
    const int animCount =
        std::clamp<int>(static_cast<int16_t>(ini.ReadInteger("Info", "CATile", 1)), 0, tmx::kMaxAnimatedTiles);

    const std::string grafPath = platform::ResolvePath(game + "/graf.dxg");
    if (!platform::FileExists(grafPath)) throw std::runtime_error("'" + game + "' has no graf.dxg");
    platform::ImageList set;
    set.LoadFromFile(grafPath);

    // Tiles in the image: every picture of the set, then each animated tile's frames
    // (its first frame is the tile the designer paints; the others play in Tiled).
    std::vector<platform::Surface> anim;
    for (int n = 1; n <= animCount; ++n) {
        const std::string file = ini.ReadString("ATiles", "Name" + std::to_string(n), "");
        if (file.empty())
            throw std::runtime_error(game + "/image.txt: [ATiles] Name" + std::to_string(n) + " is missing");
        platform::Surface s;
        s.LoadFromFile(platform::ResolvePath(game + "/anim/" + file));
        anim.push_back(std::move(s));
    }
    const int pictures = set.Count();
    // The picture holds every still picture first, then animFrames tiles for each animated tile.
    const int total = pictures + animCount * animFrames;
    // At most 16 columns; example: 10 pictures and 6 animated tiles of 4 frames give 34 tiles, 16
    // columns and 3 rows.
    const int columns = std::max(1, std::min(total, tmx::kTilesetColumns));
    const int rows = std::max(1, (total + columns - 1) / columns);
    platform::Surface img;
    img.SetSize(columns * T, rows * T);
    img.Fill(platform::kMagenta);
    // Copies one T-by-T tile from source column sx into tile slot id, clipped to the source; the
    // key colour becomes magenta, and pixels past the source keep the magenta fill.
    auto place = [&](int id, const platform::Surface& from, int sx, bool transparent, uint32_t key) {
        const int x0 = (id % columns) * T, y0 = (id / columns) * T;
        for (int y = 0; y < T && y < from.Height(); ++y)
            for (int x = 0; x < T && sx + x < from.Width(); ++x) {
                uint32_t p = from.Pixel(sx + x, y) & 0xFFFFFF;
                if (transparent && p == (key & 0xFFFFFF)) p = platform::kMagenta;
                img.SetPixel(x0 + x, y0 + y, p);
            }
    };
    // Still pictures keep their own transparent colour, which is turned into magenta here.
    for (int i = 0; i < pictures; ++i)
        place(i, set.Items[i].Picture, 0, set.Items[i].Transparent, set.Items[i].Picture.TransparentColor);
    // Frame f of animated tile n is taken from x = f * T in its file and placed right after the
    // tile's earlier frames.
    for (int n = 0; n < animCount; ++n)
        for (int f = 0; f < animFrames; ++f)
            place(pictures + n * animFrames + f, anim[n], f * T, true, platform::kMagenta);

    fs::path dir = out.parent_path();
    if (dir.empty()) dir = ".";
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The image takes the TSX's stem, so OUT.tsx is paired with OUT.png in the same folder.
    const std::string imageName = out.stem().string() + ".png";
    img.SaveToPng((dir / imageName).string());

    // The tile count covers the whole picture, as Tiled counts it; cells after the
    // last tile have no code, so painting one is refused on import.
    std::string s =
        tmx::TsxHeader(out.stem().string(), T, columns * rows, columns, imageName, img.Width(), img.Height());
    // A still picture's code is its index in graf.dxg.
    for (int i = 0; i < pictures; ++i) s += tmx::TileWithProperty(i, "code", i);
    for (int n = 0; n < animCount; ++n)
        for (int f = 0; f < animFrames; ++f) {
            const int id = pictures + n * animFrames + f;
            std::string frames;
            // Only the first frame carries the animation, listing its own id and the following
            // frames; with one frame there is nothing to play.
            if (f == 0 && animFrames > 1) {
                frames = "  <animation>\n";
                for (int g = 0; g < animFrames; ++g)
                    frames += "   <frame tileid=\"" + std::to_string(id + g) + "\" duration=\"" +
                              std::to_string(animDelay) + "\"/>\n";
                frames += "  </animation>\n";
            }
            // Every frame gets the animated tile's code; ExportTmx picks the lowest id for a code,
            // which is the first frame.
            s += tmx::TileWithProperty(id, "code", tmx::kFirstAnimatedCode + n, frames);
        }
    s += "</tileset>\n";
    WriteWholeFile(out.string(), s);
    // Rewritten at the game's tile size, so the grid tiles always match the tiles just exported.
    tmx::WriteGridTileset(dir.string(), T);
    std::printf("wrote %s and %s: %d pictures, %d animated tiles of %d frames, %dx%d tiles\n", out.string().c_str(),
                imageName.c_str(), pictures, animCount, animFrames, T, T);
    std::printf("wrote %s and %s beside them: the grid values 0 to 255\n", tmx::kGridTilesetFile, tmx::kGridImageFile);
    return 0;
}

} // namespace tools
