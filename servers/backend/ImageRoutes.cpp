#include "servers/backend/ImageRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/BackgroundRemoval.h"
#include "servers/backend/EncodedImageSize.h"
#include "servers/backend/ReplyEnvelope.h"
#include "servers/common/WorkPermits.h"

#include <QDateTime>

#include <httplib.h>

#include <algorithm>

namespace {

// One removal of a picture that does not compress was measured at some 38
// bytes a pixel at its peak, the request's body and its copy included:
// 4 Mpx (2048 x 2048) keeps it within two largest bodies and 64 MiB.
const long long kPixelLimit = 2048LL * 2048;
// One picture is decoded at a time: each may take hundreds of megabytes.
WorkPermits &decodes()
{
    static WorkPermits permits(1);
    return permits;
}

// Each side alone first: the product of two header values could overflow.
bool tooLarge(const EncodedImageSize &size)
{
    return size.width > kPixelLimit || size.height > kPixelLimit || size.width * size.height > kPixelLimit;
}

} // namespace

void addImageRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock)
{
    server.Post("/backend/api/v1/image/rembg", [&store, &storeLock](const httplib::Request &request,
                                                                    httplib::Response &response) {
        {
            // The token comes bare in "Authorization".
            std::lock_guard<std::mutex> lock(storeLock);
            if (!store.userByToken(QString::fromStdString(request.get_header_value("Authorization")),
                                   QDateTime::currentSecsSinceEpoch())) {
                response.status = 401;
                return sendEnvelope(response, 401, QStringLiteral("Please login first"));
            }
        }
        if (!request.has_file("image"))
            return sendEnvelope(response, 0, QStringLiteral("No image"));
        const std::string &picture = request.get_file_value("image").content;
        // The header's size is checked before anything is decoded.
        const std::optional<EncodedImageSize> size = EncodedImageSize::read(picture);
        if (!size)
            return sendEnvelope(response, 0, QStringLiteral("The image cannot be read"));
        if (tooLarge(*size))
            return sendEnvelope(response, 0, QStringLiteral("The image is too large"));
        const WorkPermits::Permit permit = decodes().tryTake();
        if (!permit) {
            response.status = 503;
            response.set_header("Retry-After", "1");
            return sendEnvelope(response, 0, QStringLiteral("The service is busy, please try again"));
        }
        const auto png = removeBackground(picture, kPixelLimit);
        if (!png || png->empty())
            return sendEnvelope(response, 0, QStringLiteral("The image cannot be read"));
        // Sent from the encoder's buffer: no second copy of a large picture.
        response.set_content_provider(png->size(), "image/png",
                                      [png](size_t offset, size_t length, httplib::DataSink &sink) {
                                          return sink.write(reinterpret_cast<const char *>(png->data()) + offset,
                                                            std::min(length, png->size() - offset));
                                      });
    });
}
