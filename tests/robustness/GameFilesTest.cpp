// Files of a game folder that are not what they seem: FIFOs, devices, folders, huge
// files, links out of the folder, piece.txt as a link, a screenshot name taken by a
// link. Each is refused as the reader of that file says, without blocking and without
// reading more than the file's cap.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "audio/WaveCache.h"
#include "platform/Errors.h"
#include "platform/GameFile.h"
#include "platform/ImageList.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/Codec.h"
#include "robustness/AllocationProbe.h"
#include "robustness/RobustFixture.h"
#include "script/untExecute.h"

namespace fs = std::filesystem;

namespace {

std::string Fresh(const std::string& name) { return testsupport::FreshDir("robust-files-" + name) + "/"; }

} // namespace

TEST(GameFiles, OnlyRegularFilesWithinTheirCapAreRead) {
    const std::string dir = Fresh("kinds");
    ASSERT_EQ(::mkfifo((dir + "fifo").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir + "zero");
    fs::create_directory(dir + "folder");
    testsupport::WriteFile(dir + "big", std::string(101, 'x'));
    testsupport::WriteFile(dir + "fits", std::string(100, 'x'));
    fs::create_symlink(dir + "fits", dir + "link");
    const struct {
        std::string path;
        bool noFollow;
        std::string why; // "" when it is read
    } cases[] = {
        {dir + "fifo", false, "is a FIFO"},             // would block open() for ever
        {dir + "zero", false, "is a character device"}, // would read without end
        {dir + "folder", false, "is a folder"},
        {dir + "big", false, "is larger than 100 bytes"},
        {dir + "missing", false, platform::kFileMissing},
        {dir + "fits", false, ""},
        {dir + "link", false, ""},
        {dir + "link", true, "is a link"},
    };
    for (const auto& c : cases) {
        platform::GameFile f;
        std::string bytes;
        const bool ok = f.Open(c.path, 100, c.noFollow) && f.ReadAll(bytes);
        EXPECT_EQ(ok, c.why.empty()) << c.path;
        EXPECT_EQ(ok ? "" : f.Why(), c.why) << c.path;
        if (ok) {
            EXPECT_EQ(bytes.size(), 100u) << c.path;
        }
    }
    // Files under /proc report a size of 0 and read more: the cap holds while reading.
    std::string bytes, why;
    EXPECT_FALSE(platform::TryReadGameFile("/proc/self/maps", 16, bytes, why));
    EXPECT_EQ(why, "is larger than 16 bytes");
    EXPECT_TRUE(bytes.empty());
    // /proc/self/pagemap reads as hundreds of gigabytes: no more than the cap is held.
    allocprobe::Reset();
    EXPECT_FALSE(platform::TryReadGameFile("/proc/self/pagemap", platform::kMaxScriptFileBytes, bytes, why));
    EXPECT_LT(allocprobe::Largest(), 2 * platform::kMaxScriptFileBytes);
    // The message names the file; a missing file keeps its usual words.
    try {
        platform::ReadGameFile(dir + "fifo", "file", 100);
        ADD_FAILURE() << "a FIFO was read";
    } catch (const platform::IOError& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + dir + "fifo\": it is a FIFO");
    }
    EXPECT_THROW(platform::ReadGameFile(dir + "missing", "file", 100), platform::IOError);
}

