// map-dump and map-build: a map file as text and back.
//
// The text form, line by line (blank lines and lines starting with '#' are skipped):
//   title "TEXT"            and north/south/east/west "TEXT": the five text fields,
//                           optionally followed by tail "BYTES": what the field holds
//                           after its text (up to the last non-zero byte)
//   layer N                 N = 1..3, then 20 rows of 20 tile codes, top row first;
//                           "." is the empty tile 9999
//   walk, vertical, spell   then 20 rows of 20 byte values
//   spare N                 N = 1..3, the unused grids, only when not all zero
// A grid row is 20 numbers separated by blanks, or 20 digits written together.

#include "tools/MapText.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "platform/GameFile.h"
#include "platform/TextUtil.h"
#include "tools/KitCommands.h"

namespace fs = std::filesystem;

namespace tools {

namespace {

constexpr int kTextField = 256; // a length byte and up to 255 characters

struct TextField {
    const char* Word;
    int Offset;
};
constexpr TextField kTextFields[] = {
    {"title", TMapBlock::MapTitleOffset}, {"north", TMapBlock::NorthMapOffset}, {"south", TMapBlock::SouthMapOffset},
    {"east", TMapBlock::EastMapOffset},   {"west", TMapBlock::WestMapOffset},
};

struct GridSection {
    const char* Word;
    int Offset;
    bool Always;      // written even when all zero
    const char* Note; // the comment above it
};
constexpr GridSection kGrids[] = {
    {"walk", TMapBlock::WalkGridOffset, true, "non-zero: a sprite may step into the cell"},
    {"vertical", TMapBlock::VerticalGridOffset, true,
     "non-zero: the edge between the cell and the one below it may be crossed"},
    {"spell", TMapBlock::SpellGridOffset, true, "1: a spell turns the cell's layer-2 tile into the spell tile"},
    {"spare 1", TMapBlock::SpareGrid1Offset, false, "unused by the engine"},
    {"spare 2", TMapBlock::SpareGrid2Offset, false, "unused by the engine"},
    {"spare 3", TMapBlock::SpareGrid3Offset, false, "unused by the engine"},
};

std::string Quote(const uint8_t* bytes, size_t n) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        uint8_t b = bytes[i];
        if (b == '"' || b == '\\') {
            out += '\\';
            out += char(b);
        } else if (b >= 0x20 && b < 0x7F) {
            out += char(b);
        } else {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        }
    }
    return out + "\"";
}

uint8_t GridByte(const TMapBlock& b, int offset, int c, int r) { return b.Bytes[offset + c * kFieldCells + r]; }

bool AllZero(const TMapBlock& b, int offset) {
    for (int i = 0; i < kFieldCells * kFieldCells; ++i)
        if (b.Bytes[offset + i]) return false;
    return true;
}

// ---- parsing ----

