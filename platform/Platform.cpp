// STUB: back ends until written.
#include "platform/Platform.h"
namespace platform {
static Backend* g_current = nullptr;
Backend& Current() { return *g_current; }
void SetCurrent(Backend* b) { g_current = b; }
const char* BoxKindName(BoxKind k) { switch (k) { case BoxKind::MsgBox: return "msgbox"; case BoxKind::Compare: return "compare"; case BoxKind::Audio: return "audio"; case BoxKind::Map: return "map"; default: return "error"; } }
void Backend::Dispatch(const std::function<void()>& h) { h(); }
std::unique_ptr<Backend> CreateBackend(const Options&) { return nullptr; }
}
