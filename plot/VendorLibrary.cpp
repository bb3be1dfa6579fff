/*
 * Builds library paths beside the executable: from /opt/app, "cut" gives "/opt/app/cut.so".
 */
#include "VendorLibrary.h"

#include <QCoreApplication>
#include <QDir>

QString vendorLibraryPath(const QString &baseName)
{
    return QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(baseName + QStringLiteral(".so"));
}
