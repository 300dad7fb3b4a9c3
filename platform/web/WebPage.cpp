#ifdef __EMSCRIPTEN__

#include "platform/web/WebPage.h"

#include <emscripten.h>

namespace {

// One game frame in milliseconds.
constexpr double kGameFramePeriod = 1000.0 / 60.0;
// An animation frame this close before the due time counts as on time (frame timing
// jitters by a fraction of a millisecond).
constexpr double kEarly = 2.0;
// A clock this far behind (the page was hidden) starts afresh instead of catching up.
constexpr double kResync = 100.0;

// clang-format off
EM_ASYNC_JS(void, tolvek_wait_animation_frame, (), {
    await new Promise(resolve => requestAnimationFrame(resolve));
});

EM_JS(void, tolvek_offer_download, (const char* path, const char* name), {
    const data = FS.readFile(UTF8ToString(path));
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([data], {type: 'image/png'}));
    link.download = UTF8ToString(name);
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
});
// clang-format on

double g_nextDue = 0;

} // namespace

namespace platform::web {

void WaitForGameFrame() {
    // At least one animation frame each time: the page draws and takes input meanwhile.
    double now = 0;
    do {
        tolvek_wait_animation_frame();
        now = emscripten_get_now();
    } while (now < g_nextDue - kEarly);
    g_nextDue = now - g_nextDue > kResync ? now + kGameFramePeriod : g_nextDue + kGameFramePeriod;
}

void OfferDownload(const std::string& path, const std::string& name) {
    tolvek_offer_download(path.c_str(), name.c_str());
}

} // namespace platform::web

#endif
