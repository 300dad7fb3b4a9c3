#pragma once
// A main window on the headless back end in the state start-up leaves (see
// HeadlessWorld::StartUpState) with one animated tile, a fresh game-data folder and
// helpers to write its files. Boxes are recorded, not printed.

#include <string>

#include "support/HeadlessWorld.h"

class RobustFixture : public testsupport::HeadlessWorld {
protected:
    static constexpr uint32_t kAnimColour = 0x123456;

    void SetUp() override {
        HeadlessWorld::SetUp();
        UseFreshDataDir("robust-");
        StartUpState();
        form->AnimTiles[1].SetSize(T, T);
        form->AnimTiles[1].Fill(kAnimColour);
    }

    void Write(const std::string& relative, const std::string& bytes) {
        testsupport::WriteFile(DataDir + relative, bytes);
    }
    static std::string Bytes(const TMapBlock& block) {
        return std::string(reinterpret_cast<const char*>(block.Bytes.data()), block.Bytes.size());
    }
};
