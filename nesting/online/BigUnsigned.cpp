/*
 * Range-checked unsigned arithmetic on top of Boost's signed cpp_int. The underlying type can go
 * below zero, so construction from a magnitude, subtraction and decrement test first and throw
 * BigIntegerError. The binary operators return new values, while %=, ++, -- and
 * divideWithRemainder() change this object.
 */
#include "nesting/online/BigUnsigned.h"

#include <limits>

BigUnsigned BigUnsigned::fromMagnitude(const Magnitude &value)
{
    BigUnsigned r;
    if (value < 0)
        throw BigIntegerError("BigUnsigned constructor: Cannot construct a BigUnsigned from a negative number");
    r.m_value = value;
    return r;
}

unsigned BigUnsigned::bitLength() const
{
    // msb() is not defined for zero, hence the separate case. For 8, binary 1000, msb() is 3 and
    // the length 4.
    return m_value.is_zero() ? 0u : static_cast<unsigned>(boost::multiprecision::msb(m_value)) + 1u;
}

bool BigUnsigned::getBit(unsigned index) const
{
    // An index above the highest set bit reads as false, so callers need not stay below
    // bitLength().
    return boost::multiprecision::bit_test(m_value, index);
}

std::uint16_t BigUnsigned::toUnsignedShort() const
{
    // The test comes before the conversion because convert_to would not report lost high bits:
    // 65535 passes, 65536 throws.
    if (m_value > std::numeric_limits<std::uint16_t>::max())
        throw BigIntegerError("BigUnsigned::to<Primitive>: Value is too big to fit in the requested type");
    return m_value.convert_to<std::uint16_t>();
}

std::uint64_t BigUnsigned::toUnsignedLong() const
{
    if (m_value > std::numeric_limits<std::uint64_t>::max())
        throw BigIntegerError("BigUnsigned::to<Primitive>: Value is too big to fit in the requested type");
    return m_value.convert_to<std::uint64_t>();
}

BigUnsigned BigUnsigned::operator+(const BigUnsigned &other) const
{
    return fromMagnitude(m_value + other.m_value);
}

BigUnsigned BigUnsigned::operator-(const BigUnsigned &other) const
{
    if (other.m_value > m_value)
        throw BigIntegerError("BigUnsigned::subtract: Negative result in unsigned calculation");
    return fromMagnitude(m_value - other.m_value);
}

BigUnsigned BigUnsigned::operator*(const BigUnsigned &other) const
{
    return fromMagnitude(m_value * other.m_value);
}

BigUnsigned BigUnsigned::operator/(const BigUnsigned &other) const
{
    // The copy takes the remainder and is dropped. For 17 / 5 it ends as 2 and the returned
    // quotient is 3; a zero divisor throws from inside divideWithRemainder().
    BigUnsigned remainder = *this;
    BigUnsigned quotient;
    remainder.divideWithRemainder(other, quotient);
    return quotient;
}

BigUnsigned BigUnsigned::operator%(const BigUnsigned &other) const
{
    BigUnsigned r = *this;
    r %= other;
    return r;
}

BigUnsigned &BigUnsigned::operator%=(const BigUnsigned &other)
{
    if (other.isZero())
        throw BigIntegerError("BigUnsigned::operator %=: division by zero");
    m_value %= other.m_value;
    return *this;
}

BigUnsigned &BigUnsigned::operator++()
{
    ++m_value;
    return *this;
}

BigUnsigned &BigUnsigned::operator--()
{
    if (m_value.is_zero())
        throw BigIntegerError("BigUnsigned::operator --(): Cannot decrement an unsigned zero");
    --m_value;
    return *this;
}

void BigUnsigned::divideWithRemainder(const BigUnsigned &divisor, BigUnsigned &quotient)
{
    if (&quotient == this)
        throw BigIntegerError(
            "BigUnsigned::divideWithRemainder: Cannot write quotient and remainder into the same variable");
    // A zero divisor is an error here as in the remainder operator: a quotient
    // of 0 would read as a valid result.
    if (divisor.isZero())
        throw BigIntegerError("BigUnsigned::divideWithRemainder: division by zero");
    // Both results land in locals first, so a divisor that is the same object as quotient or this
    // one is read before it is overwritten.
    Magnitude q, r;
    boost::multiprecision::divide_qr(m_value, divisor.m_value, q, r);
    quotient.m_value = q;
    m_value = r;
}
