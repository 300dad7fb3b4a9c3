// The window back end takes a joystick plugged in after it opened (in a browser a gamepad
// appears only once a button on it is pressed) and lets go of it when it is unplugged.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/Platform.h"
#include "platform/sdl/SdlBackend.h"

TEST(SdlJoystick, APluggedStickCountsFromTheNextReadAndAnUnpluggedOneStops) {
    // A window with no screen; SDL passes a stick's moves on only to a focused window
    // unless told otherwise, and this one never has the focus.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    platform::Options options;
    platform::SdlBackend window(options);
    EXPECT_FALSE(window.PollInput()[platform::isRight]);

    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, 2, 4, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* stick = SDL_JoystickOpen(device);
    ASSERT_NE(stick, nullptr) << SDL_GetError();
    ASSERT_EQ(SDL_JoystickSetVirtualAxis(stick, 0, 32767), 0);
    ASSERT_EQ(SDL_JoystickSetVirtualButton(stick, 2, 1), 0);
    const platform::InputStates held = window.PollInput();
    EXPECT_TRUE(held[platform::isRight]);
    EXPECT_FALSE(held[platform::isLeft]);
    EXPECT_TRUE(held[platform::ButtonIndex(3)]);

    SDL_JoystickClose(stick);
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    const platform::InputStates gone = window.PollInput();
    EXPECT_FALSE(gone[platform::isRight]);
    EXPECT_FALSE(gone[platform::ButtonIndex(3)]);
}
