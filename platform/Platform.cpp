/*
 * Keeps the engine's one current back end, builds it, and turns errors leaving an event handler
 * into an error box. CreateBackend picks the headless or window back end from Options and
 * registers it, while the returned pointer keeps ownership. A quit signal seen between statements
 * closes the back end and throws ScriptInterrupted, which Dispatch drops.
 */
#include "platform/Platform.h"

#include <exception>
#include <new>
#include <stdexcept>

#include "platform/Errors.h"
#include "platform/Log.h"
#include "platform/Quit.h"
#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace platform {

namespace {
Backend* g_current = nullptr;
} // namespace

// Needs CreateBackend or SetCurrent to have set a back end first; code that may run without one
// asks HasCurrent.
Backend& Current() { return *g_current; }
bool HasCurrent() { return g_current != nullptr; }
void SetCurrent(Backend* backend) { g_current = backend; }

const char* BoxKindName(BoxKind kind) {
    switch (kind) {
    case BoxKind::MsgBox: return "msgbox";
    case BoxKind::Compare: return "compare";
    case BoxKind::Audio: return "audio";
    case BoxKind::Map: return "map";
    case BoxKind::Error: return "error";
    }
    // Reached only by a value outside the enum's five names.
    return "error";
}

// The application's title, shown on boxes that have no title of their own.
static const char* const kApplicationTitle = "Tolvek";

std::string ErrorText(const std::exception& e) {
    if (dynamic_cast<const EngineError*>(&e)) return e.what();
    // std::length_error comes from a container asked to grow too large, so it gets the same
    // out-of-memory text as std::bad_alloc.
    if (dynamic_cast<const std::bad_alloc*>(&e) || dynamic_cast<const std::length_error*>(&e))
        return "Out of memory: the game asked for more memory than there is";
    return e.what();
}

void Backend::Dispatch(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        MessageBox(BoxKind::Error, kApplicationTitle, ErrorText(e));
    } catch (const ScriptInterrupted&) {
        // The program is ending: the loop that dispatched sees it closed.
    }
}

void Backend::PollDuringScript() {
    if (QuitSignal() == 0) return;
    // Closing before the throw lets the dispatching loop find the window closed once Dispatch
    // drops the exception.
    Close();
    throw ScriptInterrupted{};
}

std::unique_ptr<Backend> CreateBackend(const Options& options) {
    std::unique_ptr<Backend> backend;
    if (options.Headless) backend = std::make_unique<HeadlessBackend>(options);
    else backend = std::make_unique<SdlBackend>(options);
    // Only a plain pointer is kept here, so the returned owner must outlive every use of Current.
    SetCurrent(backend.get());
    return backend;
}

} // namespace platform
