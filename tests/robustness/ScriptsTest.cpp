// Bad scripts: deep nesting, huge lines, unbalanced blocks, commands and functions
// with wrong argument counts or texts where numbers go, division by zero. Each case
// has its documented result: a failed evaluation (the run goes on), a raised error
// (the run ends), or a value.

#include <memory>
#include <string>
#include <vector>

#include "platform/Errors.h"
#include "robustness/RobustFixture.h"
#include "script/RunPiece.h"
#include "script/untExecute.h"

namespace {

std::string Repeat(const std::string& s, int n) {
    std::string out;
    out.reserve(s.size() * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

} // namespace

class Scripts : public RobustFixture {
protected:
    void SetUp() override {
        RobustFixture::SetUp();
        ex = std::make_unique<TExecute>();
        ex->ProcArg = ScriptValue::FromInt(0);
    }
    void TearDown() override {
        ex.reset();
        RobustFixture::TearDown();
    }
    // Runs the statements as a piece; true when an error ended the run.
    bool RunRaises(const std::vector<std::string>& statements) {
        std::vector<std::string> piece = {"begin_script"};
        piece.insert(piece.end(), statements.begin(), statements.end());
        piece.push_back("end_script");
        try {
            ex->Run(piece);
        } catch (const platform::EngineError&) {
            return true;
        }
        return false;
    }
    std::unique_ptr<TExecute> ex;
};

// Expressions: failure (no value) or value; none of these raises.
TEST_F(Scripts, ExpressionTable) {
    const std::string deepOpen(10000, '('), deepClose(10000, ')');
    const std::string longText(64 * 1024, 'a');
    const struct {
        std::string what, text;
        bool ok;
        std::string value;
    } cases[] = {
        {"10,000-deep parentheses", deepOpen + "1+2" + deepClose, true, "3"},
        {"10,000 unclosed: an operand that names nothing", deepOpen + "1", true, ""},
        {"10,000 unopened", "1" + deepClose, false, ""},
        {"10,000-deep calls", Repeat("UCase(", 10000) + "\"a\"" + deepClose, true, "A"},
        {"64 KB quoted text", "\"" + longText + "\"", true, longText},
        {"64 KB of additions", "1" + Repeat("+1", 32767), true, "32768"},
        {"64 KB of operators", Repeat("+", 65536), false, ""},
        {"division by zero", "1/0", false, ""},
        {"backslash by zero", "7\\0", false, ""},
        {"remainder by zero", "1%0", false, ""},
        {"minimum by minus one", "(0-2147483647-1)/(0-1)", false, ""},
        {"text where a number goes", "\"abc\"*2", false, ""},
        {"text after a number", "2-\"x\"", false, ""},
        {"empty first operand", "-5", false, ""},
        {"unknown function", "Nothing(1)", false, ""},
        {"lower-case function", "ucase(\"a\")", false, ""},
        {"Mid with no arguments", "Mid()", false, ""},
        {"Mid with too few", "Mid(\"abc\",1)", false, ""},
        {"Mid with too many", "Mid(\"abc\",1,1,1)", false, ""},
        {"Time with an argument", "Time(1)", false, ""},
        {"StrLen with two", "StrLen(\"a\",\"b\")", false, ""},
        {"Asc of the empty text", "Asc(\"\")", false, ""},
        {"Random of a negative", "Random(0-5)", false, ""},
        {"Pow of 0 to a negative", "Pow(0,0-1)", false, ""},
        {"Pow past every double", "Pow(10,400)", false, ""},
        {"Pow of a huge result: read again, it names nothing", "Pow(2,62)", true, ""},
        {"Mid past the end", "Mid(\"abc\",100000,2147483647)", true, ""},
        {"Chr of a negative", "Chr(0-191)", true, "A"},
    };
    for (const auto& c : cases) {
        ScriptValue v;
        bool ok = false;
        EXPECT_NO_THROW(ok = ex->EvaluateExpression(c.text, v)) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
        if (c.ok && ok) {
            EXPECT_EQ(ToText(v), c.value) << c.what;
        }
    }
}

// Texts where integers are read raise the conversion error, which ends the run.
TEST_F(Scripts, TextWhereIntegersAreReadRaises) {
    const char* lines[] = {
        "x = Mid(\"abc\",\"x\",1)",
        "x = Chr(\"a\")",
        "x = Random(\"a\")",
        "x = Pow(\"a\",2)",
        "x = spx[\"a\"]",
        "x = spx[]",
        "spx[i] = 5",
        "call sleep(\"abc\")",
        "call showmsg(\"a\",\"b\")",
        "call talk(\"x\",\"hi\")",
        "call create_new_sprite(2,\"a\",\"x\",1,1,1,1,1,\"s\")",
        "for (i, \"a\", 3, 1)",
    };
    for (const char* line : lines) {
        EXPECT_TRUE(RunRaises({line, "next", "after = 1"})) << line;
        EXPECT_EQ(ex->Variables.Value("after"), "") << line << ": the run went on";
    }
}

TEST_F(Scripts, ConditionsWithBadInput) {
    const std::string deep = Repeat("(", 10000) + "x==1" + Repeat(")", 10000);
    const struct {
        std::string what, text;
        bool ok;
    } cases[] = {
        {"10,000-deep condition", deep, true},
        {"extra closer", "(x==1))", false},
        {"no opener", "x==1)", false},
        {"unbalanced sub-condition", "((x==1)", false},
        {"64 KB condition", "(" + Repeat("x", 65536) + "==1)", true},
        {"division by zero inside", "((1/0)==1)", false},
    };
    ex->Variables.Store("x", "1");
    for (const auto& c : cases) {
        bool result = false;
        bool ok = false;
        EXPECT_NO_THROW(ok = ex->EvaluateCondition(c.text, result)) << c.what;
        EXPECT_EQ(ok, c.ok) << c.what;
    }
}

// A block whose closing line is missing reads past the last line: the run ends with an
// error. A closing line without its block is an ordinary line without effect.
TEST_F(Scripts, BlocksNeverClosedRaise) {
    const std::vector<std::vector<std::string>> pieces = {
        {"for (i, 1, 2, 1)", "x = 1"},
        {"if (1==1)", "x = 1"},
        {"if (1==2)", "x = 1", "else"},
        {"while (1==1)", "x = 1"},
        {"while (1==2)", "x = 1"},
        {"repeat", "x = 1"},
        {"for (i, 1, 2, 1)", "while (1==2)", "next"},
        // A condition without a comparison counts as false: the block is skipped to
        // its closing line, which is missing.
        {"if (", "x = 1"},
        {"while (", "x = 1"},
    };
    for (const auto& piece : pieces) EXPECT_TRUE(RunRaises(piece)) << piece[0];
}

TEST_F(Scripts, ClosersWithoutOpenersAreOrdinaryLines) {
    for (const char* line : {"next", "wend", "endif", "else", "elseif (1==1)", "until (1==1)", "end_if", ")", "("}) {
        EXPECT_FALSE(RunRaises({line, "after = 1"})) << line;
        EXPECT_EQ(ex->Variables.Value("after"), "1") << line;
    }
}

// Division by zero: a failed expression stores nothing; a for step of 0 raises.
TEST_F(Scripts, DivisionByZero) {
    EXPECT_FALSE(RunRaises({"x = 5", "x = 1/0", "y = 1%0"}));
    EXPECT_EQ(ex->Variables.Value("x"), "5");
    EXPECT_EQ(ex->Variables.Value("y"), "");
    EXPECT_TRUE(RunRaises({"for (i, 1, 5, 0)", "next"}));
    EXPECT_TRUE(RunRaises({"for (i, 1, 5, 1-1)", "next"}));
}

// Every command with no, too few and too many arguments does nothing and fails;
// "stop_media" takes any number.
TEST_F(Scripts, CommandArgumentCounts) {
    const struct {
        const char* name;
        int count;
    } commands[] = {
        {"msgbox", 2},     {"sleep", 1},    {"showcursor", 1}, {"showmsg", 2}, {"open_media", 1},
        {"play_media", 0}, {"load_map", 1}, {"debugmsg", 1},   {"talk", 2},    {"create_new_sprite", 9},
        {"randomize", 0},
    };
    Write("maps/m.map", std::string(TMapBlock::Size, '\0'));
    for (const auto& c : commands) {
        for (int n : {0, c.count - 1, c.count + 1, c.count + 5}) {
            if (n < 0 || n == c.count) continue;
            std::string args;
            for (int i = 0; i < n; ++i) args += (i ? ",\"" : "\"") + std::string(i == 0 ? "1" : "m.map") + "\"";
            const std::string text = std::string(c.name) + "(" + args + ")";
            const uint64_t clock = backend->ClockMs();
            EXPECT_FALSE(ex->ExecuteCommand(text)) << text;
            EXPECT_TRUE(backend->Boxes().empty()) << text;
            EXPECT_EQ(MessageText, "") << text;
            EXPECT_EQ(form->CurrentMap, "") << text;
            EXPECT_EQ(form->Label2, "Label2") << text;
            EXPECT_EQ(backend->ClockMs(), clock) << text;
            EXPECT_EQ(backend->CursorCount(), 0) << text;
            EXPECT_EQ(Sprites[1].Talking, 0) << text;
            EXPECT_EQ(Sprites[1].Active, 1) << text;
            EXPECT_EQ(Sprites[1].Name, "") << text;
        }
    }
    for (const char* text : {"stop_media()", "stop_media(1)", "stop_media(1,2,3)"})
        EXPECT_TRUE(ex->ExecuteCommand(text)) << text;
    for (const char* text : {"randomize", "msgbox", "", "(", ")", "msgbox(\"a\",\"b\""})
        EXPECT_FALSE(ex->ExecuteCommand(text)) << text;
}

// Sprite numbers outside the table are ignored: nothing is written outside it.
TEST_F(Scripts, SpriteNumbersOutsideTheTable) {
    // The written index is read literally; the read one is evaluated after the operand
    // split, so a negative read index comes from a variable.
    const struct {
        const char* literal;
        const char* expression;
    } numbers[] = {{"0", "0"}, {"65", "65"}, {"-1", "0-1"}, {"32767", "32767"}, {"-2147483648", "0-2147483647-1"}};
    for (const auto& n : numbers) {
        const std::string id(n.literal), expr(n.expression);
        EXPECT_FALSE(
            RunRaises({"call talk(" + expr + ",\"hi\")", "call create_new_sprite(" + expr + ",\"a\",1,1,1,1,1,1,\"s\")",
                       "spx[" + id + "] = 5", "i = " + expr, "x = spx[i]", "after = 1"}))
            << n.literal;
        EXPECT_EQ(ex->Variables.Value("after"), "1") << n.literal;
    }
    for (int s = 2; s <= kMaxSprites; ++s) EXPECT_EQ(Sprites[s].Active, 0);
}

// A whole file of bad lines and a 64 KB line runs through RunPiece to its end.
TEST_F(Scripts, WholeFileOfBadLines) {
    std::string file = "onEnter()\nbegin_script\n";
    for (const char* line : {"x = ((((", "call )(", "for (", "for (i,1)", "y = \"", "#", "opps", "x = foo[abc]",
                             "= = =", "call msgbox(\"a,b\",\"(\")", "z = Chr(34)&\")\""})
        file += std::string(line) + "\n";
    file += "big = \"" + std::string(64 * 1024, 'b') + "\"\n";
    file += "call showmsg(StrLen(big), 3)\nend_script\n";
    Write("scripts/bad.txt", file);
    EXPECT_NO_THROW(form->RunPiece("bad.txt", "onEnter", ScriptValue::FromInt(0)));
    EXPECT_EQ(MessageText, "65536");
    Frame();
}
