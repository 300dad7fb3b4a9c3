#include "audio/Mpg123Library.h"

#include <string>

#include "platform/Log.h"
#include "platform/SharedLibrary.h"

namespace audio {

namespace {

// Looks up one function; false (and logged) when the library lacks it.
template <typename F> bool Bind(void* object, const char* name, F& function) {
    function = reinterpret_cast<F>(platform::SharedLibraryFunction(object, name));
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
    std::string error;
    void* object = platform::OpenSharedLibrary("libmpg123.so.0", error);
    if (!object) {
        platform::LogWarning("MP3 decoder not available: " + error);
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
        if (auto init = reinterpret_cast<InitFunction>(platform::SharedLibraryFunction(object, "mpg123_init"))) init();
    }
    if (!ok) {
        platform::CloseSharedLibrary(object);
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
