#pragma once

#include <stdexcept>

// Failures of the big-integer library, carrying its fixed message texts.
class BigIntegerError : public std::runtime_error
{
public:
    explicit BigIntegerError(const char *text) : std::runtime_error(text) {}
};
