#pragma once

#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;

// The cutting paths of the stand-in back end: the account's machines
// ("user/printer_lists"), the cut history ("template/cutNew",
// "template/cutlogNew") and the storage service's form upload and object
// reads ("/storage/upload", "/storage/<key>").
void addCuttingRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock);
