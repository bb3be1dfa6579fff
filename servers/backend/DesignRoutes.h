#pragma once

#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;

// The account's own designs in the stand-in back end: registration after a
// cloud save ("template/saveNew", only for objects the storage holds), the
// list ("template/myTemplateNew"), sharing ("template/share"), opening a
// share ("template/open"), uploaded-file reports ("template/report") and the
// album pictures of a design ("template_new/getImagesByCode").
void addDesignRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock);