class TextParser {
public:
    TextParser(const std::string& text, const std::string& name) : name_(name) {
        std::istringstream in(text);
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            ++n;
            // Strips a trailing carriage return so files saved with CRLF line ends parse the same
            // as LF files.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            size_t first = line.find_first_not_of(" \t");
            // Blank and '#' lines are dropped here, but `n` still counts them, so the line numbers
            // kept in `lines_` and shown in errors match the real file.
            if (first == std::string::npos || line[first] == '#') continue;
            lines_.push_back({n, line.substr(first)});
        }
    }

    TMapBlock Parse() {
        TMapBlock b;
        std::map<std::string, int> seen; // section word -> line of its first use
        for (next_ = 0; next_ < lines_.size();) {
            // `next_` moves past the section line before the section is parsed, so `Rows` starts
            // reading at the first row line that follows it.
            const auto& [lineNo, text] = lines_[next_++];
            std::istringstream words(text);
            std::string word;
            words >> word;
            std::string key = word;
            int number = 0;
            // Only "layer" and "spare" take a number. The key then becomes, for example, "spare
            // 2", which is the same string as the matching `kGrids` word and lets the duplicate
            // check tell the three layers apart.
            if (word == "layer" || word == "spare") {
                std::string n;
                words >> n;
                // A missing number leaves `n` empty, which fails here. `Fail` never returns, so
                // the following `n[0]` always reads a digit from 1 to 3.
                if (n != "1" && n != "2" && n != "3") Fail(lineNo, "'" + word + "' needs a number from 1 to 3");
                number = n[0] - '0';
                key = word + " " + n;
                std::string rest;
                if (words >> rest) Fail(lineNo, "unexpected '" + rest + "' after '" + key + "'");
            }
            // The first use of each key is recorded, so a second "walk" or a second "layer 2" is
            // rejected and the message names the earlier line.
            if (seen.count(key))
                Fail(lineNo, "'" + key + "' appears twice (first on line " + std::to_string(seen[key]) + ")");
            seen[key] = lineNo;

            if (word == "layer") {
                ParseLayer(b, number);
                continue;
            }
            bool done = false;
            for (const GridSection& g : kGrids)
                if (key == g.Word) {
                    // For "spare N", the extra-word check already ran when the number was read, so
                    // it is not repeated here.
                    if (word != "spare") {
                        std::string rest;
                        if (words >> rest) Fail(lineNo, "unexpected '" + rest + "' after '" + key + "'");
                    }
                    ParseGrid(b, g.Offset);
                    done = true;
                }
            for (const TextField& f : kTextFields)
                if (word == f.Word) {
                    // `text` begins at the first non-blank character, so cutting `word.size()`
                    // characters leaves the quoted text and the optional tail.
                    ParseTextLine(b, f.Offset, lineNo, text.substr(word.size()));
                    done = true;
                }
            if (!done)
                Fail(lineNo, "unknown line '" + word +
                                 "' (expected title, north, south, east, west, layer, walk, vertical, spell or spare)");
        }
        // The spare grids are optional because `DumpMapText` leaves them out when they are all
        // zero. Every other section has to be present.
        for (const char* required : {"layer 1", "layer 2", "layer 3", "walk", "vertical", "spell"})
            if (!seen.count(required)) Fail(0, "no '" + std::string(required) + "' section");
        return b;
    }

