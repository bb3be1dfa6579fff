#pragma once

#include <QUrl>

// Whether the back end can be reached at all. A back end on loopback needs
// no outside network: there the check is whether it accepts a connection.
// Elsewhere an interface that is up with an address stands for a network.
namespace NetworkCheck {

bool isOnline(const QUrl &backend, int timeoutMs = 3000);

} // namespace NetworkCheck
