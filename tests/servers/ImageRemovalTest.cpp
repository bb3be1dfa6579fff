/*
 * Sends generated pictures to the background removal endpoint of a back end process started for
 * each test, and checks both its refusals and its result. Pictures are built in memory as PNG,
 * JPEG or BMP bytes, posted as a multipart form, and the answer is reduced to a status and a body.
 * The size test needs only headers or blank rows, while the quality test compares the returned
 * alpha channel with the ink mask that noisyLogo() fills in. A token from demoToken() has to be
 * obtained before any request that should get past the login check.
 */
#include "RemovalSupport.h"

#include <QBuffer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <random>
#include <zlib.h>

namespace {

struct Reply
{
    // Stays 0 when no HTTP answer came, for instance after a timeout, because the missing status
    // attribute converts to 0. No expected status equals it.
    int status = 0;
    QByteArray body;
};

// Blocks in a local event loop until the reply has finished. The transfer timeout of 20000 ms also
// ends in finished(), so a silent server cannot hang the test.
Reply removal(int port, const QByteArray &token, const QByteArray &picture)
{
    auto *multiPart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart part;
    part.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/files"));
    part.setHeader(QNetworkRequest::ContentDispositionHeader,
                   QStringLiteral("form-data; name=\"image\"; filename=\"/tmp/x/logo.png\""));
    part.setBody(picture);
    multiPart->append(part);
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(QStringLiteral("http://127.0.0.1:%1/backend/api/v1/image/rembg").arg(port))};
    request.setRawHeader("Authorization", token);
    request.setTransferTimeout(20000);
    QNetworkReply *reply = manager.post(request, multiPart);
    // The form must live as long as the upload reads from it, so the reply takes ownership and
    // both are deleted together.
    multiPart->setParent(reply);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    Reply answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return answer;
}

class ImageRemovalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() skips the test body, so the tests can use server without
        // checking it.
        ASSERT_TRUE(dir.isValid());
        server = std::make_unique<BackendProcess>(dir.path());
        ASSERT_TRUE(server->start());
    }
    // Declared before server, so it is destroyed after it and the folder outlasts the process
    // object that was given its path.
    QTemporaryDir dir;
    std::unique_ptr<BackendProcess> server;
};

QByteArray png(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Lays out a chunk as PNG requires: a big-endian length, the four-letter type, the data and a CRC.
// The length counts the data alone, but the CRC covers type and data. A 13-byte header gives the
// length bytes 00 00 00 0d, and an empty IEND gives four zeros.
QByteArray pngChunk(const char *type, const QByteArray &data)
{
    QByteArray chunk;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((data.size() >> shift) & 0xff);
    const QByteArray typed = QByteArray(type) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(typed.constData()), uInt(typed.size()));
    chunk += typed;
    for (int shift = 24; shift >= 0; shift -= 8)
        chunk += char((crc >> shift) & 0xff);
    return chunk;
}