private:
    struct Line {
        int Number;
        std::string Text;
    };

    [[noreturn]] void Fail(int line, const std::string& what) const {
        throw std::runtime_error(name_ + (line ? ":" + std::to_string(line) : std::string()) + ": " + what);
    }

    // The next 20 lines, each split into words.
    std::vector<std::pair<int, std::vector<std::string>>> Rows(const std::string& what) {
        std::vector<std::pair<int, std::vector<std::string>>> rows;
        for (int r = 0; r < kFieldCells; ++r) {
            // When the input runs out, the error points to the last non-blank line and says how
            // many of the 20 rows were found.
            if (next_ >= lines_.size())
                Fail(lines_.empty() ? 0 : lines_.back().Number,
                     what + " ends after " + std::to_string(r) + " rows; it needs 20");
            const Line& l = lines_[next_++];
            std::istringstream in(l.Text);
            std::vector<std::string> words{std::istream_iterator<std::string>(in),
                                           std::istream_iterator<std::string>()};
            rows.push_back({l.Number, std::move(words)});
        }
        return rows;
    }

    static bool ReadNumber(const std::string& w, long lo, long hi, long& out) {
        // At most 7 characters and digits only after an optional sign, so `std::stol` cannot throw
        // or overflow, and the range check then decides. For example, "40000" parses but fails the
        // tile range of -32768 to 32767.
        if (w.empty() || w.size() > 7) return false;
        size_t i = (w[0] == '-' || w[0] == '+') ? 1 : 0;
        if (i == w.size()) return false;
        for (size_t k = i; k < w.size(); ++k)
            if (w[k] < '0' || w[k] > '9') return false;
        out = std::stol(w);
        return out >= lo && out <= hi;
    }

    void ParseLayer(TMapBlock& b, int layer) {
        const std::string what = "layer " + std::to_string(layer);
        auto rows = Rows(what);
        for (int r = 0; r < kFieldCells; ++r) {
            const auto& [lineNo, words] = rows[r];
            if (words.size() != kFieldCells)
                Fail(lineNo, what + " row " + std::to_string(r) + " has " + std::to_string(words.size()) +
                                 " codes; it needs 20");
            for (int c = 0; c < kFieldCells; ++c) {
                long v = 0;
                // "." is read before the numeric check, so 9999 can be written either as "." or as
                // a number.
                if (words[c] == ".") v = EmptyTile;
                else if (!ReadNumber(words[c], -32768, 32767, v))
                    Fail(lineNo, "'" + words[c] + "' is not a tile code (a number from -32768 to 32767, or '.')");
                // Rows are read top first. Row `r` and column `c` are passed to `SetLayer` in the
                // same (c, r) order that `DumpMapText` uses with `Layer`, so a dump and a rebuild
                // keep every cell in place.
                b.SetLayer(layer, c, r, static_cast<int16_t>(v));
            }
        }
    }

    void ParseGrid(TMapBlock& b, int offset) {
        std::string what;
        for (const GridSection& g : kGrids)
            if (g.Offset == offset) what = g.Word;
        auto rows = Rows(what);
        for (int r = 0; r < kFieldCells; ++r) {
            auto [lineNo, words] = rows[r];
            // 20 digits written together: one cell per digit.
            if (words.size() == 1 && words[0].size() == kFieldCells &&
                words[0].find_first_not_of("0123456789") == std::string::npos) {
                std::vector<std::string> digits;
                for (char ch : words[0]) digits.emplace_back(1, ch);
                words = digits;
            }
            if (words.size() != kFieldCells)
                Fail(lineNo, what + " row " + std::to_string(r) + " has " + std::to_string(words.size()) +
                                 " cells; it needs 20 (numbers separated by blanks, or 20 digits)");
            for (int c = 0; c < kFieldCells; ++c) {
                long v = 0;
                // `ReadNumber` allows a sign, but grid values must be plain digits, so "+5" and
                // "-0" are rejected here.
                if (!ReadNumber(words[c], 0, 255, v) || words[c][0] == '-' || words[c][0] == '+')
                    Fail(lineNo, "'" + words[c] + "' is not a grid value (a number from 0 to 255)");
                // Grids are stored column by column: cell (c, r) is at offset + c * 20 + r. For
                // example, cell (2, 3) is at offset + 43.
                b.Bytes[offset + c * kFieldCells + r] = static_cast<uint8_t>(v);
            }
        }
    }

    // "TEXT" [tail "BYTES"] after the field's word.
    void ParseTextLine(TMapBlock& b, int offset, int lineNo, const std::string& rest) {
        size_t p = 0;
        std::string text = QuotedAt(rest, p, lineNo);
        std::string tail;
        size_t q = rest.find_first_not_of(" \t", p);
        if (q != std::string::npos) {
            if (rest.compare(q, 4, "tail") != 0) Fail(lineNo, "unexpected '" + rest.substr(q) + "' after the text");
            p = q + 4;
            tail = QuotedAt(rest, p, lineNo);
            q = rest.find_first_not_of(" \t", p);
            if (q != std::string::npos) Fail(lineNo, "unexpected '" + rest.substr(q) + "' after the tail");
        }
        // A field is one length byte followed by 255 bytes. The text alone must fit its length
        // byte, and the text plus the tail must fit the 255 bytes after it.
        if (text.size() > 255)
            Fail(lineNo, "the text is " + std::to_string(text.size()) + " bytes long; at most 255 fit");
        if (text.size() + tail.size() > 255)
            Fail(lineNo, "text and tail are " + std::to_string(text.size() + tail.size()) + " bytes; at most 255 fit");
        // The whole 256-byte field is cleared first, so every byte after the tail is zero.
        // `DumpMapText` relies on this when it treats the last non-zero byte as the end of the
        // tail.
        std::fill(b.Bytes.begin() + offset, b.Bytes.begin() + offset + kTextField, 0);
        b.Bytes[offset] = static_cast<uint8_t>(text.size());
        std::copy(text.begin(), text.end(), b.Bytes.begin() + offset + 1);
        std::copy(tail.begin(), tail.end(), b.Bytes.begin() + offset + 1 + text.size());
    }

    // A quoted text starting at the first non-blank from p; p ends after the quote.
    std::string QuotedAt(const std::string& s, size_t& p, int lineNo) const {
        p = s.find_first_not_of(" \t", p);
        // Blanks are skipped before the opening quote is looked for. `p` is passed by reference,
        // so the caller can look for "tail" after the closing quote.
        if (p == std::string::npos || s[p] != '"') Fail(lineNo, "a text in double quotes was expected");
        std::string out;
        for (++p;; ++p) {
            if (p >= s.size()) Fail(lineNo, "the text has no closing quote");
            char ch = s[p];
            if (ch == '"') {
                ++p;
                return out;
            }
            if (ch != '\\') {
                out += ch;
                continue;
            }
            if (p + 1 >= s.size()) Fail(lineNo, "the text ends in a lone backslash");
            char e = s[++p];
            if (e == '\\' || e == '"') {
                out += e;
            } else if (e == 'x' && p + 2 < s.size() && platform::HexDigitValue(s[p + 1]) >= 0 &&
                       platform::HexDigitValue(s[p + 2]) >= 0) {
                out += static_cast<char>(platform::HexPairValue(s[p + 1], s[p + 2]));
                p += 2;
            } else {
                Fail(lineNo, std::string("unknown escape '\\") + e +
                                 "' (write \\\\ for a backslash, \\\" for a quote, \\xHH for any byte)");
            }
        }
    }

    std::string name_;
    std::vector<Line> lines_;
    size_t next_ = 0;
};

} // namespace

