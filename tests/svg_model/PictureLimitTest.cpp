// Embedded pictures are measured from their header before they are decoded: a small
// file that holds a picture of gigabytes shows nothing and takes no memory for it.
#include "ModelTestSupport.h"

#include "svg/CSVGElementImage.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <zlib.h>

#include <fstream>
#include <string>

namespace {

// Writes one PNG chunk: length, type, data, checksum, with both numbers in big-endian order. The
// length counts the data alone, but the checksum covers the type as well, so the two are joined
// first.
void appendChunk(QByteArray &png, const char *type, const QByteArray &data)
{
    uchar length[4];
    qToBigEndian<quint32>(quint32(data.size()), length);
    png.append(reinterpret_cast<const char *>(length), 4);
    QByteArray typed = QByteArray(type, 4) + data;
    png += typed;
    uchar crc[4];
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()))), crc);
    png.append(reinterpret_cast<const char *>(crc), 4);
}

// A whole, valid grey PNG of side x side black pixels, its rows deflated as they are made.
QByteArray blackPng(int side)
{
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    // Width goes to byte 0 and height to byte 4. The zeros left after the depth stand for grey,
    // deflate, standard filtering and no interlacing.
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(side), reinterpret_cast<uchar *>(header.data()));
    qToBigEndian<quint32>(quint32(side), reinterpret_cast<uchar *>(header.data()) + 4);
    header[8] = 8; // bits, grey
    appendChunk(png, "IHDR", header);
    z_stream z{};
    deflateInit(&z, 9);
    // Each PNG row begins with a filter byte, hence side + 1; zero means no filter there and black
    // in the pixels, so one row serves for all.
    const QByteArray row(side + 1, '\0');
    QByteArray packed;
    char out[1 << 16];
    // One turn more than there are rows: the last brings no input and only finishes the stream.
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(row.constData()));
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate runs again until it
        // leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef *>(out);
            z.avail_out = sizeof out;
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out, int(sizeof out - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    appendChunk(png, "IDAT", packed);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

// The peak resident memory since the last reset, in MB.
long peakMegabytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6)) / 1024;
    return -1;
}

void resetPeak()
{
    // Sets the kernel's peak back to the present size, so memory used to build the test picture is
    // not counted.
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace

TEST(PictureLimits, PicturesBeyondThePixelLimitAreNeverDecoded)
{
    const QByteArray huge = blackPng(23000); // 529 million pixels, 2.1 GB as 32-bit pixels
    ASSERT_LT(huge.size(), 4 << 20);
    {
        // Shows that the header can be read and gives the full size, so a null picture below is
        // not due to a broken file.
        QBuffer check(const_cast<QByteArray *>(&huge));
        check.open(QIODevice::ReadOnly);
        EXPECT_EQ(QImageReader(&check).size(), QSize(23000, 23000));
    }
    const QString text = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\">"
                                        "<image id=\"p\" width=\"100\" height=\"100\" xlink:href=\"data:image/png;base64,%1\"/></svg>")
                             .arg(QString::fromLatin1(huge.toBase64()));
    CSVGDocument doc;
    ASSERT_TRUE(doc.loadFromText(text, false));
    auto *image = dynamic_cast<CSVGElementImage *>(doc.getElementById(QStringLiteral("p")));
    ASSERT_TRUE(image);
    resetPeak();
    // Just after the reset the peak equals the memory in use, so the later difference is what the
    // calls in between added.
    const long before = peakMegabytes();
    QElapsedTimer clock;
    clock.start();
    image->localBounds();
    EXPECT_TRUE(image->picture().isNull());
    EXPECT_TRUE(CSVGElementImage::imageFromHref(QString::fromLatin1(huge.toBase64())).isNull());
    EXPECT_LT(clock.elapsed(), 2000);
    EXPECT_LT(peakMegabytes() - before, 64) << before;
}

TEST(PictureLimits, TheLimitIsASetting)
{
    const QByteArray small = blackPng(300); // 90,000 pixels
    const QString base64 = QString::fromLatin1(small.toBase64());
    // 33,554,432 pixels, four bytes each.
    EXPECT_EQ(CSVGElementImage::largestPicturePixels(), 128 * 1024 * 1024 / 4);
    const QImage read = CSVGElementImage::imageFromHref(base64);
    ASSERT_EQ(read.size(), QSize(300, 300));
    EXPECT_EQ(read.pixelColor(150, 150), QColor(Qt::black));
    // The limit itself is still allowed: 300 x 300 is 90,000, refused at 89,999 and read at
    // 90,000.
    CSVGContext::openSettings()->setValue(CSVGElementImage::largestPicturePixelsKey(), 89999);
    EXPECT_TRUE(CSVGElementImage::imageFromHref(base64).isNull());
    CSVGContext::openSettings()->setValue(CSVGElementImage::largestPicturePixelsKey(), 90000);
    EXPECT_EQ(CSVGElementImage::imageFromHref(base64).size(), QSize(300, 300));
    // Puts the default back for tests that run later.
    CSVGContext::openSettings()->remove(CSVGElementImage::largestPicturePixelsKey());
}
