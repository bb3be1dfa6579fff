#pragma once

#include <QList>
#include <QPair>
#include <QStringList>

// The setup classes that listDeviceProperties knows by index.
enum class DeviceSetupClass { Mouse = 0, System = 1, Usb = 2, Network = 3, Keyboard = 4, Ports = 5 };

// Device index -1: the descriptions of the present devices of the class;
// another index: that device's property lines ("Hardware ID:\t..." etc.).
// Only USB devices are listed on this system; other classes are empty.
QStringList listDeviceProperties(int classIndex, int deviceIndex, int &error);

// The present USB devices (description, property lines) whose "Hardware ID"
// line holds both filters; every device when either filter is empty.
QList<QPair<QString, QStringList>> listUsbDevices(const QString &first, const QString &second);
