// The splitter of call texts and the commands' effects on the world.

#include "ScriptFixture.h"

#include "platform/Errors.h"

namespace {

// Adds nothing to ScriptFixture; it only gives these tests their own name.
class ScriptCommands : public ScriptFixture {};

// The split takes the name before the first '(' and the arguments up to the last ')', ignoring
// anything after it, such as "junk". Commas inside quotes or inner parentheses stay within one
// argument. Without any '(' the name is left as it was and the list is emptied.
TEST(ScriptSplitCall, SplitsFromTheRight) {
    const struct {
        const char* text;
        const char* name;
        std::vector<std::string> args;
    } cases[] = {
        {"f(a, b, c)", "f", {"a", "b", "c"}},
        {"  f  ( 1 )", "f", {"1"}},
        {"f()", "f", {}},
        {"f", "kept", {}},
        {"f(a,,b)", "f", {"a", "", "b"}},
        {"f(a,)", "f", {"a", ""}},
        {"f(,a)", "f", {",a"}}, // the first character ends the walk, comma or not
        {"f(\"x,y\", g(1,2)) junk", "f", {"\"x,y\"", "g(1,2)"}},
        {"f(\"a)\")", "f", {"\"a)\""}},
        {"f(a", "f", {}},
        {"f((a),b", "f", {"(a)"}},
        // Unbalanced lists end with what was taken.
        {"f((a,b)", "f", {"b"}},
        {"f(\"a, b)", "f", {"b"}},
        {"f(a,(b)", "f", {"a"}},
        {"f(((((,,,,)", "f", {"", "", "", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Name and list are preset, so each case shows which of the two SplitCall overwrites.
        std::string name = "kept";
        std::vector<std::string> args = {"stale"};
        TExecute::SplitCall(c.text, name, args);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(args, c.args);
    }
}

// A recorded box lists the second argument first, so msgbox("a", "b") gives "msgbox:b:a". The 1/0
// call reports false yet still records a box.
TEST_F(ScriptCommands, ResultFlags) {
    EXPECT_TRUE(ex->ExecuteCommand("msgbox(\"a\", \"b\")"));
    EXPECT_FALSE(ex->ExecuteCommand("msgbox(\"a\")"));
    EXPECT_FALSE(ex->ExecuteCommand("msgbox(\"c\", 1/0)")); // shown all the same
    EXPECT_TRUE(ex->ExecuteCommand("randomize()"));
    EXPECT_FALSE(ex->ExecuteCommand("randomize"));
    EXPECT_FALSE(ex->ExecuteCommand("play_media(1)"));
    EXPECT_FALSE(ex->ExecuteCommand("talk(65, \"x\")"));
    EXPECT_FALSE(ex->ExecuteCommand(""));
    // Only the two msgbox calls recorded boxes; the failed calls recorded none.
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"msgbox:b:a", "msgbox:1:c"}));
}

// Every command with one argument too few or too many matches nothing and does nothing.
TEST_F(ScriptCommands, EachCommandTakesItsExactCount) {
    const struct {
        const char* name;
        int argc;
    } commands[] = {
        {"msgbox", 2},     {"sleep", 1},    {"showcursor", 1}, {"showmsg", 2}, {"open_media", 1},
        {"play_media", 0}, {"load_map", 1}, {"debugmsg", 1},   {"talk", 2},    {"create_new_sprite", 9},
        {"randomize", 0},
    };
    // Builds "name(1,1,...)" with `argc` ones, e.g. call("talk", 3) gives "talk(1,1,1)".
    auto call = [](const char* name, int argc) {
        std::string text = std::string(name) + "(";
        for (int i = 0; i < argc; ++i) text += i ? ",1" : "1";
        return text + ")";
    };
    for (const auto& c : commands) {
        SCOPED_TRACE(c.name);
        // Commands that take no arguments have no "one too few" form.
        if (c.argc > 0) {
            EXPECT_FALSE(ex->ExecuteCommand(call(c.name, c.argc - 1)));
        }
        EXPECT_FALSE(ex->ExecuteCommand(call(c.name, c.argc + 1)));
    }
    // Checked once after all the wrong calls: no box, message, label, cursor, sprite or clock
    // change.
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(MessageText, "");
    EXPECT_EQ(form->Label2, "Label2");
    EXPECT_EQ(form->CursorCount, 0);
    EXPECT_EQ(Sprites[1].Talking, 0);
    EXPECT_EQ(Sprites[1].Active, 0);
    EXPECT_EQ(backend->ClockMs(), 0u);
    // stop_media accepts any count, so 0, 1 and 5 arguments all succeed.
    for (int argc : {0, 1, 5}) EXPECT_TRUE(ex->ExecuteCommand(call("stop_media", argc)));
}

TEST_F(ScriptCommands, MessagesAndLabels) {
    // The frame count is computed, 2*15 giving 30; debugmsg writes its text to Label2.
    RunLines({"call showmsg(\"Hello\" & \"!\", 2*15)", "call debugmsg(\"dbg\" & 1)"});
    EXPECT_EQ(MessageText, "Hello!");
    EXPECT_EQ(MessageTime, 30);
    EXPECT_EQ(form->Label2, "dbg1");
    // The text is set before the frames are read.
    EXPECT_THROW(RunLines({"call showmsg(\"Next\", \"soon\")"}), platform::ConversionError);
    EXPECT_EQ(MessageText, "Next");
    EXPECT_EQ(MessageTime, 30);
}

