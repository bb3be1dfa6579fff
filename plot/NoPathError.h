#pragma once

#include <stdexcept>

// The dry run measured nothing: the drawing has no usable outline.
class NoPathError : public std::runtime_error
{
public:
    NoPathError()
        : std::runtime_error("No paths found")
    {
    }
};
