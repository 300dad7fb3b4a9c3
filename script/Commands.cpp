// The twelve built-in commands ("call name(arguments)") and the splitter of call texts.

#include <algorithm>

#include "engine/Form1.h"
#include "platform/TextUtil.h"
#include "script/Builtins.h"
#include "script/ScriptObserver.h"
#include "script/untExecute.h"

// One command: its name, its argument count (-1: any), whether its arguments are
// evaluated, and its action, which reports false when it wrote nothing.
struct CommandRow {
    const char* name;
    int argc;
    bool evaluates;
    bool (*run)(const ScriptContext& c, std::vector<ScriptValue>& a);
};

namespace {

using Args = std::vector<ScriptValue>;

// Sprite numbers a command may write; others are left alone and the command reports false.
bool IsSpriteNumber(int32_t n) { return n >= 1 && n <= kMaxSprites; }

// The commands. Each line states its rule; argument values are as evaluation left them.
const CommandRow kCommands[] = {
    // msgbox(message, title): a modal box with an OK button; the run waits for it.
    {"msgbox", 2, true,
     [](const ScriptContext& c, Args& a) {
         if (auto* p = c.PlatformNow()) p->MessageBox(platform::BoxKind::MsgBox, ToText(a[1]), ToText(a[0]));
         return true;
     }},
    // sleep(ms): the engine's thread stops for that time; a negative time does not wait.
    {"sleep", 1, true,
     [](const ScriptContext& c, Args& a) {
         const int32_t ms = ReadIntOf(a[0]);
         if (ms >= 0)
             if (auto* p = c.PlatformNow()) p->Sleep(ms);
         return true;
     }},
    // showcursor(switch): exactly the text "true" shows, "false" hides; the display
    // count moves by one per call; anything else (an integer too) changes nothing.
    {"showcursor", 1, true,
     [](const ScriptContext& c, Args& a) {
         const std::string t = ToText(a[0]);
         TForm1* w = c.WindowNow();
         if (w && (t == "true" || t == "false")) w->CursorCount = w->Platform.ShowCursor(t == "true");
         return true;
     }},
    // showmsg(message, frames): the status line shows the message for that many frames.
    {"showmsg", 2, true,
     [](const ScriptContext& c, Args& a) {
         MessageText = ToText(a[0]);
         MessageTime = ReadIntOf(a[1]);
         return true;
     }},
    // open_media(file): opens music\file as the music stream.
    {"open_media", 1, true,
     [](const ScriptContext& c, Args& a) {
         if (TForm1* w = c.WindowNow()) w->OpenMP3(ToText(a[0]));
         return true;
     }},
    // play_media(): plays the stream opened last.
    {"play_media", 0, false,
     [](const ScriptContext& c, Args&) {
         if (TForm1* w = c.WindowNow()) w->PlayMP3();
         return true;
     }},
    // stop_media(...): stops the stream; takes any arguments and ignores them.
    {"stop_media", -1, false,
     [](const ScriptContext& c, Args&) {
         if (TForm1* w = c.WindowNow()) w->StopMP3();
         return true;
     }},
    // load_map(file): loads the map; its "onEnter" runs, nested, before this returns.
    {"load_map", 1, true,
     [](const ScriptContext& c, Args& a) {
         if (TForm1* w = c.WindowNow()) w->LoadMap(ToText(a[0]));
         return true;
     }},
    // debugmsg(text): the caption of Label2.
    {"debugmsg", 1, true,
     [](const ScriptContext& c, Args& a) {
         if (TForm1* w = c.WindowNow()) w->SetLabel(2, ToText(a[0]));
         return true;
     }},
    // talk(n, text): sprite n shows the text in its balloon from the next frame on.
    {"talk", 2, true,
     [](const ScriptContext& c, Args& a) {
         const int32_t n = ReadIntOf(a[0]);
         if (!IsSpriteNumber(n)) return false;
         Sprite& s = Sprites[static_cast<size_t>(n)];
         s.Talking = 1;
         s.TalkText = ToText(a[1]);
         return true;
     }},
    // create_new_sprite(n, name, x, y, picture, hp, sp, extra, script): fills the fields in
    // this order (a raised error keeps those already set), activates the sprite standing,
    // and rolls its character.
    {"create_new_sprite", 9, true,
     [](const ScriptContext& c, Args& a) {
         const int32_t n = ReadIntOf(a[0]);
         if (!IsSpriteNumber(n)) return false;
         Sprite& s = Sprites[static_cast<size_t>(n)];
         s.Name = ToText(a[1]);
         s.X = static_cast<int16_t>(ReadIntOf(a[2]));
         s.Y = static_cast<int16_t>(ReadIntOf(a[3]));
         s.Picture = static_cast<int16_t>(ReadIntOf(a[4]));
         s.HP = static_cast<int16_t>(ReadIntOf(a[5]));
         s.SP = static_cast<int16_t>(ReadIntOf(a[6]));
         s.Extra = static_cast<int16_t>(ReadIntOf(a[7]));
         s.Script = ToText(a[8]).substr(0, 255);
         s.Active = 1;
         s.Direction = 5;
         s.Hurt = 0;
         if (TForm1* w = c.WindowNow()) w->CreateChar(s);
         return true;
     }},
    // randomize(): reseeds the engine's one random generator from the clock.
    {"randomize", 0, false,
     [](const ScriptContext& c, Args&) {
         c.Randomize();
         return true;
     }},
};

const CommandRow* FindCommand(const std::string& lowerName, size_t argc) {
    for (const CommandRow& row : kCommands)
        if (lowerName == row.name && (row.argc < 0 || static_cast<size_t>(row.argc) == argc)) return &row;
    return nullptr;
}

CommandForm CompileCommand(const std::string& text) {
    CommandForm f;
    std::vector<std::string> args;
    TExecute::SplitCall(text, f.name, args); // the name starts empty: no "(" matches nothing
    f.name = platform::AsciiLower(std::move(f.name));
    f.row = FindCommand(f.name, args.size());
    for (const std::string& arg : args) f.args.push_back(CompileExpression(arg));
    return f;
}

} // namespace

