// Turning the Windows paths of game data into paths of this system.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Paths.h"
#include "platform/Text.h"
#include "support/TestSupport.h"

namespace {

class PathsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetCodePage(1254);
        root_ = testsupport::FreshDir("paths");
        for (const char* file : {"Maps/Cave.MAP", "Maps/map.txt", "Scripts/Main.txt", "twin/a.txt", "twin/A.txt",
                                 "\xC5\x9F"
                                 "ehir/Kap\xC4\xB1.map"}) // UTF-8 names: şehir/Kapı.map
            testsupport::WriteFile(root_ + "/" + file, "x");
        std::filesystem::create_directories(root_ + "/Music");
    }
    std::string root_;
};

TEST_F(PathsTest, ResolvesCaseSeparatorsAndMissingParts) {
    struct Case {
        std::string In, Out;
    };
    const std::vector<Case> cases = {
        {root_ + "/Maps/Cave.MAP", root_ + "/Maps/Cave.MAP"},       // exists as written
        {root_ + "\\maps\\cave.map", root_ + "/Maps/Cave.MAP"},     // backslashes, other case
        {root_ + "\\\\MAPS//\\cave.map", root_ + "/Maps/Cave.MAP"}, // doubled separators
        {root_ + "\\scripts\\MAIN.TXT", root_ + "/Scripts/Main.txt"},
        {root_ + "\\music\\", root_ + "/Music/"},                          // trailing separator kept
        {root_ + "\\twin\\a.TXT", root_ + "/twin/A.txt"},                  // first match in sorted order
        {root_ + "\\twin\\a.txt", root_ + "/twin/a.txt"},                  // exact name wins
        {root_ + "\\nothere\\maps\\x.map", root_ + "/nothere/maps/x.map"}, // after a miss: as written
        {root_ + "\\maps\\Nothere.MAP", root_ + "/Maps/Nothere.MAP"},
        {root_ + "//Maps\\\\Cave.MAP", root_ + "/Maps/Cave.MAP"}, // as written once the separators are one
        {"", ""},
        {"/", "/"},
        {"\\\\", "/"},
        // 8-bit Turkish names find their UTF-8 files: 0xFE is ş, 0xFD is ı.
        {root_ + "\\\xFE"
                 "ehir\\KAP\xFD.map",
         root_ + "/\xC5\x9F"
                 "ehir/Kap\xC4\xB1.map"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::ResolvePath(c.In), c.Out) << c.In;
}

TEST_F(PathsTest, ExistenceTests) {
    EXPECT_TRUE(platform::FileExists(root_ + "\\MAPS\\cave.map"));
    EXPECT_FALSE(platform::FileExists(root_ + "\\Maps"));
    EXPECT_FALSE(platform::FileExists(root_ + "\\Maps\\none.map"));
    EXPECT_FALSE(platform::FileExists(""));
    EXPECT_TRUE(platform::DirectoryExists(root_ + "\\music\\"));
    EXPECT_FALSE(platform::DirectoryExists(root_ + "\\maps\\cave.map"));
}

TEST(Paths, ExecutableDirAndAbsolutePaths) {
    std::string dir = platform::ExecutableDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(dir.back(), '/');
    EXPECT_TRUE(platform::IsAbsolutePath(dir));
    EXPECT_TRUE(std::filesystem::exists(dir + "test_platform"));
    EXPECT_TRUE(platform::IsAbsolutePath("\\games\\x"));
    EXPECT_FALSE(platform::IsAbsolutePath("episode2"));
    EXPECT_FALSE(platform::IsAbsolutePath(""));
}

} // namespace
