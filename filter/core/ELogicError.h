/*
 * Error type that passes its UTF-16 message on to EException.
 */
#pragma once
#include "EException.h"

class ELogicError : public EException {
public:
    explicit ELogicError(const char16_t* message) : EException(message) {}
};
