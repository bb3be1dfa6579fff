/*
 * Builds the translated messages for a node or port the user may not open; the name replaces %1
 * after translation, so the translated text stays fixed.
 */
#include "DevicePermission.h"

#include <QCoreApplication>

QString noPermissionText(const QString &node)
{
    return QCoreApplication::translate("DevicePermission", "no permission to open %1: see README, \"Connecting a cutter\"")
        .arg(node);
}

QString noSerialPermissionText(const QString &port)
{
    return QCoreApplication::translate(
               "DevicePermission",
               "no permission to open %1: see README, \"Connecting a cutter\" (your user must be in the dialout group)")
        .arg(port);
}
