#pragma once

#include <QString>

// The texts for a cutter's node that exists but that the user may not open,
// naming the README section that says how to give the rights.
QString noPermissionText(const QString &node);
// The same for a serial port: the user is not in the dialout group.
QString noSerialPermissionText(const QString &port);
