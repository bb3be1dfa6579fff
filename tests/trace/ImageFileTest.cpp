/*
 * Checks that pictures are refused with a reason when they cannot be decoded or declare too many
 * pixels, and that resolutions and pixel counts stay sensible. Small files written to a temporary
 * folder go through ImageFile::load and the tracer, while the arithmetic is checked directly.
 */
#include "trace/ImageFile.h"
#include "trace/ImageTrace.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Vennor::ImageFile;

namespace {

// The CRC-32 that PNG chunks carry, worked out bit by bit. The mask 0 - (crc & 1) is all ones or
// all zeros, so the constant is mixed in only when the low bit is set.
quint32 crc32(const char *data, int size)
{
    quint32 crc = 0xffffffffu;
    for (int i = 0; i < size; ++i) {
        crc ^= quint8(data[i]);
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// A PNG whose header declares the size; its pixel data is a stub.
QByteArray pngDeclaring(quint32 width, quint32 height)
{
    QImage small(4, 4, QImage::Format_RGB32);
    small.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    small.save(&buffer, "PNG");
    for (int i = 0; i < 4; ++i) {
        // Width and height are stored with the high byte first: 20000 is written as 00 00 4E 20.
        bytes[16 + i] = char(width >> (24 - 8 * i));
        bytes[20 + i] = char(height >> (24 - 8 * i));
    }
    // The header chunk's checksum covers its type and data (bytes 12 to 28).
    const quint32 crc = crc32(bytes.constData() + 12, 17);
    for (int i = 0; i < 4; ++i)
        bytes[29 + i] = char(crc >> (24 - 8 * i));
    return bytes;
}

} // namespace

TEST(ImageFileTest, RefusesUndecodableAndOversizedPicturesWithAReason)
{
    QTemporaryDir folder;
    const QString junk = folder.filePath(QStringLiteral("junk.png"));
    QFile file(junk);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<html>error</html>");
    file.close();
    QString why;
    EXPECT_TRUE(ImageFile::load(junk, ImageFile::kDefaultPixelLimit, &why).isNull());
    EXPECT_FALSE(why.isEmpty());

    const QString huge = folder.filePath(QStringLiteral("huge.png"));
    QFile big(huge);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(pngDeclaring(20000, 20000));
    big.close();
    // Emptied so that the message left by the junk file cannot answer for this one.
    why.clear();
    EXPECT_TRUE(ImageFile::load(huge, ImageFile::kDefaultPixelLimit, &why).isNull());
    EXPECT_TRUE(why.contains(QStringLiteral("20000"))) << why.toStdString();

    // The tracer says why instead of tracing nothing.
    Vennor::ImageTrace trace;
    Vennor::TraceSetting setting;
    EXPECT_TRUE(trace.trace(junk, setting, 1, 1, false).isEmpty());
    EXPECT_FALSE(trace.traced());
}

TEST(ImageFileTest, AbsurdResolutionsCountAs96DpiAndSizesDoNotWrap)
{
    for (int dpm : {0, -5, 1, 2000000000})
        EXPECT_EQ(ImageFile::saneDotsPerMeter(dpm), 3780) << dpm;
    QImage image(10, 10, QImage::Format_RGB32);
    // Each axis is judged alone: the absurd value across falls back to 3780, while 23622 down is
    // kept.
    image.setDotsPerMeterX(2000000000);
    EXPECT_EQ(ImageFile::dotsPerMeterX(image), 3780);
    image.setDotsPerMeterY(23622);
    EXPECT_EQ(ImageFile::dotsPerMeterY(image), 23622);
    // 600 dpi and 99999 mm wrap 32 bits when multiplied there.
    EXPECT_EQ(ImageFile::pixelsFor(23622, 99999), 2362176);
    // Dots per metre times millimetres over 1000: 3780 * 100 / 1000 = 378.
    EXPECT_EQ(ImageFile::pixelsFor(3780, 100), 378);
}
