/*
 * Checks integer arithmetic beyond 64 bits, conversion to and from text, and the wording of
 * errors. The arithmetic test keeps its operands as decimal text, writes one line per case to a
 * temporary file, gets all answers from one run of a reference script and compares them as text.
 * Cases and answers are matched by position alone, so both lists must stay in the same order. The
 * remaining tests compare with fixed values.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReferenceScript.h"
#include "nesting/online/BigUnsignedInABase.h"

namespace {

// Yields 1 to maxDigits digits, the first from 1 to 9. The number is therefore never zero, which
// keeps random divisors and moduli valid, and it has no leading zeros.
std::string randomDecimal(QRandomGenerator &generator, int maxDigits)
{
    const int digits = 1 + generator.bounded(maxDigits);
    std::string s;
    for (int i = 0; i < digits; ++i)
        s.push_back(static_cast<char>('0' + generator.bounded(i == 0 ? 9 : 10) + (i == 0 ? 1 : 0)));
    return s;
}

// Whatever f returns is dropped; only a BigIntegerError is turned into its text. An exception of
// another type passes through and fails the test.
template <class F>
std::string errorText(F f)
{
    try {
        f();
    } catch (const BigIntegerError &e) {
        return e.what();
    }
    return "no error";
}

// Strips one leading minus and parses the rest as the magnitude, because parseBigUnsigned itself
// rejects a minus.
BigInteger signedFrom(const std::string &text)
{
    if (!text.empty() && text[0] == '-')
        return BigInteger(parseBigUnsigned(text.substr(1)), BigInteger::negative);
    return BigInteger(parseBigUnsigned(text));
}

std::string signedText(const BigInteger &value)
{
    return (value.sign() == BigInteger::negative ? "-" : "") + formatBigUnsigned(value.magnitude());
}

} // namespace

TEST(BigIntegerTest, ArithmeticAgreesWithPython)
{
    // The fixed seed repeats the same cases on each run, so a failure can be reproduced.
    QRandomGenerator generator(20261214);
    QStringList lines;
    // Operands stay as text so that they can be written to the script and printed on failure
    // unchanged; m is empty except for powmod.
    struct Expect
    {
        std::string op, a, b, m;
    };
    std::vector<Expect> cases;
    for (int i = 0; i < 400; ++i) {
        const int width = (i % 4 == 0) ? 19 : 60; // around 2^64 and far past it
        std::string a = randomDecimal(generator, width), b = randomDecimal(generator, width);
        const char *ops[] = {"add", "sub", "mul", "divmod", "floordivmod", "powmod"};
        const std::string op = ops[i % 6];
        std::string m;
        // Unsigned subtraction throws on a negative result, so the larger operand goes first.
        if (op == "sub" && parseBigUnsigned(a) < parseBigUnsigned(b))
            std::swap(a, b);
        // Exactly one operand becomes negative: a when i % 12 is 4, b when it is 10. With opposite
        // signs the rounding direction shows: -7 by 2 is -4 remainder 1 when rounded down, but -3
        // remainder -1 when rounded toward zero.
        if (op == "floordivmod") {
            if (i % 12 < 6)
                a = "-" + a;
            else
                b = "-" + b;
        }
        if (op == "powmod")
            m = randomDecimal(generator, width);
        cases.push_back({op, a, b, m});
        lines << QString::fromStdString(op + " " + a + " " + b + (m.empty() ? "" : " " + m));
    }
    // Edge cases of the modular power: exponent 0, base 0, base above the modulus.
    for (const char *line : {"powmod 0 5 7", "powmod 7 0 13", "powmod 123456789012345678901234567890 3 97",
                             "powmod 18446744073709551615 18446744073709551615 18446744073709551557"}) {
        const QStringList p = QString::fromLatin1(line).split(' ');
        cases.push_back({"powmod", p[1].toStdString(), p[2].toStdString(), p[3].toStdString()});
        lines << QString::fromLatin1(line);
    }
    // The directory is deleted with this object, so it has to outlive the script's run.
    QTemporaryDir dir;
    const QString input = dir.filePath(QStringLiteral("cases.txt"));
    QFile file(input);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(lines.join('\n').toLatin1() + '\n');
    // Closing flushes the buffered lines; the script could otherwise read an incomplete file.
    file.close();
    // Trimming removes the final line break, which would otherwise add an empty last answer and
    // upset the count.
    const QList<QByteArray> expected = runReference(QStringLiteral("big_integer_reference.py"), {input})
                                           .trimmed()
                                           .split('\n');
    // A fatal check, since the loop below indexes expected by case number.
    ASSERT_EQ(expected.size(), static_cast<int>(cases.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        const Expect &c = cases[i];
        const std::string want = expected[static_cast<int>(i)].toStdString();
        std::string got;
        if (c.op == "add")
            got = formatBigUnsigned(parseBigUnsigned(c.a) + parseBigUnsigned(c.b));
        else if (c.op == "sub")
            got = formatBigUnsigned(parseBigUnsigned(c.a) - parseBigUnsigned(c.b));
        else if (c.op == "mul")
            got = formatBigUnsigned(parseBigUnsigned(c.a) * parseBigUnsigned(c.b));
        else if (c.op == "divmod") {
            // The object divided starts as the dividend and ends as the remainder: 7 divided by 2
            // leaves 1 in it and puts 3 in quotient.
            BigUnsigned remainder = parseBigUnsigned(c.a), quotient;
            remainder.divideWithRemainder(parseBigUnsigned(c.b), quotient);
            got = formatBigUnsigned(quotient) + " " + formatBigUnsigned(remainder);
        } else if (c.op == "floordivmod") {
            BigInteger remainder = signedFrom(c.a), quotient;
            remainder.divideWithRemainder(signedFrom(c.b), quotient);
            got = signedText(quotient) + " " + signedText(remainder);
        } else {
            got = formatBigUnsigned(powerModulo(BigInteger(parseBigUnsigned(c.a)), parseBigUnsigned(c.b),
                                                parseBigUnsigned(c.m)));
        }
        EXPECT_EQ(got, want) << c.op << " " << c.a << " " << c.b << " " << c.m;
    }
}

TEST(BigIntegerTest, TextConversions)
{
    EXPECT_EQ(formatBigUnsigned(parseBigUnsigned("")), "0");
    EXPECT_EQ(formatBigUnsigned(parseBigUnsigned("000123")), "123");
    EXPECT_EQ(BigUnsignedInABase(parseBigUnsigned("255"), 16).toString(), "FF");
    // Lower-case letters count as digits too, z being 35, so the value is 1295.
    EXPECT_EQ(BigUnsignedInABase(std::string("zz"), 36).toBigUnsigned(), BigUnsigned(35 * 36 + 35));
    EXPECT_EQ(BigUnsignedInABase(std::string("101"), 2).toBigUnsigned(), BigUnsigned(5));
    // The text is 2^64, so the subtraction has to borrow across the 64-bit boundary.
    EXPECT_EQ(parseBigUnsigned("18446744073709551616") - BigUnsigned(1), BigUnsigned(UINT64_MAX));
}

TEST(BigIntegerTest, ErrorsCarryTheirTexts)
{
    const std::string badSymbol =
        "BigUnsignedInABase(std::string, Base): Bad symbol in input.  Only 0-9, A-Z, a-z are accepted.";
    const std::string tooLarge =
        "BigUnsignedInABase::BigUnsignedInABase(const Digit *, Index, Base): A digit is too large for the "
        "specified base";
    // The letter a is a valid symbol worth 10, hence too large for base 10, whereas a minus or a
    // space is no digit in any base.
    EXPECT_EQ(errorText([] { parseBigUnsigned("12a"); }), tooLarge);
    EXPECT_EQ(errorText([] { parseBigUnsigned("-12"); }), badSymbol);
    EXPECT_EQ(errorText([] { parseBigUnsigned("1 2"); }), badSymbol);
    // The first 40 characters end with the T after the prefix, enough to tell this error from the
    // bad symbol one, which has a B there.
    EXPECT_EQ(errorText([] { BigUnsignedInABase(std::string("1"), 37); }).substr(0, 40),
              "BigUnsignedInABase(std::string, Base): T");
    EXPECT_EQ(errorText([] { BigUnsignedInABase(BigUnsigned(5), 1); }),
              "BigUnsignedInABase(BigUnsigned, Base): The base must be at least 2");
    EXPECT_EQ(errorText([] { BigUnsigned(3) - BigUnsigned(4); }),
              "BigUnsigned::subtract: Negative result in unsigned calculation");
    EXPECT_EQ(errorText([] { BigUnsigned(-1); }),
              "BigUnsigned constructor: Cannot construct a BigUnsigned from a negative number");
    EXPECT_EQ(errorText([] {
                  BigUnsigned zero;
                  --zero;
              }),
              "BigUnsigned::operator --(): Cannot decrement an unsigned zero");
    EXPECT_EQ(errorText([] { BigUnsigned(70000).toUnsignedShort(); }),
              "BigUnsigned::to<Primitive>: Value is too big to fit in the requested type");
    EXPECT_EQ(errorText([] { BigUnsigned(5) % BigUnsigned(0); }), "BigUnsigned::operator %=: division by zero");
    EXPECT_EQ(errorText([] { BigInteger(5) % BigInteger(0); }), "BigInteger::operator %: division by zero");
    // The quotient would overwrite the object that also has to hold the remainder.
    EXPECT_EQ(errorText([] {
                  BigUnsigned a(5);
                  a.divideWithRemainder(BigUnsigned(2), a);
              }),
              "BigUnsigned::divideWithRemainder: Cannot write quotient and remainder into the same variable");
    EXPECT_EQ(errorText([] {
                  BigInteger a(5);
                  a.divideWithRemainder(BigInteger(2), a);
              }),
              "BigInteger::divideWithRemainder: Cannot write quotient and remainder into the same variable");
    // Division by zero is an error, never a quotient of 0.
    EXPECT_NE(errorText([] {
                  BigUnsigned a(5), q;
                  a.divideWithRemainder(BigUnsigned(0), q);
              }),
              "no error");
    EXPECT_EQ(errorText([] { powerModulo(BigInteger(3), BigUnsigned(2), BigUnsigned(0)); }),
              "BigInteger::operator %: division by zero");
}

TEST(BigIntegerTest, PowerModuloStaysBelowTheModulus)
{
    // Even the power 1 from exponent 0 must be reduced: 1 mod 1 is 0.
    EXPECT_EQ(powerModulo(BigInteger(5), BigUnsigned(0), BigUnsigned(1)), BigUnsigned(0));
    EXPECT_EQ(powerModulo(BigInteger(5), BigUnsigned(0), BigUnsigned(7)), BigUnsigned(1));
    EXPECT_EQ(powerModulo(BigInteger(-2), BigUnsigned(3), BigUnsigned(7)), BigUnsigned(6)); // -8 mod 7
    // 99 is 1100011 in binary, seven bits.
    EXPECT_EQ(parseBigUnsigned("99").bitLength(), 7u);
    EXPECT_TRUE(parseBigUnsigned("4").getBit(2));
    // Bits past the top of the number read as 0 instead of raising an error.
    EXPECT_FALSE(parseBigUnsigned("4").getBit(300));
}
