/*
 * Converts between BigUnsigned and digits or text in a chosen base, and adds modular
 * exponentiation. Text is read from its end into a low-to-high digit list, checked and trimmed by
 * setDigits() and folded into a number by toBigUnsigned(). The way back divides repeatedly by the
 * base and prints from the high end. The two free text functions fix the base at 10.
 */
#include "nesting/online/BigUnsignedInABase.h"

namespace {
const char *const kBaseTooLargeIn =
    "BigUnsignedInABase(std::string, Base): The default string conversion routines use the symbol set 0-9, "
    "A-Z and therefore support only up to base 36.  You tried a conversion with a base over 36; write your own "
    "string conversion routine.";
const char *const kBaseTooLargeOut =
    "BigUnsignedInABase ==> std::string: The default string conversion routines use the symbol set 0-9, A-Z "
    "and therefore support only up to base 36.  You tried a conversion with a base over 36; write your own "
    "string conversion routine.";
} // namespace

BigUnsignedInABase::BigUnsignedInABase(const BigUnsigned &value, Base base) : m_base(base)
{
    // With base 1 the quotient would equal the dividend and the loop below would never end.
    if (base < 2)
        throw BigIntegerError("BigUnsignedInABase(BigUnsigned, Base): The base must be at least 2");
    BigUnsigned rest = value;
    const BigUnsigned b(base);
    // Each pass takes off the lowest digit: after the division rest holds the remainder, then it
    // takes over the quotient. 26 in base 16 yields 10, then 1. Zero skips the loop and leaves no
    // digits.
    while (!rest.isZero()) {
        BigUnsigned quotient;
        rest.divideWithRemainder(b, quotient);
        m_digits.push_back(rest.toUnsignedShort());
        rest = quotient;
    }
}

BigUnsignedInABase::BigUnsignedInABase(const std::string &text, Base base) : m_base(base)
{
    if (base > 36)
        throw BigIntegerError(kBaseTooLargeIn);
    if (base < 2)
        throw BigIntegerError("BigUnsignedInABase(BigUnsigned, Base): The base must be at least 2");
    std::vector<Digit> digits;
    digits.reserve(text.size());
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const char c = *it;
        Digit d;
        if (c >= '0' && c <= '9')
            d = static_cast<Digit>(c - '0');
        else if (c >= 'A' && c <= 'Z')
            d = static_cast<Digit>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'z')
            d = static_cast<Digit>(c - 'a' + 10);
        else
            throw BigIntegerError("BigUnsignedInABase(std::string, Base): Bad symbol in input.  Only 0-9, A-Z, "
                                  "a-z are accepted.");
        // The digit may still be too large for the base, such as Z in base 10; setDigits() rejects
        // it. Empty text reaches that call with no digits and so counts as zero.
        digits.push_back(d);
    }
    setDigits(digits);
}

void BigUnsignedInABase::setDigits(const std::vector<Digit> &digits)
{
    for (Digit d : digits) {
        if (d >= m_base)
            throw BigIntegerError("BigUnsignedInABase::BigUnsignedInABase(const Digit *, Index, Base): A digit is "
                                  "too large for the specified base");
    }
    m_digits = digits;
    // Keeps the form without high zeros: "007" arrives as 7, 0, 0 and is cut to 7, and "000"
    // becomes an empty list.
    while (!m_digits.empty() && m_digits.back() == 0)
        m_digits.pop_back();
}

BigUnsigned BigUnsignedInABase::toBigUnsigned() const
{
    BigUnsigned::Magnitude value = 0;
    // Works down from the highest digit, multiplying before each addition: 1A in base 16 goes 0,
    // 1, 1 * 16 + 10 = 26.
    for (auto it = m_digits.rbegin(); it != m_digits.rend(); ++it)
        value = value * m_base + *it;
    return BigUnsigned::fromMagnitude(value);
}

std::string BigUnsignedInABase::toString() const
{
    // The constructor from a number accepts bases above 36, so the limit has to be tested again
    // before digits become letters.
    if (m_base > 36)
        throw BigIntegerError(kBaseTooLargeOut);
    if (m_digits.empty())
        return "0";
    std::string s;
    s.reserve(m_digits.size());
    for (auto it = m_digits.rbegin(); it != m_digits.rend(); ++it)
        s.push_back(*it < 10 ? static_cast<char>('0' + *it) : static_cast<char>('A' + *it - 10));
    return s;
}

BigUnsigned parseBigUnsigned(const std::string &text)
{
    return BigUnsignedInABase(text, 10).toBigUnsigned();
}

std::string formatBigUnsigned(const BigUnsigned &value)
{
    return BigUnsignedInABase(value, 10).toString();
}

BigUnsigned powerModulo(const BigInteger &base, const BigUnsigned &exponent, const BigUnsigned &modulus)
{
    if (modulus.isZero())
        throw BigIntegerError("BigInteger::operator %: division by zero");
    // The floored remainder brings a negative base into 0 to modulus - 1, so its magnitude alone
    // can go to powm. For -2 to the power 3 modulo 5, the base becomes 3, and 27 leaves 2, as -8
    // does.
    const BigInteger reduced = base % BigInteger(modulus);
    // Exponent 0 still gives a value below the modulus (0 for modulus 1).
    return BigUnsigned::fromMagnitude(boost::multiprecision::powm(reduced.magnitude().magnitude(),
                                                                  exponent.magnitude(), modulus.magnitude()))
        % modulus;
}
