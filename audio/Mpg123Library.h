#pragma once
// The MP3 decoder, libmpg123 (the one SDL2_mixer uses), loaded at run time the way
// SDL2_mixer loads its decoders: the build needs no extra link flag, and a machine
// without the library still plays modules and wave sounds (MP3 streams then fail to
// open with the unsupported-format code). With TOLVEK_MPG123_LINKED (the web build) the
// library is linked into the program instead.

#include <mpg123.h>

namespace audio {

// The decoder's functions this layer calls; every pointer is set when Get succeeds.
struct Mpg123Library {
    decltype(&::mpg123_new) New = nullptr;
    decltype(&::mpg123_delete) Delete = nullptr;
    decltype(&::mpg123_param) Param = nullptr;
    decltype(&::mpg123_format_none) FormatNone = nullptr;
    decltype(&::mpg123_format) Format = nullptr;
    decltype(&::mpg123_rates) Rates = nullptr;
    decltype(&::mpg123_open) Open = nullptr;
    decltype(&::mpg123_open_fd) OpenFd = nullptr;
    decltype(&::mpg123_close) Close = nullptr;
    decltype(&::mpg123_getformat) GetFormat = nullptr;
    decltype(&::mpg123_read) Read = nullptr;
    decltype(&::mpg123_seek) Seek = nullptr;
    decltype(&::mpg123_tell) Tell = nullptr;

    // The loaded library, or null when it cannot be loaded (tried once per process;
    // the library stays loaded until the process ends).
    static const Mpg123Library* Get();
};

} // namespace audio
