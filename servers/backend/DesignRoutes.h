#pragma once

#include <memory>
#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;
struct ObjectStorageLink;

// The account's own designs in the stand-in back end: registration after a
// cloud save ("template/saveNew", only for objects the storage holds), the
// list ("template/myTemplateNew"), sharing ("template/share"), opening a
// share ("template/open"), uploaded-file reports ("template/report") and the
// album pictures of a design ("template_new/getImagesByCode").
// Designs saved into storage areas 2 to 5 are looked up in the linked storage.
void addDesignRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock,
                     std::shared_ptr<const ObjectStorageLink> objectStorage = nullptr);
