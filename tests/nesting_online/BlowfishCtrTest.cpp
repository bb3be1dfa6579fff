/*
 * Checks BlowfishCtr at three levels: single blocks against known vectors, the key, counter and
 * length rules in memory, and whole messages against a Python reference. For the last, keys and
 * inputs are written to numbered files in a temporary folder, one script run turns them into
 * output files, and crypt must give the same bytes. Random data comes from fixed seeds, so a
 * failing case can be repeated.
 */
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ReferenceScript.h"
#include "nesting/online/BlowfishCtr.h"

namespace {

QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

QByteArray randomBytes(int size, quint32 seed)
{
    QRandomGenerator generator(seed);
    // The buffer may start uninitialized because the loop below sets each byte.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(generator.bounded(256));
    return bytes;
}

// ASSERT_TRUE leaves only this function, so after a failed open the calling test still goes on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The QFile destructor flushes and closes, so the bytes are on disk before the script reads
    // them.
    file.write(bytes);
}

} // namespace

TEST(BlowfishCtrTest, BlockMatchesPublishedVectors)
{
    struct Case
    {
        const char *key, *plain, *cipher;
    };
    const Case cases[] = {
        {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
        {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
        {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
        {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
        // Variable key lengths from the same published set.
        {"F0E1D2C3B4A59687", "FEDCBA9876543210", "E87A244E2CC85E82"},
        {"F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677", "FEDCBA9876543210", "05044B62FA52D080"},
    };
    for (const Case &c : cases) {
        BlowfishCtr cipher(hex(c.key));
        EXPECT_EQ(cipher.encipherBlock(hex(c.plain)).toHex().toUpper(), QByteArray(c.cipher)) << c.key;
    }
}

TEST(BlowfishCtrTest, BlockOfWrongLengthGivesNothing)
{
    // The block size is 8 bytes, so 7 and 9 are the nearest wrong lengths.
    BlowfishCtr cipher("key");
    EXPECT_TRUE(cipher.encipherBlock(QByteArray(7, 'a')).isEmpty());
    EXPECT_TRUE(cipher.encipherBlock(QByteArray(9, 'a')).isEmpty());
}

TEST(BlowfishCtrTest, KeyRuleAndCounterLayout)
{
    const QByteArray data = randomBytes(40, 7);
    // Short keys are zero-padded, long ones cut to 56 bytes.
    EXPECT_EQ(BlowfishCtr::crypt(data, "abc"), BlowfishCtr::crypt(data, QByteArray("abc") + QByteArray(5, '\0')));
    const QByteArray longKey = randomBytes(60, 8);
    EXPECT_EQ(BlowfishCtr::crypt(data, longKey), BlowfishCtr::crypt(data, longKey.left(56)));
    // A cut at 55 must differ, which shows that byte 56 of the key still counts.
    EXPECT_NE(BlowfishCtr::crypt(data, longKey), BlowfishCtr::crypt(data, longKey.left(55)));

    // Bytes 8..15 use the encipherment of counter 1, little-endian.
    BlowfishCtr cipher("session");
    // XOR with zeros leaves the bare key stream, which can be compared with encipherBlock
    // directly.
    const QByteArray zeros(16, '\0');
    const QByteArray stream = cipher.apply(zeros);
    EXPECT_EQ(stream.mid(8, 8), cipher.encipherBlock(hex("0100000000000000")));
    EXPECT_EQ(stream.left(8), cipher.encipherBlock(hex("0000000000000000")));
    // Each call starts afresh; applying twice restores the input.
    EXPECT_EQ(cipher.apply(zeros), stream);
    // These lengths cover empty input and both sides of the first and second block boundary.
    for (int n : {0, 1, 7, 8, 9, 16, 17}) {
        const QByteArray plain = randomBytes(n, n);
        EXPECT_EQ(cipher.apply(cipher.apply(plain)), plain) << n;
    }
}

TEST(BlowfishCtrTest, AgreesWithPythonCryptography)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int index = 0;
    QStringList arguments;
    // Entry i of both lists belongs to the files named i. Five key lengths times 19 data lengths
    // make 95 cases; key length 3 with data length 2 is number 19 + 2 = 21.
    QList<QByteArray> keys, inputs;
    QList<int> lengths;
    for (int n = 0; n <= 17; ++n)
        lengths << n;
    // One MiB is 131072 blocks, so the counter grows into its third byte.
    lengths << 1024 * 1024;
    for (int keyLength : {0, 3, 8, 56, 60}) {
        const QByteArray key = randomBytes(keyLength, 100 + keyLength);
        for (int length : lengths) {
            const QByteArray data = randomBytes(length, 1000 + length);
            const QString base = dir.filePath(QString::number(index++));
            writeFile(base + ".key", key);
            writeFile(base + ".in", data);
            arguments << base + ".key" << base + ".in" << base + ".out";
            keys << key;
            inputs << data;
        }
    }
    runReference(QStringLiteral("blowfish_ctr_reference.py"), arguments);
    for (int i = 0; i < keys.size(); ++i) {
        QFile expected(dir.filePath(QString::number(i)) + ".out");
        ASSERT_TRUE(expected.open(QIODevice::ReadOnly));
        ASSERT_EQ(BlowfishCtr::crypt(inputs[i], keys[i]), expected.readAll())
            << "key " << keys[i].size() << " bytes, data " << inputs[i].size() << " bytes";
    }
}
