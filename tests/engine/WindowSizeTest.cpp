// The window follows the tile size: client TS*20+230 by TS*20+40, a TS*20 back buffer.

#include <gtest/gtest.h>

#include "engine/Form1.h"
#include "platform/headless/HeadlessBackend.h"
#include "support/TestSupport.h"

using namespace testsupport;

// The tool's new-game command makes the game, and the form is then created directly on a headless
// backend. 550 = 16*20+230, 360 = 16*20+40, and the 320-pixel back buffer are the sizes a tile
// size of 16 gives.
TEST(Window, SizeFollowsTheTileSize) {
    const std::string game = FreshDir("winsize") + "/game";
    ASSERT_EQ(testsupport::Run(Quote(ToolBinary()) + " new-game " + Quote(game)).ExitCode, 0);
    platform::Options o;
    o.Headless = true;
    platform::HeadlessBackend backend(o);
    backend.SetBoxOutput(nullptr);
    platform::SetCurrent(&backend);
    // The world is reset before and after so that globals from other tests neither reach this form
    // nor outlive it.
    ResetWorld();
    {
        // The inner block destroys the form before the current backend is cleared below.
        TForm1 form(backend);
        Form1 = &form;
        DataDir = game + "/";
        EXPECT_TRUE(form.FormCreate());
        EXPECT_EQ(backend.ClientWidth(), 550);
        EXPECT_EQ(backend.ClientHeight(), 360);
        EXPECT_EQ(backend.BackBuffer().Width(), 320);
        EXPECT_EQ(backend.BackBuffer().Height(), 320);
        form.FormClose();
    }
    platform::SetCurrent(nullptr);
    ResetWorld();
}
