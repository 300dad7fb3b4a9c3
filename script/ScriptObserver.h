#pragma once
// A listener for what a script run does that a player would see or a designer needs:
// the designer kit's run-script sets one to print each effect; the game sets none.
//
// Only command calls and sprite-field assignments consult it, one pointer test each, so
// the statements, expressions and conditions pay nothing for it.

#include <cstdint>
#include <string>
#include <vector>

class ScriptValue;

class ScriptObserver {
public:
    virtual ~ScriptObserver() = default;
    // A known command is about to act, with its arguments as evaluation left them (a
    // failed evaluation leaves the rest empty). Called before the action, so load_map is
    // seen before the new map's "onEnter" piece runs inside it.
    virtual void CommandCalled(const std::string& lowerName, const std::vector<ScriptValue>& args) = 0;
    // An assignment wrote `value` into field `word` ("spx", "spy", "sp_hp", "sp_sp",
    // "sp_picname") of sprite `sprite` (1 to 64).
    virtual void SpriteFieldWritten(int32_t sprite, const std::string& word, int16_t value) = 0;
};

// The listener of every run in this process, or nullptr (the default: no effect).
inline ScriptObserver*& ScriptObserverSlot() {
    static ScriptObserver* observer = nullptr;
    return observer;
}
inline ScriptObserver* CurrentScriptObserver() { return ScriptObserverSlot(); }
inline void SetScriptObserver(ScriptObserver* observer) { ScriptObserverSlot() = observer; }
