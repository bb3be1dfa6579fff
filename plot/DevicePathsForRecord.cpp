/*
 * Finds the paths of the machine that a record describes. The factory text is parsed into
 * interface classes, CSearchDevice lists the present devices of a class, and narrowedToRecordIds()
 * keeps those with the record's ids. One overload tries the record's classes in order, the other
 * takes a class from the caller.
 */
#include "DevicePathsForRecord.h"

#include "CSearchDevice.h"

#include <QtDebug>

QList<QUuid> interfaceClassesOfFactory(const QString &factory)
{
    QList<QUuid> classes;
    for (QString entry : factory.split(QLatin1Char(';'))) {
        entry.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
        const QStringList groups = entry.split(QLatin1Char('-'));
        // The last two groups must be 4 and 12 characters long, because the loop below cuts them
        // into eight pairs.
        if (groups.size() != 5 || groups.at(3).size() != 4 || groups.at(4).size() != 12)
            continue;
        const uint l = groups.at(0).toUInt(nullptr, 16);
        const ushort w1 = groups.at(1).toUShort(nullptr, 16);
        const ushort w2 = groups.at(2).toUShort(nullptr, 16);
        // "C000" and "000000000046" join into the bytes C0, six times 00, and 46.
        const QString tail = groups.at(3) + groups.at(4);
        uchar b[8];
        for (int i = 0; i < 8; ++i)
            b[i] = uchar(tail.mid(2 * i, 2).toUShort(nullptr, 16));
        classes << QUuid(l, w1, w2, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
    }
    return classes;
}

namespace {

// "vid_1a86" from "1A86", "0x1a86" or "1a86"; empty when it is no id.
QString idTag(const char *prefix, const QString &text)
{
    bool ok = false;
    const uint id = text.trimmed().toUInt(&ok, 16);
    if (!ok || id == 0 || id > 0xFFFF)
        return {};
    // Padding to four digits gives the form used in the paths: "abc" with "vid_" becomes
    // "vid_0abc".
    return QLatin1String(prefix) + QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
}

} // namespace

namespace {

// The paths whose ids (the "vid_xxxx&pid_yyyy" part) are the record's.
QStringList narrowedToRecordIds(const QStringList &found, const DeviceRecord &record)
{
    QStringList paths;
    const QString vid = idTag("vid_", record.vid());
    const QString pid = idTag("pid_", record.pid());
    if (vid.isEmpty())
        return paths;
    for (const QString &path : found) {
        // In "usb#vid_1234&pid_5678#/dev/usb/lp0" this is the middle part, so a node name can't
        // match by accident.
        const QString ids = path.section(QLatin1Char('#'), 1, 1);
        if (ids.startsWith(vid, Qt::CaseInsensitive) && (pid.isEmpty() || ids.contains(pid, Qt::CaseInsensitive)))
            paths << path;
    }
    return paths;
}

} // namespace

QStringList devicePathsForRecord(const DeviceRecord &record)
{
    QStringList found;
    CSearchDevice searcher;
    for (const QUuid &id : interfaceClassesOfFactory(record.factory())) {
        searcher.search(id, found);
        // The first class with devices ends the search, even if the narrowing below then leaves
        // none of them.
        if (!found.isEmpty())
            break;
    }
    const QStringList paths = narrowedToRecordIds(found, record);
    qDebug() << "Device paths:" << paths;
    return paths;
}

QStringList devicePathsForRecord(const DeviceRecord &record, const QUuid &interfaceClass)
{
    QStringList found;
    CSearchDevice().search(interfaceClass, found);
    return narrowedToRecordIds(found, record);
}
