// The picture loader: the bytes as a .bmp and as a .png file, each loaded as start-up
// loads sprite sheets and drawn every way the engine draws pictures.

#include "fuzz/FuzzTargets.h"
#include "fuzz/FuzzWorld.h"
#include "platform/Errors.h"
#include "platform/Surface.h"

namespace {

void LoadAndDraw(const std::string& name, const uint8_t* data, size_t size) {
    FuzzWorld::Write(name, data, size);
    platform::Surface pic;
    try {
        pic.LoadFromFile(FuzzWorld::Dir() + name);
    } catch (const platform::EngineError&) {
        return;
    }
    if (pic.Pixels().size() != size_t(pic.Width()) * size_t(pic.Height())) __builtin_trap();
    platform::Surface field;
    field.SetSize(48, 48);
    const platform::Rect all{0, 0, pic.Width(), pic.Height()};
    field.Draw(0, 0, pic, all, true);
    field.Draw(-3, 40, pic, {1, 1, 17, 17}, false);
    field.StretchDraw({0, 0, 48, 48}, pic, all);
    field.WaveDraw({4, 4, 44, 44}, pic, all, 3, 16, 7);
}

} // namespace

int FuzzPicture(const uint8_t* data, size_t size) {
    LoadAndDraw("picture.bmp", data, size);
    LoadAndDraw("picture.png", data, size);
    return 0;
}

TOLVEK_FUZZ_ENTRY(FuzzPicture)
