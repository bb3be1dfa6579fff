// The stand-in nesting server's frame reader and the client's reply decoding:
// bytes arriving in pieces of any size give frames, an error, or a wait,
// within the cap; enciphered replies decode or stay raw.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "nesting/online/AbstractService.h"
#include "servers/nesting/ServerFrameReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const quint32 cap = 1u << 16;
    ServerFrameReader reader(cap);
    const int step = 1 + data[0] % 17;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), static_cast<int>(size - 1));
    int at = 0;
    while (at < bytes.size()) {
        const qint64 wanted = reader.wanted();
        const int take = static_cast<int>(std::min<qint64>(std::min<qint64>(wanted > 0 ? wanted : step, step),
                                                           bytes.size() - at));
        reader.append(bytes.mid(at, take));
        at += take;
        QByteArray frame;
        QString error;
        ServerFrameReader::Status status;
        while ((status = reader.next(frame, error)) == ServerFrameReader::Frame) {
            if (static_cast<quint32>(frame.size()) > cap)
                abort();
        }
        if (status == ServerFrameReader::Error)
            break;
    }
    // An enciphered reply that does not decipher or uncompress is used raw.
    NestingServiceOptions options;
    options.deadlines.maxFrame = cap;
    static AbstractService *service = new AbstractService(nullptr, options);
    service->decodeReply(bytes, "12345678");
    return 0;
}
