#include "audio/Mpg123Library.h"

#include <SDL2/SDL.h>

#include "platform/Log.h"

namespace audio {

namespace {

// Looks up one function; false (and logged) when the library lacks it.
template <typename F>
bool Bind(void* object, const char* name, F& function) {
    function = reinterpret_cast<F>(SDL_LoadFunction(object, name));
    if (!function) platform::LogWarning(std::string("libmpg123 has no ") + name);
    return function != nullptr;
}

#ifdef TOLVEK_MPG123_LINKED
// Linked into the program (the web build has no run-time loading).
Mpg123Library* Load() {
    static Mpg123Library library;
#define TOLVEK_MPG123_LINK(field, function) library.field = &::function;
    TOLVEK_MPG123_FUNCTIONS(TOLVEK_MPG123_LINK)
#undef TOLVEK_MPG123_LINK
    return &library;
}
#else
Mpg123Library* Load() {
    void* object = SDL_LoadObject("libmpg123.so.0");
    if (!object) {
        platform::LogWarning(std::string("MP3 decoder not available: ") + SDL_GetError());
        return nullptr;
    }
    static Mpg123Library library;
    bool ok = true;
#define TOLVEK_MPG123_BIND(field, function) ok = ok && Bind(object, #function, library.field);
    TOLVEK_MPG123_FUNCTIONS(TOLVEK_MPG123_BIND)
#undef TOLVEK_MPG123_BIND
    // Versions before 1.27 need their tables built once; later ones do nothing here.
    if (ok) {
        using InitFunction = int (*)();
        if (auto init = reinterpret_cast<InitFunction>(SDL_LoadFunction(object, "mpg123_init"))) init();
    }
    if (!ok) {
        SDL_UnloadObject(object);
        return nullptr;
    }
    return &library;
}
#endif

} // namespace

const Mpg123Library* Mpg123Library::Get() {
    static const Mpg123Library* loaded = Load();
    return loaded;
}

} // namespace audio