TEST(GameFiles, SettingsThatAreNoFileGiveEveryDefault) {
    const std::string dir = Fresh("settings");
    ASSERT_EQ(::mkfifo((dir + "image.txt").c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", dir + "magic.txt");
    for (const char* name : {"image.txt", "magic.txt"}) {
        platform::IniFile ini(dir + name);
        EXPECT_FALSE(ini.Exists()) << name;
        EXPECT_EQ(ini.ReadInteger("Info", "Anim", 7), 7) << name;
    }
    // Values are read wide: arithmetic on the extremes of 32 bits cannot overflow.
    testsupport::WriteFile(dir + "x.txt", "[Info]\nLow=-2147483648\nHigh=2147483647\nAll=$FFFFFFFF\n");
    platform::IniFile ini(dir + "x.txt");
    EXPECT_EQ(ini.ReadInteger("Info", "Low", 0) - 1, -2147483649LL);
    EXPECT_EQ(ini.ReadInteger("Info", "High", 0) + 1, 2147483648LL);
    EXPECT_EQ(ini.ReadInteger("Info", "All", 0), -1);
}

TEST(GameFiles, NamesStayInsideTheGameFolder) {
    const std::string root = Fresh("confine");
    testsupport::WriteFile(root + "maps/Cave.map", "x");
    testsupport::WriteFile(root + "maps/deep/inner.map", "x");
    testsupport::WriteFile(root + "scripts/main.txt", "x");
    const std::string outside = Fresh("confine-outside");
    testsupport::WriteFile(outside + "secret.map", "x");
    fs::create_symlink(root + "maps/deep/inner.map", root + "maps/alias.map"); // stays inside
    fs::create_symlink("deep", root + "maps/shortcut");
    fs::create_symlink(outside + "secret.map", root + "maps/secret.map"); // leads out
    fs::create_symlink(outside, root + "maps/away");
    const struct {
        std::string name;
        std::string why; // "" when it resolves
    } cases[] = {
        {"maps\\cave.map", ""},
        {"maps\\deep\\inner.map", ""},
        {"maps\\..\\scripts\\main.txt", ""}, // ".." that stays inside
        {"maps\\alias.map", ""},
        {"maps\\shortcut\\inner.map", ""},
        {"maps\\shortcut\\..\\..\\scripts\\main.txt", ""}, // ".." after a link, back inside
        {"maps\\missing.map", ""},                         // missing: the caller finds it missing
        {"maps\\", ""},
        {"maps\\..\\..\\etc\\passwd", "leaves its folder through \"..\""},
        {"..\\x", "leaves its folder through \"..\""},
        {"maps/../../../../../../proc/self/pagemap", "leaves its folder through \"..\""},
        {"/etc/passwd", "is an absolute path"},
        {"\\etc\\passwd", "is an absolute path"},
        {"C:\\game\\x.map", "is an absolute path"},
        {"maps\\secret.map", "leads out of its folder through a link"},
        {"maps\\away\\secret.map", "leads out of its folder through a link"},
    };
    for (const auto& c : cases) {
        std::string why;
        const std::string path = platform::ResolveInside(root, c.name, why);
        EXPECT_EQ(why, c.why) << c.name;
        EXPECT_EQ(path.empty(), !c.why.empty()) << c.name;
    }
    EXPECT_EQ(platform::ResolveGamePath(root, "maps\\cave.map"), root + "maps/Cave.map");
    EXPECT_EQ(platform::ResolveGamePath(root, "maps\\secret.map"), "");
}

// The world's readers refuse what leaves the folder as if it were missing.
class ConfinedReaders : public RobustFixture {};

TEST_F(ConfinedReaders, MapsScriptsAndPicturesOutsideAreMissing) {
    const std::string outside = Fresh("readers-outside");
    TMapBlock block;
    block.SetText(TMapBlock::MapTitleOffset, "Outside");
    Write("maps/placeholder", "");
    testsupport::WriteFile(outside + "far.map", Bytes(block));
    testsupport::WriteFile(outside + "far.txt", "onEnter()\nbegin_script\ncall msgbox(\"ran\", \"t\")\nend_script\n");
    fs::create_symlink(outside + "far.map", DataDir + "maps/far.map");
    // From maps\ (or scripts\) up to the folder both test folders share, then across.
    const std::string up = "..\\..\\" + fs::path(outside).parent_path().filename().string() + "\\";
    for (const std::string& name : {std::string("far.map"), up + "far.map", outside + "far.map"}) {
        const size_t before = backend->Boxes().size();
        form->LoadMap(name);
        ASSERT_EQ(backend->Boxes().size(), before + 1) << name;
        EXPECT_EQ(backend->Boxes().back().Kind, platform::BoxKind::Map) << name;
        EXPECT_EQ(form->CurrentMap, "") << name;
    }
    // A script named out of the folder runs nothing, like a missing one.
    form->RunEvent(up + "far.txt", "onEnter");
    EXPECT_EQ(ErrorBoxes(), 0);
    EXPECT_EQ(backend->Boxes().size(), 3u);
}

TEST_F(ConfinedReaders, ScriptsAreCappedBeforeTheyAreRead) {
    Write("scripts/huge.txt", "");
    ASSERT_EQ(::truncate((DataDir + "scripts/huge.txt").c_str(), off_t(1) << 30), 0); // sparse: no disk used
    allocprobe::Reset();
    backend->Dispatch([this] { form->RunEvent("huge.txt", "onEnter"); });
    ASSERT_EQ(ErrorBoxes(), 1);
    EXPECT_NE(backend->Boxes().back().Text.find("huge.txt\": it is larger than 4 MiB"), std::string::npos)
        << backend->Boxes().back().Text;
    EXPECT_LT(allocprobe::Largest(), size_t(1) << 20);
}

// piece.txt lies in the current folder, which may be a game folder from anyone.
class PieceTrace : public RobustFixture {
protected:
    void SetUp() override {
        RobustFixture::SetUp();
        oldDir = fs::current_path();
        cwd = Fresh(std::string("cwd-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::current_path(cwd);
        Write("scripts/a.txt", "onEnter()\nbegin_script\ncall msgbox(\"ran\", \"t\")\nend_script\n");
    }
    void TearDown() override {
        fs::current_path(oldDir);
        RobustFixture::TearDown();
    }
    int Ran() const {
        int n = 0;
        for (const auto& b : backend->Boxes()) n += b.Text == "ran";
        return n;
    }
    fs::path oldDir;
    std::string cwd;
};

TEST_F(PieceTrace, NeverWrittenThroughALink) {
    const std::string victim = Fresh("victim") + "precious.txt";
    testsupport::WriteFile(victim, "precious");
    fs::create_symlink(victim, cwd + "piece.txt");
    form->RunEvent("a.txt", "onEnter");
    form->RunEvent("a.txt", "onEnter");
    EXPECT_EQ(Ran(), 2); // the piece runs all the same
    EXPECT_EQ(testsupport::ReadFile(victim), "precious");
    // A dangling link is not followed into a new file either.
    fs::remove(cwd + "piece.txt");
    fs::create_symlink(cwd + "made-by-the-link", cwd + "piece.txt");
    form->RunEvent("a.txt", "onEnter");
    EXPECT_EQ(Ran(), 3);
    EXPECT_FALSE(fs::exists(cwd + "made-by-the-link"));
}

TEST_F(PieceTrace, WrittenOverInPlaceAndCutToLength) {
    testsupport::WriteFile(cwd + "piece.txt", std::string(100000, 'x'));
    struct stat before {};
    ASSERT_EQ(::stat((cwd + "piece.txt").c_str(), &before), 0);
    form->RunEvent("a.txt", "onEnter");
    EXPECT_EQ(testsupport::ReadFile(cwd + "piece.txt"), "begin_script\ncall msgbox(\"ran\", \"t\")\nend_script\n");
    struct stat after {};
    ASSERT_EQ(::stat((cwd + "piece.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino); // the same file, not a new one
    // A FIFO is no file to write into: the piece runs without its trace, and never waits.
    fs::remove(cwd + "piece.txt");
    ASSERT_EQ(::mkfifo((cwd + "piece.txt").c_str(), 0600), 0);
    form->RunEvent("a.txt", "onEnter");
    EXPECT_EQ(Ran(), 2);
}

// Texts stop at 16 MiB; the join that would pass it fails like any failed evaluation.
TEST_F(ConfinedReaders, TextsStopAt16MiB) {
    TExecute ex;
    ex.ProcArg = ScriptValue::FromInt(0);
    ex.Run({"begin_script", "s = \"a\"", "for (i, 1, 40, 1)", "s = s & s", "next", "t = s", "t = t & \"b\"",
            "t = t & \"\" & \"b\"", "u = (s & s)", "n = StrLen(s)", "done = 1", "end_script"});
    EXPECT_EQ(ex.Variables.Value("n"), std::to_string(kMaxTextLength));
    EXPECT_EQ(ex.Variables.Value("t").size(), kMaxTextLength); // the appends in place fail too
    EXPECT_EQ(ex.Variables.Value("u"), "");                    // and the parenthesised join
    EXPECT_EQ(ex.Variables.Value("done"), "1");                // the run went on
}

TEST(GameFiles, ScreenshotsAreMadeNewNeverThroughALink) {
    const std::string dir = Fresh("screenshots");
    platform::Surface s;
    s.SetSize(4, 3);
    s.Fill(0x123456);
    fs::create_symlink(dir + "target.png", dir + "shot-1.png"); // dangling, planted
    testsupport::WriteFile(dir + "shot-2.png", "mine");
    EXPECT_FALSE(s.SaveToNewPng(dir + "shot-1.png"));
    EXPECT_FALSE(fs::exists(dir + "target.png"));
    EXPECT_FALSE(s.SaveToNewPng(dir + "shot-2.png"));
    EXPECT_EQ(testsupport::ReadFile(dir + "shot-2.png"), "mine");
    EXPECT_TRUE(s.SaveToNewPng(dir + "shot-3.png"));
    platform::Surface back;
    back.LoadFromFile(dir + "shot-3.png");
    EXPECT_EQ(back.Pixel(3, 2), 0x123456u);
}

TEST(GameFiles, PicturesShareOneBudget) {
    const std::string dir = Fresh("budget");
    platform::Surface s;
    s.SetSize(64, 32);
    s.SaveToPng(dir + "a.png");
    const uint64_t held = platform::Surface::PictureBytesHeld();
    {
        platform::Surface a, b;
        a.LoadFromFile(dir + "a.png");
        EXPECT_EQ(platform::Surface::PictureBytesHeld(), held + 64 * 32 * 4);
        b = a; // a copy holds its own share
        EXPECT_EQ(platform::Surface::PictureBytesHeld(), held + 2 * 64 * 32 * 4);
        a.SetSize(1, 1);
        EXPECT_EQ(platform::Surface::PictureBytesHeld(), held + 64 * 32 * 4);
    }
    EXPECT_EQ(platform::Surface::PictureBytesHeld(), held);
    // A picture past what is left is refused by its header, naming it, before decoding.
    allocprobe::Reset();
    try {
        platform::codec::LoadPicture(dir + "a.png", 64 * 32 * 4 - 1);
        ADD_FAILURE() << "loaded past the budget";
    } catch (const platform::EngineError& e) {
        EXPECT_NE(std::string(e.what()).find(dir + "a.png\" (64 x 32) does not fit in the memory for pictures"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_LT(allocprobe::Largest(), size_t(4096));
}

TEST(GameFiles, SoundsTheMixerCannotTakeAreRefusedWithTheSet) {
    const std::string dir = Fresh("sounds");
    auto set = [&](uint32_t rate, uint32_t length) {
        platform::WaveList list;
        platform::Wave w;
        w.SampleRate = rate;
        w.Channels = 1;
        w.BitsPerSample = 8;
        w.Data.assign(length, 0x80);
        list.Items = {platform::Wave(), w};
        list.Items[0].Data.assign(2, 0);
        std::string bytes = "TVKSND";
        auto put = [&](uint64_t v, int n) {
            for (int i = 0; i < n; ++i) bytes += char((v >> (8 * i)) & 0xFF);
        };
        put(1, 2);
        put(2, 4);
        for (const platform::Wave& x : list.Items) {
            put(x.SampleRate, 4), put(x.Channels, 2), put(x.BitsPerSample, 2), put(x.Data.size(), 4);
            bytes.append(x.Data.begin(), x.Data.end());
        }
        testsupport::WriteFile(dir + "snd.dxw", bytes);
    };
    const struct {
        uint32_t rate, length;
        std::string error; // "" when it loads
    } cases[] = {
        {1000, 64, "sound 1: unusable sample rate 1000"},
        {7999, 64, "sound 1: unusable sample rate 7999"},
        {96001, 64, "sound 1: unusable sample rate 96001"},
        {8000, 64, ""},
        {96000, 64, ""},
        // 8 kHz 8-bit mono grows 22-fold for the mixer: 3 MB is past 64 MiB.
        {8000, 3 << 20, "sound 1 is too long"},
        {44100, 16 << 20, ""},
    };
    for (const auto& c : cases) {
        set(c.rate, c.length);
        platform::WaveList list;
        try {
            list.LoadFromFile(dir + "snd.dxw");
            EXPECT_EQ(c.error, "") << c.rate << " Hz, " << c.length << " bytes: loaded";
            // Whatever loads converts for the mixer within the cap.
            audio::WaveCache cache;
            for (const platform::Wave& w : list.Items) {
                EXPECT_LE(w.MixerBytes(), platform::kMaxMixerSoundBytes);
                cache.Get(w, int(platform::kMixerRate), 2);
            }
        } catch (const platform::EngineError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
            EXPECT_NE(c.error, "") << e.what();
        }
    }
}
