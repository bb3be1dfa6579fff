#pragma once

#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One entry of the plot dialog's machine list: its text and the machine
// record completed with what was found on this computer.
struct PlotMachineItem
{
    QString text;
    QJsonObject record;
};

// The id pairs of a "pidvidcon" value ("0483,5740;..."), upper case.
QList<QPair<QString, QString>> pidVidPairs(const QString &pidvidcon);

// The machines of the account's list that are attached here, sorted by
// "firstletter": "type" 99 through a serial port with the record's vendor
// id, the others through a USB device whose "Hardware ID" line has the VID
// and PID fields of one of the record's (vendor, product) pairs. A model listed in extraPlotter (ids separated by
// ";") also takes a device of one of its vendors with another product id,
// never a device of another vendor. valid is false when the reply is not
// the expected object holding an array.
QList<PlotMachineItem> machineItemsFromReply(const QString &replyText,
                                             const QList<QPair<QString, QStringList>> &devices,
                                             const QString &extraPlotter, bool *valid = nullptr);