// A valid grey PNG of the size, compressed row by row: small on the wire, large when decoded.
QByteArray blankPng(int width, int height)
{
    QByteArray header;
    for (int value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header += char((value >> shift) & 0xff);
    // Bit depth 8 and colour type 0 (grey), then the compression, filter and interlace methods.
    // The explicit length is needed because the literal holds zero bytes.
    header += QByteArray("\x08\x00\x00\x00\x00", 5);
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One filter byte of 0 (no filter) precedes the pixels of each row, hence width + 1. A 5000 x
    // 5000 picture feeds 5000 rows of 5001 bytes, 25,005,000 in all, through this one buffer.
    QByteArray row(width + 1, '\0');
    QByteArray packed;
    char buffer[1 << 16];
    for (int y = 0; y < height; ++y) {
        stream.next_in = reinterpret_cast<Bytef *>(row.data());
        stream.avail_in = uInt(row.size());
        // A completely filled output buffer may mean that deflate() holds more, so it is called
        // again until room is left over. Only the last row passes Z_FINISH, which writes the end
        // of the stream; height must therefore be at least 1.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(buffer);
            stream.avail_out = sizeof buffer;
            deflate(&stream, y + 1 == height ? Z_FINISH : Z_NO_FLUSH);
            packed.append(buffer, int(sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) + pngChunk("IDAT", packed)
        + pngChunk("IEND", QByteArray());
}

// A PNG signature and header chunk only.
QByteArray pngHeaderOnly(quint32 width, quint32 height)
{
    QByteArray header;
    for (const quint32 value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            header.append(char((value >> shift) & 0xff));
    // Bit depth 8 and colour type 2 (RGB). The sides are unsigned here so that 0xFFFFFFFF can be
    // written.
    header.append("\x08\x02\x00\x00\x00", 5);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header);
}

// Pictures whose header promises more pixels than the service takes are
// refused from the header alone; a decoder would have had to unpack them first.
TEST_F(ImageRemovalTest, RefusesPicturesTooLargeFromTheirHeader)
{
    const QByteArray token = demoToken(*server);
    ASSERT_FALSE(token.isEmpty());
    // A start marker, a tiny APP0 segment and a baseline frame header with precision 8, height and
    // width 0xea60 = 60000, and 3 components.
    const QByteArray jpegHeader("\xff\xd8\xff\xe0\x00\x04JF\xff\xc0\x00\x11\x08\xea\x60\xea\x60\x03", 19);
    // Little-endian fields: width 0x4e20 = 20000 and height 0xffffb1e0, which is -20000 as a
    // signed number. A negative height marks rows stored top-down, so the size check has to work
    // with its absolute value.
    const QByteArray bmpHeader("BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x20\x4e\0\0\xe0\xb1\xff\xff\x01\0\x18\0", 30);
    const struct
    {
        const char *name;
        QByteArray picture;
    } cases[] = {
        {"PNG 5000 x 5000", blankPng(5000, 5000)},
        {"PNG 2048 x 2049", blankPng(2048, 2049)},
        {"JPEG 60000 x 60000, header only", jpegHeader},
        {"BMP 20000 x 20000 top-down, header only", bmpHeader},
        // The product of the two sides does not fit in 64 signed bits.
        {"PNG 0xFFFFFFFF x 0xFFFFFFFF, header only", pngHeaderOnly(0xFFFFFFFFu, 0xFFFFFFFFu)},
    };
    for (const auto &sample : cases) {
        const Reply reply = removal(server->port(), token, sample.picture);
        // A refused picture is still HTTP 200; the refusal is told by the message in the JSON
        // body.
        EXPECT_EQ(reply.status, 200) << sample.name;
        EXPECT_EQ(QJsonDocument::fromJson(reply.body)["msg"].toString().toStdString(), "The image is too large")
            << sample.name;
    }
    // Still at work afterwards.
    QImage truth;
    EXPECT_EQ(removal(server->port(), token, png(noisyLogo(&truth))).status, 200);
}

TEST_F(ImageRemovalTest, ClearsTheBackgroundAndTheCountersOfALoggedInUsersLogo)
{
    QImage truth;
    const QByteArray picture = png(noisyLogo(&truth));
    EXPECT_EQ(removal(server->port(), QByteArray(), picture).status, 401);
    EXPECT_EQ(removal(server->port(), "not-a-token", picture).status, 401);

    const QByteArray token = demoToken(*server);
    ASSERT_FALSE(token.isEmpty());
    const Reply reply = removal(server->port(), token, picture);
    ASSERT_EQ(reply.status, 200);
    const QImage result = QImage::fromData(reply.body, "PNG");
    ASSERT_EQ(result.size(), QSize(300, 200));
    ASSERT_TRUE(result.hasAlphaChannel());
    // Alpha 250 to 255 counts as ink and 0 to 5 as background. Anything between gives -1, which
    // matches neither state, so a half-transparent pixel away from the edges is an error.
    const int wrong = wrongAwayFromEdges(truth, [&result](int x, int y) {
        const int alpha = qAlpha(result.pixel(x, y));
        return alpha >= 250 ? 1 : alpha <= 5 ? 0 : -1;
    });
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(qAlpha(result.pixel(100, 100)), 0); // the counter of the "O"

    // Not a picture: a refusal in the envelope, no image.
    const Reply junk = removal(server->port(), token, "<html>");
    EXPECT_EQ(junk.status, 200);
    // The default of -1 keeps a missing code, or a body that is not JSON, from passing as the
    // expected 0.
    EXPECT_EQ(QJsonDocument::fromJson(junk.body)["code"].toInt(-1), 0);
}

} // namespace