// After the six calls the window's count and the back end's count agree.
TEST_F(ScriptCommands, ShowCursorKeepsTheDisplayCount) {
    RunLines({"call showcursor(\"false\")", "call showcursor(\"false\")", "call showcursor(\"true\")",
              "call showcursor(\"TRUE\")", "call showcursor(1)", "call showcursor(0-1)"});
    EXPECT_EQ(form->CursorCount, -1);
    EXPECT_EQ(backend->CursorCount(), -1);
}

TEST_F(ScriptCommands, SleepMovesTheClockAndNeverWaitsBackwards) {
    // Only the 250 ms sleep moves the clock; the negative and zero sleeps add nothing.
    const uint64_t start = backend->ClockMs();
    RunLines({"call sleep(250)", "call sleep(0-5)", "call sleep(0)"});
    EXPECT_EQ(backend->ClockMs(), start + 250);
}

TEST_F(ScriptCommands, TalkSetsTheBalloon) {
    // The sprite number comes from a variable. Numbers 65 and 0 are outside the table and leave
    // every sprite untouched.
    RunLines({"n = 3", "call talk(n, \"Hi \" & n)", "call talk(65, \"no\")", "call talk(0, \"no\")"});
    EXPECT_EQ(Sprites[3].Talking, 1);
    EXPECT_EQ(Sprites[3].TalkText, "Hi 3");
    for (int i : {1, 2, 4, 64}) EXPECT_EQ(Sprites[i].Talking, 0);
    // A text where the sprite number goes raises the conversion error.
    EXPECT_THROW(RunLines({"call talk(\"three\", \"x\")"}), platform::ConversionError);
}

TEST_F(ScriptCommands, CreateNewSpriteFillsItsFieldsInOrder) {
    // These fields are preset so the test can show which ones the command leaves alone.
    Sprites[2].Talking = 1;
    Sprites[2].TalkText = "kept";
    Sprites[2].Moving = 1;
    Sprites[2].Direction = 1;
    Sprites[2].Hurt = 1;
    const std::string longScript(300, 's');
    RunLines({"call create_new_sprite(1+1, \"Orc\", 70000, 16, 3, 20, 0-5, 9, \"" + longScript + "\")"});
    const Sprite& s = Sprites[2];
    EXPECT_EQ(s.Name, "Orc");
    // 70000 - 65536 = 4464.
    EXPECT_EQ(s.X, 4464); // 70000 keeps its low 16 bits
    EXPECT_EQ(s.Y, 16);
    EXPECT_EQ(s.Picture, 3);
    EXPECT_EQ(s.HP, 20);
    EXPECT_EQ(s.SP, -5);
    EXPECT_EQ(s.Extra, 9);
    // The 300-character script is cut to 255.
    EXPECT_EQ(s.Script, std::string(255, 's'));
    EXPECT_EQ(s.Active, 1);
    EXPECT_EQ(s.Direction, 5);
    EXPECT_EQ(s.Hurt, 0);
    EXPECT_FALSE(s.CharClass.empty()); // rolled
    EXPECT_EQ(s.Talking, 1);
    EXPECT_EQ(s.TalkText, "kept");
    EXPECT_EQ(s.Moving, 1);

    // Outside the table nothing is written; a bad integer stops half-way.
    EXPECT_FALSE(ex->ExecuteCommand("create_new_sprite(65, \"X\", 1, 1, 1, 1, 1, 1, \"\")"));
    // Name and X are written before "y" fails as Y. Active stays 0, so the half-filled sprite is
    // never switched on.
    EXPECT_THROW(ex->ExecuteCommand("create_new_sprite(4, \"Half\", 7, \"y\", 1, 1, 1, 1, \"\")"),
                 platform::ConversionError);
    EXPECT_EQ(Sprites[4].Name, "Half");
    EXPECT_EQ(Sprites[4].X, 7);
    EXPECT_EQ(Sprites[4].Active, 0);
}

TEST_F(ScriptCommands, RandomizeReseedsFromTheClock) {
    RunLines({"call randomize()", "a = Random(1000000)", "call randomize()", "b = Random(1000000)", "call sleep(1)",
              "call randomize()", "c = Random(1000000)"});
    // Both draws follow a reseed in the same millisecond; after sleep(1) the seed differs and so
    // does the draw.
    EXPECT_EQ(Var("a"), Var("b")); // the same millisecond: the same draws
    EXPECT_NE(Var("a"), Var("c"));
}

TEST_F(ScriptCommands, WithoutAWindowCommandsDoNothing) {
    // With no window and no current platform, commands still report success and write the sprite
    // table. No box is recorded, and conditions still evaluate.
    Form1 = nullptr;
    platform::SetCurrent(nullptr);
    EXPECT_TRUE(ex->ExecuteCommand("msgbox(\"a\", \"b\")"));
    EXPECT_TRUE(ex->ExecuteCommand("load_map(\"x.map\")"));
    EXPECT_TRUE(ex->ExecuteCommand("create_new_sprite(2, \"Orc\", 1, 2, 3, 4, 5, 6, \"\")"));
    EXPECT_EQ(Sprites[2].Name, "Orc");
    bool result = false;
    EXPECT_TRUE(ex->EvaluateCondition("(2>>1)", result));
    EXPECT_TRUE(result);
    EXPECT_TRUE(Boxes().empty());
}

} // namespace
