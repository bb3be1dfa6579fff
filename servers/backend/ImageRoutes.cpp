#include "servers/backend/ImageRoutes.h"

#include "servers/backend/BackendStore.h"
#include "servers/backend/BackgroundRemoval.h"
#include "servers/backend/ReplyEnvelope.h"

#include <QDateTime>

#include <httplib.h>

namespace {

const long long kPixelLimit = 100LL * 1000 * 1000;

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
        const std::string png = removeBackground(request.get_file_value("image").content, kPixelLimit);
        if (png.empty())
            return sendEnvelope(response, 0, QStringLiteral("The image cannot be read"));
        response.set_content(png, "image/png");
    });
}
