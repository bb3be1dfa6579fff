/*
 * Picks the driver class for a machine record and builds it. The choice is a constant table of
 * test and factory pairs, searched from the top, so the order of the rows decides when a record
 * passes several tests. Adding a driver means adding a row above the last one, which matches
 * everything.
 */
#include "PlotDriverTable.h"

#include "CutterPlotter.h"
#include "DeviceRecord.h"
#include "GunnerPlotter.h"
#include "KqPlotter.h"
#include "MimakiPlotter.h"
#include "MimakiPlotter2.h"
#include "SaPlotter.h"
#include "SerialPlotter.h"
#include "SummaPlotter.h"
#include "TuoliPlotter.h"
#include "WZSerialPort.h"

namespace {

// Makes a plain function out of each type number, because a row holds a bare function pointer that
// cannot carry a value of its own.
template <int Type>
bool typeIs(const DeviceRecord &record)
{
    return record.type() == Type;
}

bool cutterLine(const DeviceRecord &record)
{
    return record.isSerialDevice() && (record.id() == 11 || record.id() == 45);
}

bool serialLine(const DeviceRecord &record)
{
    return record.isSerialDevice();
}

bool tuoliUsb(const DeviceRecord &record)
{
    return record.isUsbDevice() && record.type() == 3;
}

bool anyRecord(const DeviceRecord &)
{
    return true;
}

// A named function because the frame values are set after construction; a frame of -1, the default
// input, leaves segmentation off in KqPlotter.
AbstractPlotter *makeKq(const PlotDriverInputs &in)
{
    auto *kq = new KqPlotter(in.job, in.drawingLength);
    kq->frameLength = in.frame;
    kq->overlap = in.overlap;
    return kq;
}

// cutterLine must stay above serialLine, which accepts all its records too. A serial record of
// type 0 with id 11 gets CutterPlotter, and with id 12 SerialPlotter; with type 5 either one stops
// earlier, at WZSerialPort. A type 3 record reaches TuoliPlotter only if it is not also a serial
// device.
const PlotDriverRow kRows[] = {
    {"KqPlotter", typeIs<6>, makeKq},
    {"MimakiPlotter2", typeIs<4>, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new MimakiPlotter2(in.job); }},
    {"MimakiPlotter", typeIs<10>, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new MimakiPlotter(in.job); }},
    {"GunnerPlotter", typeIs<2>, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new GunnerPlotter(in.job); }},
    {"SummaPlotter", typeIs<1>, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new SummaPlotter(in.job); }},
    {"WZSerialPort", typeIs<5>, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new WZSerialPort(in.job, true); }},
    {"CutterPlotter", cutterLine, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new CutterPlotter(in.job); }},
    {"SerialPlotter", serialLine,
     [](const PlotDriverInputs &in) -> AbstractPlotter * { return new SerialPlotter(in.job, in.dialog); }},
    {"TuoliPlotter", tuoliUsb, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new TuoliPlotter(in.job); }},
    {"SaPlotter", anyRecord, [](const PlotDriverInputs &in) -> AbstractPlotter * { return new SaPlotter(in.job); }},
};

} // namespace

const PlotDriverRow *plotDriverTable(int *rows)
{
    // The count is optional: a caller that does not need it passes null.
    if (rows)
        *rows = int(sizeof kRows / sizeof kRows[0]);
    return kRows;
}

const PlotDriverRow &plotDriverFor(const DeviceRecord &record)
{
    for (const PlotDriverRow &row : kRows) {
        if (row.matches(record))
            return row;
    }
    // The last row's test accepts every record, so the loop returns first; this line gives the
    // function a valid row on every path.
    return kRows[sizeof kRows / sizeof kRows[0] - 1];
}

AbstractPlotter *makePlotDriver(const DeviceRecord &record, const PlotDriverInputs &inputs)
{
    return plotDriverFor(record).make(inputs);
}