// Writes the form that `ParseMapText` reads: the five text fields, the three layers, then the
// grids. Spare grids are left out when all zero, so dumping a map and building the text again
// gives the same 6080 bytes.
std::string DumpMapText(const TMapBlock& b) {
    std::string out;
    out += "# Tolvek map in text form: tolvek-tool map-build turns it back into a map file.\n";
    out += "# Texts in double quotes: \\\\ is a backslash, \\\" a quote, \\xHH any other byte.\n";
    for (const TextField& f : kTextFields) {
        const uint8_t* field = &b.Bytes[f.Offset];
        const size_t len = field[0];
        // `end` is moved back from the field's last byte to just after its last non-zero byte, but
        // never to before the end of the text. For example, with a length of 5 and a non-zero byte
        // at index 9, `end` is 10 and the tail is the 4 bytes at indexes 6 to 9.
        size_t end = kTextField;
        while (end > 1 + len && field[end - 1] == 0) --end;
        out += f.Word;
        out += ' ';
        // The bytes are quoted with the escapes that `QuotedAt` undoes: a quote and a backslash
        // get a backslash, and anything outside printable ASCII is written as \xHH. For example,
        // byte 7 becomes "\x07".
        out += Quote(field + 1, len);
        if (end > 1 + len) out += " tail " + Quote(field + 1 + len, end - 1 - len);
        out += '\n';
    }
    for (int L = 1; L <= 3; ++L) {
        out += "\nlayer " + std::to_string(L) + "\n";
        out += L == 1 ? "# 20 rows of 20 tile codes, top row first; . is 9999, the empty tile\n" : "";
        // Each layer's column width is the widest non-empty code in that layer, and "." never
        // widens it. For example, if the widest code in a layer is -123, every column is 4
        // characters wide, right-aligned.
        size_t width = 1;
        for (int c = 0; c < kFieldCells; ++c)
            for (int r = 0; r < kFieldCells; ++r) {
                int16_t v = b.Layer(L, c, r);
                if (v != EmptyTile) width = std::max(width, std::to_string(v).size());
            }
        for (int r = 0; r < kFieldCells; ++r) {
            std::string row;
            for (int c = 0; c < kFieldCells; ++c) {
                int16_t v = b.Layer(L, c, r);
                std::string w = v == EmptyTile ? "." : std::to_string(v);
                row += (c ? " " : "") + std::string(width - w.size(), ' ') + w;
            }
            out += row + "\n";
        }
    }
    for (const GridSection& g : kGrids) {
        if (!g.Always && AllZero(b, g.Offset)) continue;
        out += "\n" + std::string(g.Word) + "\n# " + g.Note + "\n";
        // When every byte of the grid is at most 9, each row is written as 20 digits run together,
        // and `ParseGrid` splits them back. Otherwise, each value is padded to 3 characters, which
        // is wide enough for 255.
        bool digits = true;
        for (int i = 0; i < kFieldCells * kFieldCells; ++i)
            if (b.Bytes[g.Offset + i] > 9) digits = false;
        for (int r = 0; r < kFieldCells; ++r) {
            std::string row;
            for (int c = 0; c < kFieldCells; ++c) {
                std::string w = std::to_string(GridByte(b, g.Offset, c, r));
                if (digits) row += w;
                else row += (c ? " " : "") + std::string(3 - w.size(), ' ') + w;
            }
            out += row + "\n";
        }
    }
    return out;
}

