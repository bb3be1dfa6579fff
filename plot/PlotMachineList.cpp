/*
 * Turns a server reply listing machine records into the list of machines connected now. The
 * records are sorted by first letter, then each is checked against the hardware id lines of the
 * devices, or against the serial ports for type 99. A record that is found gets a key telling how
 * it is connected and becomes an item; the others are left out.
 */
#include "plot/PlotMachineList.h"

#include "plot/DeviceRecord.h"
#include "plot/SerialPortCatalog.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace {

// The hexadecimal id after marker ("VID_", "PID_") up to the next "&".
QString idAfter(const QString &line, const QString &marker)
{
    // From "VID_0483&PID_5740" the marker "VID_" gives "0483" and "PID_" gives "5740", where no
    // "&" follows and the rest of the line is taken. A missing marker gives an empty id, which
    // sameId rejects.
    const int at = line.indexOf(marker);
    if (at < 0)
        return QString();
    const int from = at + marker.size();
    const int end = line.indexOf(QLatin1Char('&'), from);
    return line.mid(from, end < 0 ? -1 : end - from);
}

// Two USB ids as hexadecimal numbers: "0483" and "483" are one id, "04831" another.
bool sameId(const QString &a, const QString &b)
{
    bool okA = false, okB = false;
    const uint x = a.toUInt(&okA, 16);
    const uint y = b.toUInt(&okB, 16);
    // A failed conversion yields 0, so without the two flags a pair of unreadable ids would count
    // as equal.
    return okA && okB && x == y;
}

// A pair is (vendor id, product id). The line's VID and PID fields must equal
// them: ids found elsewhere in the line (another field, a longer number) are
// another device.
bool lineMatches(const QString &line, const QList<QPair<QString, QString>> &pairs, bool extra)
{
    const QString vid = idAfter(line, QStringLiteral("VID_"));
    const QString pid = idAfter(line, QStringLiteral("PID_"));
    for (const auto &pair : pairs) {
        // With extra set the vendor id alone decides, and the product id is not compared.
        if (sameId(vid, pair.first) && (extra || sameId(pid, pair.second)))
            return true;
    }
    return false;
}

} // namespace

// Parts that do not have exactly two pieces are dropped: "0483,5740;;1234" gives the single pair
// 0483 and 5740.
QList<QPair<QString, QString>> pidVidPairs(const QString &pidvidcon)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &part : pidvidcon.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char(','));
        if (pieces.size() == 2)
            pairs.append({pieces[0].toUpper(), pieces[1].toUpper()});
    }
    return pairs;
}

QList<PlotMachineItem> machineItemsFromReply(const QString &replyText,
                                             const QList<QPair<QString, QStringList>> &devices,
                                             const QString &extraPlotter, bool *valid)
{
    const QJsonObject data = QJsonDocument::fromJson(replyText.toUtf8()).object().value(QStringLiteral("data")).toObject();
    const QJsonValue listValue = data.value(QStringLiteral("data"));
    // Lets the caller tell a reply with an empty list (true) from text that is not JSON or has
    // another shape (false); both return no items.
    if (valid)
        *valid = listValue.isArray();
    if (!listValue.isArray())
        return {};

    std::vector<QJsonObject> records;
    for (const QJsonValue &value : listValue.toArray())
        records.push_back(value.toObject());
    // The stable sort keeps machines with the same first letter in the order of the reply.
    std::stable_sort(records.begin(), records.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return DeviceRecord(a).firstLetter() < DeviceRecord(b).firstLetter();
    });

    const QStringList extra = extraPlotter.split(QLatin1Char(';'));
    QList<PlotMachineItem> items;
    // The record is a copy, so the keys inserted below end up in the item and not in the sorted
    // list.
    for (QJsonObject record : records) {
        const DeviceRecord machine(record);
        if (machine.pidVidCon().isEmpty())
            continue;
        const QList<QPair<QString, QString>> pairs = pidVidPairs(machine.pidVidCon());
        // Comes before the check for empty pairs, because these machines are looked up among the
        // serial ports and do not use the pairs.
        if (machine.type() == 99) {
            const SerialPortEntry port = findSerialPortByVid(machine);
            if (port.isNull())
                continue;
            record.insert(QStringLiteral("is_serial_device"), true);
            items.append({QStringLiteral("%1 (%2)").arg(machine.name(), port.portName), record});
            continue;
        }
        if (pairs.isEmpty())
            continue;
        // Whole entries are compared: "7;12" covers the ids 7 and 12, but not 1.
        const bool isExtra = extra.contains(QString::number(machine.id()));
        bool matched = false;
        for (const auto &device : devices) {
            for (const QString &property : device.second) {
                if (!property.startsWith(QLatin1String("Hardware ID"), Qt::CaseInsensitive))
                    continue;
                const QString line = property.toUpper();
                if (!lineMatches(line, pairs, isExtra))
                    continue;
                qDebug().noquote() << "matched device" << device.first;
                // The ids come from the device's own line, so a machine matched by vendor alone
                // carries the product id really found. The search goes on after a match, and a
                // later matching line overwrites these values.
                record.insert(QStringLiteral("pid"), idAfter(line, QStringLiteral("PID_")));
                record.insert(QStringLiteral("vid"), idAfter(line, QStringLiteral("VID_")));
                matched = true;
            }
        }
        // Added after both loops, so a machine that matches several lines or devices is listed
        // once.
        if (matched) {
            record.insert(QStringLiteral("is_usb_device"), true);
            items.append({machine.name(), record});
        }
    }
    return items;
}
