/*
 * Adds only a distinct type, so handlers can catch it separately.
 */
#pragma once
#include "ELogicError.h"

class EDomainError : public ELogicError {
public:
    explicit EDomainError(const char16_t* message) : ELogicError(message) {}
};
