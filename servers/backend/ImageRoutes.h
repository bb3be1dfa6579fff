#pragma once

#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;

// The background-removal service ("/backend/api/v1/image/rembg"): a logged-in
// user's picture, sent as the form part "image", answered as a PNG.
void addImageRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock);