TMapBlock ParseMapText(const std::string& text, const std::string& name) { return TextParser(text, name).Parse(); }

std::string ReadWholeFile(const std::string& path) {
    std::error_code ec;
    // The existence and folder checks come first so that these common mistakes get a plain
    // message.
    if (!fs::exists(path, ec)) throw std::runtime_error("cannot read '" + path + "': no such file");
    if (fs::is_directory(path, ec)) throw std::runtime_error("cannot read '" + path + "': it is a folder");
    // A FIFO or a device would block or read without end; sets are the largest files.
    std::string bytes, why;
    if (!platform::TryReadGameFile(path, platform::kMaxSetFileBytes, bytes, why))
        throw std::runtime_error("cannot read '" + path + "': it " + why);
    return bytes;
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write '" + path + "': " + std::strerror(errno));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Buffered data is only flushed at `close`, so a write that fails late, for example on a full
    // disk, is caught by checking the stream again.
    out.close();
    if (!out) throw std::runtime_error("cannot write '" + path + "'");
}

TMapBlock ReadMapForKit(const std::string& path) {
    const std::string bytes = ReadWholeFile(path);
    // A short file is rejected. A longer one is accepted with a warning and cut to its first
    // `TMapBlock::Size` bytes.
    if (bytes.size() < TMapBlock::Size)
        throw std::runtime_error("'" + path + "' is " + std::to_string(bytes.size()) + " bytes long; a map file has " +
                                 std::to_string(TMapBlock::Size));
    if (bytes.size() > TMapBlock::Size)
        std::fprintf(stderr,
                     "tolvek-tool: warning: '%s' is %zu bytes long; like the engine, only its first %d are read\n",
                     path.c_str(), bytes.size(), TMapBlock::Size);
    TMapBlock b;
    std::copy(bytes.begin(), bytes.begin() + TMapBlock::Size, b.Bytes.begin());
    return b;
}

int MapDumpCommand(const Arguments& args) {
    if (args.size() != 1)
        throw UsageError(args.empty() ? "missing MAP"
                                      : "expected one MAP, got " + std::to_string(args.size()) + " words");
    const TMapBlock b = ReadMapForKit(args[0]);
    std::fputs(DumpMapText(b).c_str(), stdout);
    return 0;
}

int MapBuildCommand(const Arguments& args) {
    if (args.size() != 2) throw UsageError("expected TEXT and OUT");
    // The text is parsed before OUT is opened, so a text with errors leaves an existing OUT
    // untouched.
    const TMapBlock b = ParseMapText(ReadWholeFile(args[0]), args[0]);
    std::error_code ec;
    // `equivalent` is only asked when OUT already exists. With the `error_code` overload, a
    // missing OUT simply gives false. The check stops OUT from being the TEXT file, which the
    // truncating write would overwrite.
    if (fs::exists(args[1], ec) && fs::equivalent(args[0], args[1], ec))
        throw UsageError("OUT is the TEXT file itself");
    WriteWholeFile(args[1], std::string(b.Bytes.begin(), b.Bytes.end()));
    std::printf("wrote %s (%d bytes)\n", args[1].c_str(), TMapBlock::Size);
    return 0;
}

} // namespace tools
