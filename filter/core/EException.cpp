/*
 * Copies the message into the exception object itself.
 */
#include "EException.h"

EException::EException(const char16_t* message)
{
    int i = 0;
    if (message)
        for (; i < 99 && message[i]; ++i) m_message[i] = message[i];
    // Null leaves i at 0; a long text stops at 99.
    m_message[i] = 0;
}

EException::~EException() = default;

const char16_t* EException::Message() const { return m_message; }
