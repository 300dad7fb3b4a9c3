/*
 * Loads shared libraries, finds their functions and unloads them through SDL's object loader; a
 * failed load hands back SDL's error text.
 */
#include "platform/SharedLibrary.h"

#include <SDL2/SDL.h>

namespace platform {

void* OpenSharedLibrary(const char* name, std::string& error) {
    void* library = SDL_LoadObject(name);
    // The error string is written only on failure; after a successful load it keeps whatever the
    // caller put there.
    if (!library) error = SDL_GetError();
    return library;
}

void* SharedLibraryFunction(void* library, const char* name) { return SDL_LoadFunction(library, name); }

void CloseSharedLibrary(void* library) { SDL_UnloadObject(library); }

} // namespace platform
