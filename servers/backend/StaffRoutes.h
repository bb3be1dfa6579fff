#pragma once

#include <mutex>

namespace httplib {
class Server;
}
class BackendStore;
class LoginGuard;

// The back office's paths of the stand-in back end: the staff log-in
// ("user/loginNewN").
void addStaffRoutes(httplib::Server &server, BackendStore &store, std::mutex &storeLock, LoginGuard &guard);
