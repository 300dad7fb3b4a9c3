#pragma once
// What the window back end needs from the page when it runs in a browser (WebAssembly):
// frames in step with the browser's animation frames, and files offered for download.
// Built only for the browser; the desktop never calls these.

#include <string>

namespace platform::web {

// Waits, yielding to the browser, until the next game frame is due: game frames come at
// 60 per second on their own clock, each in one of the browser's animation frames,
// whatever the display's refresh rate. A hidden page gets no animation frames, so the
// game and its timers pause until it is shown again.
void WaitForGameFrame();

// Offers a file of the in-memory file system to the player as a download.
void OfferDownload(const std::string& path, const std::string& name);

} // namespace platform::web
