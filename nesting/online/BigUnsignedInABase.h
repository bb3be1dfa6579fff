#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nesting/online/BigInteger.h"

// Digits of a number in a base (2..65535), least significant first, with no
// high zero digits. Text conversions use 0-9 and A-Z, so bases up to 36.
class BigUnsignedInABase
{
public:
    using Digit = std::uint16_t;
    using Base = std::uint16_t;

    BigUnsignedInABase(const BigUnsigned &value, Base base);
    BigUnsignedInABase(const std::string &text, Base base);

    Base base() const { return m_base; }
    const std::vector<Digit> &digits() const { return m_digits; }
    BigUnsigned toBigUnsigned() const;
    std::string toString() const;

private:
    void setDigits(const std::vector<Digit> &digits);

    Base m_base = 10;
    std::vector<Digit> m_digits;
};

BigUnsigned parseBigUnsigned(const std::string &text);
std::string formatBigUnsigned(const BigUnsigned &value);
// Result below the modulus; exponent 0 gives 1 reduced by the modulus.
BigUnsigned powerModulo(const BigInteger &base, const BigUnsigned &exponent, const BigUnsigned &modulus);
