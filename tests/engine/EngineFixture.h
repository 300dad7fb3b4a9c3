#pragma once
// A main window on the headless back end with the state start-up would leave, built in
// memory (see HeadlessWorld::StartUpState), and a fresh game-data folder.

#include <initializer_list>
#include <string>

#include "support/HeadlessWorld.h"

class EngineFixture : public testsupport::HeadlessWorld {
protected:
    void SetUp() override {
        HeadlessWorld::SetUp();
        UseFreshDataDir("");
        StartUpState();
    }

    // Writes a map file under maps/ of the test's game folder.
    void WriteMap(const std::string& name, const TMapBlock& block) {
        testsupport::WriteFile(DataDir + "maps/" + name,
                               std::string(reinterpret_cast<const char*>(block.Bytes.data()), block.Bytes.size()));
    }
    void WriteScript(const std::string& name, const std::string& text) {
        testsupport::WriteFile(DataDir + "scripts/" + name, text);
    }

    void Hold(std::initializer_list<int> states) {
        platform::InputStates s;
        for (int i : states) s.set(static_cast<size_t>(i));
        backend->SetInput(s);
    }
};
