/*
 * Sign-and-magnitude layer over BigUnsigned that supplies floored division. The operands go
 * through signedValue() into plain signed cpp_int numbers, the division and its correction happen
 * there, and fromSigned() rebuilds sign and magnitude together, so the two cannot drift apart.
 */
#include "nesting/online/BigInteger.h"

BigInteger::BigInteger(const BigUnsigned &magnitude, Sign sign)
    : m_sign(magnitude.isZero() ? zero : (sign == zero ? positive : sign)), m_magnitude(magnitude)
{
}

BigUnsigned::Magnitude BigInteger::signedValue() const
{
    return m_sign == negative ? BigUnsigned::Magnitude(-m_magnitude.magnitude()) : m_magnitude.magnitude();
}

BigInteger BigInteger::fromSigned(const BigUnsigned::Magnitude &value)
{
    if (value < 0)
        return BigInteger(BigUnsigned::fromMagnitude(-value), negative);
    return BigInteger(BigUnsigned::fromMagnitude(value), positive);
}

void BigInteger::divideWithRemainder(const BigInteger &divisor, BigInteger &quotient)
{
    if (&quotient == this)
        throw BigIntegerError(
            "BigInteger::divideWithRemainder: Cannot write quotient and remainder into the same variable");
    if (divisor.m_sign == zero)
        throw BigIntegerError("BigInteger::divideWithRemainder: division by zero");
    const BigUnsigned::Magnitude a = signedValue();
    // Both operands are copied before anything is written, so the divisor may be the same object
    // as the quotient or as this one.
    const BigUnsigned::Magnitude b = divisor.signedValue();
    BigUnsigned::Magnitude q, r;
    boost::multiprecision::divide_qr(a, b, q, r); // truncates toward zero
    // Truncation gives r the dividend's sign. Where that differs from the divisor's, one step down
    // in q moves r by one divisor: -7 by 3 truncates to -2 rest -1 and ends as -3 rest 2.
    if (!r.is_zero() && ((r < 0) != (b < 0))) {
        q -= 1;
        r += b;
    }
    quotient = fromSigned(q);
    *this = fromSigned(r);
}

BigInteger BigInteger::operator%(const BigInteger &divisor) const
{
    if (divisor.m_sign == zero)
        throw BigIntegerError("BigInteger::operator %: division by zero");
    BigInteger remainder = *this;
    BigInteger quotient;
    remainder.divideWithRemainder(divisor, quotient);
    return remainder;
}
