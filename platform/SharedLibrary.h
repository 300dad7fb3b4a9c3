#pragma once
// Shared libraries loaded at run time (the MP3 decoder): platform/sdl/ loads them
// through SDL, which knows each system's way.

#include <string>

namespace platform {

// Opens a shared library by its file name; null, with the reason in `error`, when it
// cannot be loaded.
void* OpenSharedLibrary(const char* name, std::string& error);
// A function of an open library; null when the library has none of that name.
void* SharedLibraryFunction(void* library, const char* name);
void CloseSharedLibrary(void* library);

} // namespace platform
