#pragma once

#include "nesting/online/BigUnsigned.h"

// A signed integer: a sign (-1, 0, 1) and a magnitude; the sign is 0 exactly
// when the magnitude is.
class BigInteger
{
public:
    enum Sign { negative = -1, zero = 0, positive = 1 };

    BigInteger() = default;
    BigInteger(const BigUnsigned &magnitude, Sign sign = positive);
    template <class T, class = std::enable_if_t<std::is_integral<T>::value>>
    BigInteger(T value)
    {
        if constexpr (std::is_signed<T>::value) {
            if (value < 0) {
                *this = BigInteger(BigUnsigned(-static_cast<long long>(value)), negative);
                return;
            }
        }
        *this = BigInteger(BigUnsigned(value));
    }

    Sign sign() const { return m_sign; }
    const BigUnsigned &magnitude() const { return m_magnitude; }

    // Quotient rounded toward minus infinity, so the remainder (left in this
    // object) takes the divisor's sign.
    void divideWithRemainder(const BigInteger &divisor, BigInteger &quotient);
    BigInteger operator%(const BigInteger &divisor) const;
    bool operator==(const BigInteger &o) const { return m_sign == o.m_sign && m_magnitude == o.m_magnitude; }

private:
    static BigInteger fromSigned(const BigUnsigned::Magnitude &value);
    BigUnsigned::Magnitude signedValue() const;

    Sign m_sign = zero;
    BigUnsigned m_magnitude;
};
