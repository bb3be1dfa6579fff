/*
 * Compares the major version with 10; Windows 11 also reports 10 and so passes.
 */
#include "shell/PlatformChecks.h"

#include <QOperatingSystemVersion>

namespace PlatformChecks {

bool windowsVersionSupported()
{
    const QOperatingSystemVersion current = QOperatingSystemVersion::current();
    return current.type() != QOperatingSystemVersion::Windows || current.majorVersion() >= 10;
}

} // namespace PlatformChecks
