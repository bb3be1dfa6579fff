#pragma once

#include <QUrl>

// The start-up's checks of the machine.
namespace PlatformChecks {

// Older Windows versions are refused; every other system passes.
bool windowsVersionSupported();

// Whether the back end can be reached at all. A back end on loopback needs
// no outside network: there the check is whether it accepts a connection.
// Elsewhere Qt's network information decides.
bool isInternetConnected(const QUrl &backend, int timeoutMs = 3000);

} // namespace PlatformChecks
