#pragma once
// Raised errors. Nothing below an event handler catches them: the handler's
// dispatcher shows the message in the error box and the engine goes on with its
// next event.

#include <stdexcept>
#include <string>

namespace platform {

struct EngineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A text that had to be a number and was not ("'x' is not a valid integer value").
struct ConversionError : EngineError {
    using EngineError::EngineError;
};

// A missing, short or unreadable file.
struct IOError : EngineError {
    using EngineError::EngineError;
};

// The text an error box shows for an error. The engine's own errors say what went
// wrong; the standard library's speak its internals ("std::bad_alloc",
// "vector::_M_default_append"), so those are put in words.
std::string ErrorText(const std::exception& e);

} // namespace platform
