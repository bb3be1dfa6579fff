#pragma once

#include <QByteArray>

class AbstractPlotter;
class DeviceRecord;
class QObject;

// What a driver is built with besides the machine record.
struct PlotDriverInputs
{
    QByteArray job;
    double drawingLength = 0.0; // millimetres
    double frame = -1.0;        // millimetres, for the drivers that cut frame by frame
    double overlap = 0.0;       // millimetres
    QObject *dialog = nullptr;  // the plot dialog, for the drivers that ask the user
};

// One row of the driver table: the first row whose test the machine record
// passes names the driver of its job.
struct PlotDriverRow
{
    const char *driver;
    bool (*matches)(const DeviceRecord &record);
    AbstractPlotter *(*make)(const PlotDriverInputs &inputs);
};

// The drivers in the order they are tried: by the record's "type" first,
// then serial lines by model id, then USB devices; the last row takes every
// record.
const PlotDriverRow *plotDriverTable(int *rows);
const PlotDriverRow &plotDriverFor(const DeviceRecord &record);
// A new driver for the record, owned by the caller; the record is not yet
// given to it.
AbstractPlotter *makePlotDriver(const DeviceRecord &record, const PlotDriverInputs &inputs);
