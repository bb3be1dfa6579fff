#pragma once

// Exception with a UTF-16 message of at most 99 code units (longer ones are cut).
class EException {
public:
    explicit EException(const char16_t* message);
    virtual ~EException();
    virtual const char16_t* Message() const;

private:
    char16_t m_message[100];
};
