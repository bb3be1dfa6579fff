#pragma once

#include <boost/multiprecision/cpp_int.hpp>

#include <cstdint>
#include <type_traits>

#include "nesting/online/BigIntegerError.h"

// An unsigned integer of any size. Results aliasing an operand are fine:
// every operation works on values.
class BigUnsigned
{
public:
    using Magnitude = boost::multiprecision::cpp_int;

    BigUnsigned() = default;
    template <class T, class = std::enable_if_t<std::is_integral<T>::value>>
    BigUnsigned(T value)
    {
        if constexpr (std::is_signed<T>::value) {
            if (value < 0)
                throw BigIntegerError(
                    "BigUnsigned constructor: Cannot construct a BigUnsigned from a negative number");
        }
        m_value = value;
    }
    static BigUnsigned fromMagnitude(const Magnitude &value);

    const Magnitude &magnitude() const { return m_value; }
    bool isZero() const { return m_value.is_zero(); }
    // Index of the highest set bit plus one; 0 for zero.
    unsigned bitLength() const;
    bool getBit(unsigned index) const;
    std::uint16_t toUnsignedShort() const;
    std::uint64_t toUnsignedLong() const;

    BigUnsigned operator+(const BigUnsigned &other) const;
    BigUnsigned operator-(const BigUnsigned &other) const;
    BigUnsigned operator*(const BigUnsigned &other) const;
    BigUnsigned operator/(const BigUnsigned &other) const;
    BigUnsigned operator%(const BigUnsigned &other) const;
    BigUnsigned &operator%=(const BigUnsigned &other);
    BigUnsigned &operator++();
    BigUnsigned &operator--();
    // This object becomes the remainder, quotient the truncated quotient.
    void divideWithRemainder(const BigUnsigned &divisor, BigUnsigned &quotient);

    bool operator==(const BigUnsigned &o) const { return m_value == o.m_value; }
    bool operator!=(const BigUnsigned &o) const { return m_value != o.m_value; }
    bool operator<(const BigUnsigned &o) const { return m_value < o.m_value; }

private:
    Magnitude m_value;
};
