#pragma once
// The debug overlay (F9 in the window): what the designer needs to see of the running
// game, drawn over the play field after the frame, onto the window's picture only.
// Reading the world is all it does: nothing of the game changes while it shows.

namespace platform {
class Surface;
}
class TForm1;

// Draws, over the field whose top-left corner lies at (left, top) of `target`: the walk
// grid (closed cells tinted red), the vertical grid (open passages down tinted blue at
// the cell's lower edge), the spell grid (marked cells tinted yellow), each active
// sprite's number, HP and script at its position, the player's cell (cyan outline) with
// the cells its four steps test (green when open, red when closed; a test outside the
// field outlines the cell of the grid byte it reads), and the current map's file name
// with its four links.
void DrawDebugOverlay(const TForm1& form, platform::Surface& target, int left, int top);
