#pragma once
// The MP3 decoder, libmpg123 (the one SDL2_mixer uses), loaded at run time the way
// SDL2_mixer loads its decoders: the build needs no extra link flag, and a machine
// without the library still plays modules and wave sounds (MP3 streams then fail to
// open with the unsupported-format code). With TOLVEK_MPG123_LINKED (the web build) the
// library is linked into the program instead.

#include <mpg123.h>

namespace audio {

// The decoder's functions this layer calls, listed once: the fields below, the
// run-time lookup and the linked table all come from this list.
#define TOLVEK_MPG123_FUNCTIONS(X)                                                                                     \
    X(New, mpg123_new)                                                                                                 \
    X(Delete, mpg123_delete)                                                                                           \
    X(Param, mpg123_param)                                                                                             \
    X(FormatNone, mpg123_format_none)                                                                                  \
    X(Format, mpg123_format)                                                                                           \
    X(Rates, mpg123_rates)                                                                                             \
    X(Open, mpg123_open)                                                                                               \
    X(OpenFd, mpg123_open_fd)                                                                                          \
    X(Close, mpg123_close)                                                                                             \
    X(GetFormat, mpg123_getformat)                                                                                     \
    X(Read, mpg123_read)                                                                                               \
    X(Seek, mpg123_seek)                                                                                               \
    X(Tell, mpg123_tell)

// Every pointer is set when Get succeeds.
struct Mpg123Library {
#define TOLVEK_MPG123_FIELD(field, function) decltype(&::function) field = nullptr;
    TOLVEK_MPG123_FUNCTIONS(TOLVEK_MPG123_FIELD)
#undef TOLVEK_MPG123_FIELD

    // The loaded library, or null when it cannot be loaded (tried once per process;
    // the library stays loaded until the process ends).
    static const Mpg123Library* Get();
};

} // namespace audio
