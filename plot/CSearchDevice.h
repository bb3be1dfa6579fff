#pragma once

#include <QStringList>
#include <QUuid>

// The device paths of the present devices of one interface class; devices
// that are also serial ports are left to the serial drivers.
class CSearchDevice
{
public:
    void search(const QUuid &interfaceClass, QStringList &paths) const;
};
