#pragma once

#include <stdexcept>

// Raised when a stream ends early or refuses bytes, and when a file cannot be
// opened or created. The text is meant for the user.
class DataStreamError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};
