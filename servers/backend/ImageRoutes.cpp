#include "servers/backend/ImageRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/BackgroundRemoval.h"
#include "servers/backend/EncodedImageSize.h"
#include "servers/backend/ReplyEnvelope.h"

#include <QDateTime>

#include <httplib.h>

namespace {

// Removal needs some 22 bytes a pixel at its peak: 4096 x 4096 stays near 370 MB.
const long long kPixelLimit = 4096LL * 4096;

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
        if (size->width * size->height > kPixelLimit)
            return sendEnvelope(response, 0, QStringLiteral("The image is too large"));
        const std::string png = removeBackground(picture, kPixelLimit);
        if (png.empty())
            return sendEnvelope(response, 0, QStringLiteral("The image cannot be read"));
        response.set_content(png, "image/png");
    });
}
