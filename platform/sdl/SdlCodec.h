#pragma once
// The picture and text codec under the name it had when only the SDL back end knew it.
// New code includes platform/Codec.h.

#include "platform/Codec.h"

namespace platform {
namespace sdlcodec = codec;
} // namespace platform
