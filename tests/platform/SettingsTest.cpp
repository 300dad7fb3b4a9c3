// Settings files: what each kind of line and value reads as.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Settings.h"
#include "support/TestSupport.h"

using platform::IniFile;

namespace {

// Writes content to image.txt in a directory from FreshDir and opens it as an IniFile.
IniFile Load(const std::string& content) {
    std::string path = testsupport::FreshDir("settings") + "/image.txt";
    testsupport::WriteFile(path, content);
    return IniFile(path);
}

struct IntCase {
    const char* Value;
    // 77 marks a refused value, so no accepted value in the table may read as 77.
    int32_t Expected; // with default 77
};

TEST(IniFileRead, IntegerForms) {
    // Both $ and 0x read hex as a 32-bit pattern, so $FFFFFFFF is -1 and 0x80000000 is INT32_MIN,
    // while $100000000 needs nine digits and is refused; decimals must fit the signed range, and
    // any leftover character refuses the whole value.
    const std::vector<IntCase> cases = {
        {"16", 16},
        {"+16", 16},
        {"-16", -16},
        {"007", 7},
        {"$10", 16},
        {"0x1f", 31},
        {"0X1F", 31},
        {"$FFFFFFFF", -1},
        {"0x80000000", INT32_MIN},
        {"-$10", -16},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"2147483648", 77}, // does not fit
        {"-2147483649", 77},
        {"$100000000", 77},
        {"99999999999999999999", 77},
        {"12abc", 77}, // trailing junk
        {"1 2", 77},
        {"1.5", 77},
        {"abc", 77},
        {"", 77},
        {"$", 77},
        {"0x", 77},
        {"-", 77},
        {"$G1", 77},
        {"\"12\"", 12}, // quotes around a value are dropped
    };
    std::string file = "[Info]\n";
    // One key per case, K0, K1 and so on, all in one section, so each value is read on its own.
    for (size_t i = 0; i < cases.size(); ++i) file += "K" + std::to_string(i) + " = " + cases[i].Value + "\n";
    IniFile ini = Load(file);
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(ini.ReadInteger("Info", "K" + std::to_string(i), 77), cases[i].Expected)
            << '"' << cases[i].Value << '"';
}

struct LineCase {
    const char* Name;
    const char* File;
    const char* Section;
    const char* Key;
    // A null Expected goes with a null File: the long-line case builds both at run time.
    const char* Expected; // ReadString with default "DEF"
};

TEST(IniFileRead, LinesSectionsAndKeys) {
    // Section and key names match in any case; the first of duplicate keys and of duplicate
    // sections is used, so a key under a later repeat of [Info] is not found.
    const std::vector<LineCase> cases = {
        {"plain", "[Info]\nTileSize=16\n", "Info", "TileSize", "16"},
        {"any case", "[iNFO]\ntilesize=16\n", "INFO", "TILESIZE", "16"},
        {"CRLF", "[Info]\r\nName1=hero.bmp\r\nName2=x\r\n", "Info", "Name1", "hero.bmp"},
        {"CR only", "[Info]\rName1=hero.bmp\rName2=x", "Info", "Name1", "hero.bmp"},
        {"byte-order mark", "\xEF\xBB\xBF[Info]\nA=1\n", "Info", "A", "1"},
        {"no final newline", "[Info]\nA=last", "Info", "A", "last"},
        {"blanks around", "  [ Info ]  \n\t A \t=  spaced value \t\n", "Info", "A", "spaced value"},
        {"empty value", "[Info]\nA=\n", "Info", "A", ""},
        {"value with =", "[Info]\nA=b=c\n", "Info", "A", "b=c"},
        {"comment line", "[Info]\n;A=1\n", "Info", "A", "DEF"},
        {"line without =", "[Info]\nA\nB=2\n", "Info", "A", "DEF"},
        {"first duplicate wins", "[Info]\nA=1\nA=2\n", "Info", "A", "1"},
        {"first section wins", "[Info]\nA=1\n[Other]\nB=5\n[info]\nA=2\nC=3\n", "Info", "C", "DEF"},
        {"key of another section", "[Info]\nA=1\n[Sprites]\nB=2\n", "Info", "B", "DEF"},
        {"key before any section", "A=1\n[Info]\n", "Info", "A", "DEF"},
        {"missing section", "[Info]\nA=1\n", "Sound", "A", "DEF"},
        {"empty file", "", "Info", "A", "DEF"},
        {"quoted", "[Info]\nA=\"  x \"\nB='y'\n", "Info", "A", "  x "},
        {"unbalanced quote kept", "[Info]\nA=\"x\n", "Info", "A", "\"x"},
        {"long line", nullptr, "Info", "Long", nullptr},
    };
    // A 100000-character value checks that no fixed line length cuts a value short.
    const std::string longValue(100000, 'v');
    for (const LineCase& c : cases) {
        std::string file = c.File ? c.File : "[Info]\nLong=" + longValue + "\n";
        std::string expected = c.Expected ? c.Expected : longValue;
        EXPECT_EQ(Load(file).ReadString(c.Section, c.Key, "DEF"), expected) << c.Name;
    }
}

// A missing file reports false from Exists and returns each default, apart from trailing blanks.
TEST(IniFileRead, MissingFileAndDefaults) {
    IniFile missing(testsupport::FreshDir("settings-missing") + "/nope.txt");
    EXPECT_FALSE(missing.Exists());
    EXPECT_EQ(missing.ReadInteger("Info", "Anim", 1), 1);
    EXPECT_EQ(missing.ReadString("Sprites", "Name1", "x"), "x");
    // Trailing blanks of a default are cut, as the profile reader does: a spell name
    // defaulting to one space reads as empty.
    EXPECT_EQ(missing.ReadString("Magic", "Name1", " "), "");
    // Only trailing blanks go: leading ones in a default stay.
    EXPECT_EQ(missing.ReadString("Magic", "Name1", " a  "), " a");
    EXPECT_TRUE(missing.ReadBool("Info", "FixedWalk", true));

    IniFile present = Load("[Info]\nFixedWalk=0\nOn=-3\nJunk=yes\n");
    EXPECT_TRUE(present.Exists());
    EXPECT_FALSE(present.ReadBool("Info", "FixedWalk", true));
    // Any integer other than zero reads true, as -3 does; a value that is not an integer yields
    // the default, whichever it is.
    EXPECT_TRUE(present.ReadBool("Info", "On", false));
    EXPECT_FALSE(present.ReadBool("Info", "Junk", false)); // not an integer: the default
    EXPECT_TRUE(present.ReadBool("Info", "Junk", true));
}

} // namespace
