#pragma once

#include "DeviceRecord.h"

#include <QList>
#include <QStringList>
#include <QUuid>

// The interface classes of the record's "factory" text, in order; malformed
// entries are skipped.
QList<QUuid> interfaceClassesOfFactory(const QString &factory);

// The device paths of the record's machine: the paths of the first of its
// interface classes that has any, narrowed to its vendor id (and product id
// when the record has one). A record without a vendor id gets none, so the job
// never goes to an arbitrary device.
QStringList devicePathsForRecord(const DeviceRecord &record);

// The device paths of one interface class narrowed to the record's ids, as
// above: a driver that knows its interface class opens only its machine.
QStringList devicePathsForRecord(const DeviceRecord &record, const QUuid &interfaceClass);