// ==== SplitCall ==========================================================================

// "f(a, \"x,y\", g(1,2)) junk" -> f, [a, "x,y", g(1,2)]. Arguments are taken from the
// right: from the last ")" (or the last comma left) back to a comma or the start at
// which "(" and ")" are as many; a quote flag, carried over the whole scan, hides what
// is quoted.
void TExecute::SplitCall(const std::string& text, std::string& name, std::vector<std::string>& arguments) {
    arguments.clear();
    const size_t open = text.find('(');
    if (open == std::string::npos) return;
    name = TrimLine(text.substr(0, open));
    std::string rest = TrimLine(text.substr(open + 1));
    // Positions below count from 1 as the walk does; 0 is none.
    const size_t lastClose = rest.rfind(')');
    size_t e = lastClose == std::string::npos ? 0 : lastClose + 1;
    bool quoted = false;
    std::vector<std::string> found; // last argument first
    while (e > 0) {
        int opens = 0, closes = 0;
        bool took = false;
        for (size_t k = e - 1; k >= 1; --k) {
            const char c = rest[k - 1];
            if (c == '"') quoted = !quoted;
            if (quoted) continue;
            if (c == '(') ++opens;
            else if (c == ')') ++closes;
            if ((c == ',' || k == 1) && opens == closes) {
                if (k > 1) {
                    found.push_back(TrimLine(rest.substr(k, e - 1 - k)));
                    rest.resize(k); // keeps the comma
                } else {
                    found.push_back(TrimLine(rest.substr(0, e - 1)));
                    rest.clear();
                }
                took = true;
                break;
            }
        }
        const size_t comma = rest.rfind(',');
        const size_t next = comma == std::string::npos ? 0 : comma + 1;
        // A walk that took nothing leaves the text as it was; walking it again from the
        // same place would take nothing for ever, so the split ends there.
        if (!took && next == e) break;
        e = next;
    }
    arguments.assign(found.rbegin(), found.rend());
}

// ==== ExecuteCommand =====================================================================

bool TExecute::ExecuteCommand(const std::string& text) {
    CompiledStatement st = ClassifyLine("call " + text);
    st.command = std::make_unique<CommandForm>(CompileCommand(text));
    return RunCommand(st);
}

// The name is matched lower-cased with its exact argument count; the arguments are
// evaluated first to last, stopping at the first that fails; the action runs all the
// same. True when every argument evaluated (and the action wrote what it should).
bool TExecute::RunCommand(CompiledStatement& st) {
    if (!st.command) {
        const std::string text = TrimLine(st.text.substr(script::kCallPrefix.size()));
        st.command = std::make_unique<CommandForm>(CompileCommand(text));
    }
    const CommandForm& f = *st.command;
    if (!f.row) return false;
    std::vector<ScriptValue> values(f.args.size());
    bool all = true;
    if (f.row->evaluates) {
        for (size_t i = 0; i < f.args.size(); ++i) {
            if (!EvalCompiled(f.args[i], values[i])) {
                all = false;
                break;
            }
        }
    }
    if (ScriptObserver* o = CurrentScriptObserver()) o->CommandCalled(f.row->name, values);
    const bool wrote = f.row->run(context_, values);
    return all && wrote;
}

std::vector<BuiltinArity> CommandArities() {
    std::vector<BuiltinArity> rows;
    for (const CommandRow& row : kCommands) rows.push_back({row.name, row.argc, row.evaluates});
    return rows;
}
