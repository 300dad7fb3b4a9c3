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
    library.New = &::mpg123_new;
    library.Delete = &::mpg123_delete;
    library.Param = &::mpg123_param;
    library.FormatNone = &::mpg123_format_none;
    library.Format = &::mpg123_format;
    library.Rates = &::mpg123_rates;
    library.Open = &::mpg123_open;
    library.OpenFd = &::mpg123_open_fd;
    library.Close = &::mpg123_close;
    library.GetFormat = &::mpg123_getformat;
    library.Read = &::mpg123_read;
    library.Seek = &::mpg123_seek;
    library.Tell = &::mpg123_tell;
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
    bool ok = Bind(object, "mpg123_new", library.New) && Bind(object, "mpg123_delete", library.Delete) &&
              Bind(object, "mpg123_param", library.Param) &&
              Bind(object, "mpg123_format_none", library.FormatNone) &&
              Bind(object, "mpg123_format", library.Format) && Bind(object, "mpg123_rates", library.Rates) &&
              Bind(object, "mpg123_open", library.Open) &&
              Bind(object, "mpg123_open_fd", library.OpenFd) && Bind(object, "mpg123_close", library.Close) &&
              Bind(object, "mpg123_getformat", library.GetFormat) && Bind(object, "mpg123_read", library.Read) &&
              Bind(object, "mpg123_seek", library.Seek) && Bind(object, "mpg123_tell", library.Tell);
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
