// Settings files written by other people's editors: line endings, a byte-order mark,
// odd lines, duplicates, huge lines and numbers. Each case: the file and the value
// keys read from it.

#include <gtest/gtest.h>

#include "platform/Settings.h"
#include "support/TestSupport.h"

namespace {

// One lookup and its two expected results. The defaults -7 and "def" show when a key was missing
// or its value was not a usable integer.
struct Read {
    const char* section;
    const char* key;
    int32_t integer;  // ReadInteger with the default -7
    const char* text; // ReadString with the default "def"
};

// One settings file and the reads checked against it.
struct Case {
    const char* what;
    std::string file;
    std::vector<Read> reads;
};

// Both results come back for every read. ReadString returns the raw value even where ReadInteger
// falls back to -7. Hex with $ or 0x wraps to 32 bits, so $FFFFFFFF reads as -1. Hex with no
// digits, or past eight digits, gives the default, and so do decimal values outside the int32
// range. The NUL case uses an explicit length of 25: 7 for "[Info]\n", 5 for "Anim=", the NUL, a
// newline and 11 for "TileSize=8\n". Without the length the text would stop at the NUL.
std::vector<Case> Cases() {
    return {
        {"CRLF endings",
         "[Info]\r\nTileSize=16\r\nName=a b\r\n",
         {{"Info", "TileSize", 16, "16"}, {"info", "name", -7, "a b"}}},
        {"CR endings", "[Info]\rTileSize=24\rAnim=3\r", {{"Info", "TileSize", 24, "24"}, {"Info", "Anim", 3, "3"}}},
        {"byte-order mark", "\xEF\xBB\xBF[Info]\nTileSize=32\n", {{"Info", "TileSize", 32, "32"}}},
        {"no final newline", "[Info]\nTileSize=16", {{"Info", "TileSize", 16, "16"}}},
        {"empty file", "", {{"Info", "TileSize", -7, "def"}, {"", "", -7, "def"}}},
        {"only blank lines", "\n\r\n  \n", {{"Info", "TileSize", -7, "def"}}},
        {"line without =", "[Info]\nTileSize\nAnim=2\n", {{"Info", "TileSize", -7, "def"}, {"Info", "Anim", 2, "2"}}},
        {"line without key", "[Info]\n=5\nAnim=2\n", {{"Info", "Anim", 2, "2"}, {"Info", "TileSize", -7, "def"}}},
        {"key before any section", "TileSize=16\n[Info]\n", {{"Info", "TileSize", -7, "def"}}},
        {"unclosed section name", "[Info\nTileSize=16\n", {{"Info", "TileSize", 16, "16"}}},
        {"duplicate key: the first counts", "[Info]\nAnim=2\nAnim=3\n", {{"Info", "Anim", 2, "2"}}},
        {"duplicate section: the first counts",
         "[Info]\nAnim=2\n[Sound]\nLen1=4\n[INFO]\nAnim=3\nCSprite=5\n",
         {{"Info", "Anim", 2, "2"}, {"Info", "CSprite", -7, "def"}, {"Sound", "Len1", 4, "4"}}},
        {"names match without case", "[iNFo]\ntILEsIZE=16\n", {{"INFO", "TILESIZE", 16, "16"}}},
        {"blanks around key and value", "[Info]\n  Anim \t=\t 4  \n", {{"Info", "Anim", 4, "4"}}},
        {"comment line", "[Info]\n;Anim=4\n", {{"Info", "Anim", -7, "def"}}},
        {"hex forms",
         "[N]\na=$10\nb=0x1F\nc=0X1f\nd=$FFFFFFFF\ne=$\nf=0x\ng=$100000000\nh=0x7fffffff\n",
         {{"N", "a", 16, "$10"},
          {"N", "b", 31, "0x1F"},
          {"N", "c", 31, "0X1f"},
          {"N", "d", -1, "$FFFFFFFF"},
          {"N", "e", -7, "$"},
          {"N", "f", -7, "0x"},
          {"N", "g", -7, "$100000000"},
          {"N", "h", 2147483647, "0x7fffffff"}}},
        {"numbers at and past the limits",
         "[N]\na=2147483647\nb=2147483648\nc=-2147483648\nd=-2147483649\ne=99999999999999999999999\nf=+5\ng=007\n",
         {{"N", "a", 2147483647, "2147483647"},
          {"N", "b", -7, "2147483648"},
          {"N", "c", INT32_MIN, "-2147483648"},
          {"N", "d", -7, "-2147483649"},
          {"N", "e", -7, "99999999999999999999999"},
          {"N", "f", 5, "+5"},
          {"N", "g", 7, "007"}}},
        {"not numbers",
         "[N]\na=12abc\nb=1.5\nc=\nd=--1\ne= 1 2\n",
         {{"N", "a", -7, "12abc"},
          {"N", "b", -7, "1.5"},
          {"N", "c", -7, ""},
          {"N", "d", -7, "--1"},
          {"N", "e", -7, "1 2"}}},
        {"NUL bytes", std::string("[Info]\nAnim=\0\nTileSize=8\n", 25), {{"Info", "TileSize", 8, "8"}}},
    };
}

// One file name is overwritten for each case, and a new IniFile is opened after each write, so no
// case sees another's contents.
TEST(Settings, TableOfFiles) {
    const std::string dir = testsupport::FreshDir("robust-settings") + "/";
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.what);
        testsupport::WriteFile(dir + "image.txt", c.file);
        const platform::IniFile ini(dir + "image.txt");
        EXPECT_TRUE(ini.Exists());
        for (const Read& r : c.reads) {
            // Each read is checked both as an integer and as text. SCOPED_TRACE names the case and
            // the streamed text names the key.
            EXPECT_EQ(ini.ReadInteger(r.section, r.key, -7), r.integer) << r.section << "/" << r.key;
            EXPECT_EQ(ini.ReadString(r.section, r.key, "def"), r.text) << r.section << "/" << r.key;
        }
    }
}

// A 1 MB line, as a value and as a key, reads back whole; the keys around it still read.
TEST(Settings, MegabyteLine) {
    // `big` is 1,048,576 'v' characters. It is used three times: as the value of Big, as a key set
    // to 1, and as a last line with no '=' and no newline.
    const std::string dir = testsupport::FreshDir("robust-settings-long") + "/";
    const std::string big(1 << 20, 'v');
    testsupport::WriteFile(dir + "image.txt", "[Info]\nAnim=2\nBig=" + big + "\n" + big + "=1\nTileSize=16\n" + big);
    const platform::IniFile ini(dir + "image.txt");
    EXPECT_EQ(ini.ReadString("Info", "Big", ""), big);
    // A megabyte of letters is not a number, so the integer read falls back to the default.
    EXPECT_EQ(ini.ReadInteger("Info", "Big", -7), -7);
    // The 1 MB key is matched whole and reads as 1.
    EXPECT_EQ(ini.ReadInteger("Info", big, -7), 1);
    EXPECT_EQ(ini.ReadInteger("Info", "Anim", -7), 2);
    EXPECT_EQ(ini.ReadInteger("Info", "TileSize", -7), 16);
}

// No file is written, so Exists is false and every read returns the default it was given.
TEST(Settings, MissingFileGivesDefaults) {
    const platform::IniFile ini(testsupport::FreshDir("robust-settings-missing") + "/image.txt");
    EXPECT_FALSE(ini.Exists());
    EXPECT_EQ(ini.ReadInteger("Info", "Anim", 1), 1);
    EXPECT_EQ(ini.ReadString("Info", "Name1", "x"), "x");
}

} // namespace
